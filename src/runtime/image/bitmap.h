// Bitmap: what the platform's picture decoder returns.
//
// Pixels are 32-bit values 0xAARRGGBB with straight (not premultiplied) alpha, rows top first
// and without gaps. Opaque formats (JPEG, most BMPs) give alpha 255 everywhere; icons and
// cursors carry their real alpha so that the window icon and cursors keep their shape.
// Readers of a bitmap take view(): it is empty unless the pixels match the sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/base/pixel_view.h"

namespace rt {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height values, 0xAARRGGBB

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // The pixels as a view; empty when they are fewer than width * height.
  ConstArgbView view() const { return {pixels, width, height}; }
  ArgbView view() { return {pixels, width, height}; }
};

}  // namespace rt
