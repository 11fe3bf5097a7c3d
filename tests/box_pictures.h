// Small pictures for the animation box's tests, made in code.
#pragma once

#include <cstdint>
#include <vector>

#include "support/png_fixtures.h"

namespace boxtest {

// A PNG of w x h pixels, all of one 0xAARRGGBB value except the top-left one.
inline std::vector<std::uint8_t> SolidPng(int w, int h, std::uint32_t argb,
                                          std::uint32_t topLeft) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, argb);
  px[0] = topLeft;
  return fixtures::EncodePngRgba(w, h, px);
}
inline std::vector<std::uint8_t> SolidPng(int w, int h, std::uint32_t argb) {
  return SolidPng(w, h, argb, argb);
}

// A 4 x 3 picture whose pixels all differ, so every flip and turn shows.
inline std::vector<std::uint8_t> PatternPng() {
  std::vector<std::uint32_t> px(12);
  for (std::uint32_t i = 0; i < 12; ++i) px[i] = 0xFF000000u | (i * 0x101010u + 0x0F);
  return fixtures::EncodePngRgba(4, 3, px);
}

}  // namespace boxtest
