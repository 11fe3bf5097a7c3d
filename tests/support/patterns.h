// Deterministic pixel patterns for fixtures: the same picture on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

// width * height pixels 0xAARRGGBB: colour gradients with a varied alpha, so that every
// channel and row of a decoded result is checked.
inline std::vector<std::uint32_t> GradientArgb(int width, int height, bool withAlpha = true) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t r = (x * 255 / (width > 1 ? width - 1 : 1)) & 0xFF;
      const std::uint32_t g = (y * 255 / (height > 1 ? height - 1 : 1)) & 0xFF;
      const std::uint32_t b = ((x + y) * 37) & 0xFF;
      const std::uint32_t a = withAlpha ? ((x * 7 + y * 13) % 256) : 255;
      out[static_cast<std::size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

}  // namespace fixtures
