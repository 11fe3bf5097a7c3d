// JPEG files through libjpeg: baseline, JFIF 1.01 at 96 x 96 dots per inch, YCbCr with the
// library's default 2 x 2 luminance sampling, its two quantisation tables scaled to a quality,
// and the four standard Huffman tables (no optimised coding).
#pragma once

#include <cstdint>
#include <vector>

#include "media/canvas.h"

namespace media {

// The image's colours (alpha is ignored) as a complete JPEG file. Throws std::runtime_error
// when libjpeg refuses.
std::vector<std::uint8_t> WriteJpeg(const Image& image, int quality);

}  // namespace media
