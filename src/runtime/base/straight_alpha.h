// Straight (not premultiplied) alpha laid over a colour: the one rounding rule by which drawn
// text covers a pixel, a partly transparent picture pixel meets the fill under it, and an icon
// or cursor pixel with alpha is made ready for a surface or an opaque picture.
#pragma once

#include <cstdint>

namespace rt {

// `color` laid over `back` at alpha/255 (alpha 0..255): each of red, green and blue becomes
// (c * alpha + b * (255 - alpha)) / 255 rounded to nearest, and the top byte becomes 0. The top
// bytes of `color` and `back` play no part. Alpha 255 gives `color`'s bytes exactly, 0 `back`'s.
constexpr std::uint32_t BlendOver(std::uint32_t color, std::uint32_t back, std::uint32_t alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (color >> shift) & 0xFFu;
    const std::uint32_t b = (back >> shift) & 0xFFu;
    // 255 is odd, so the +127 never meets an exact half.
    out |= ((c * alpha + b * (255u - alpha) + 127u) / 255u) << shift;
  }
  return out;
}

// A 0xAARRGGBB pixel laid over `back` by its own alpha (as BlendOver; top byte 0).
constexpr std::uint32_t PixelOver(std::uint32_t argb, std::uint32_t back) {
  const std::uint32_t a = argb >> 24;
  return a == 255 ? argb & 0x00FFFFFFu : BlendOver(argb, back, a);
}

// A 0xAARRGGBB pixel with its colour premultiplied by its alpha (laid over black); alpha kept.
constexpr std::uint32_t Premultiplied(std::uint32_t argb) {
  return (argb & 0xFF000000u) | PixelOver(argb, 0);
}

}  // namespace rt
