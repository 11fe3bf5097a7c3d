// PNG files through libpng, 8-bit RGBA (colour type 6), not interlaced.
//
// The chunks are exactly IHDR, then the optional pHYs, iCCP and cHRM in that order, then
// `idatCount` IDAT chunks (the zlib stream split into that many parts), then IEND: the layouts
// the game's pictures need, nothing more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/canvas.h"

namespace media {

struct PngLayout {
  int idatCount = 1;                        // at least 1
  std::optional<std::uint32_t> dotsPerMetre; // pHYs, the same both ways, unit metre
  std::vector<std::uint8_t> iccProfile;      // iCCP when not empty (stored compressed)
  bool srgbChromaticities = false;           // cHRM with the sRGB primaries and D65 white
};

// The image as a complete PNG file. Throws std::runtime_error when libpng refuses.
std::vector<std::uint8_t> WritePng(const Image& image, const PngLayout& layout);

// Reads a PNG back through libpng with every warning counted as an error; the image, or
// nothing. The generator checks each file it writes with this.
std::optional<Image> ReadPngStrict(std::span<const std::uint8_t> bytes);

}  // namespace media
