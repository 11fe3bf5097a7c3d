// The one rule by which drawn text covers a pixel.
#pragma once

#include <cstdint>

namespace rt {

// dst with color laid over it at coverage/255 (coverage 0..255): every colour byte becomes
// d + (s - d) * coverage / 255, rounded to nearest, and the top byte becomes 0.
constexpr std::uint32_t BlendCoverage(std::uint32_t dst, std::uint32_t color,
                                      std::uint32_t coverage) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t d = (dst >> shift) & 0xFFu;
    const std::uint32_t s = (color >> shift) & 0xFFu;
    // 255 is odd, so the +127 never meets an exact half.
    const std::uint32_t v = (d * (255 - coverage) + s * coverage + 127) / 255;
    out |= v << shift;
  }
  return out;
}

}  // namespace rt
