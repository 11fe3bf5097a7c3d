// BMP files: the 14-byte "BM" file header followed by a DIB (see dib.h).
//
// bfSize plays no part (it is often wrong in the wild); bfOffBits places the rows, and 0 means
// they follow the colour table. A refusal is kBmpSignature, kBmpHeaderCut, kBmpPixelOffset
// (rows that would start inside the file header) or the DIB's own reason.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"
#include "runtime/image/bitmap.h"

namespace rt {

// True for a block of at least 2 bytes starting with "BM".
[[nodiscard]] bool LooksLikeBmp(std::span<const std::uint8_t> bytes);
// The picture of a whole BMP file, or why it was refused.
[[nodiscard]] Decoded<Bitmap> DecodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace rt
