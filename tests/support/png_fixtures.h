// PNG files made with libpng's writer, for tests, benchmarks and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fixtures {

// A PNG of any colour type and depth from raw rows, as the file stores them.
struct PngImage {
  int width = 0;
  int height = 0;
  int colorType = 6;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<std::uint8_t> rows;                // height rows of packed samples, no filter byte
  std::vector<std::uint8_t> paletteRgb;          // 3 bytes an entry, colour type 3
  std::vector<std::uint8_t> trnsAlpha;           // tRNS for palette images
  std::optional<std::uint16_t> trnsGrey;         // tRNS for grey images
  std::optional<std::uint16_t> bkgdIndexOrGrey;  // bKGD for palette (index) or grey images
  std::optional<std::array<std::uint16_t, 3>> bkgdRgb;  // bKGD for colour images
};

std::vector<std::uint8_t> EncodePng(const PngImage& image);

// An 8-bit RGBA PNG from pixels 0xAARRGGBB.
std::vector<std::uint8_t> EncodePngRgba(int width, int height,
                                        std::span<const std::uint32_t> argb,
                                        bool interlaced = false);

}  // namespace fixtures
