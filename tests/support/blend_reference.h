// The blend and copy rules written out literally, pixel by pixel, with MulDiv: the yardstick
// every fast path of sprite/blend.h is measured against, in the tests and in the benchmark.
// Deliberately naive; no shortcut of the real kernels appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "sprite/mul_div.h"
#include "sprite/pixel.h"

namespace reference {

// One source pixel s over destination d with the object's a = MulDiv(alpha, 255, 100).
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, std::int64_t a,
                                std::uint32_t key) {
  if (key != sprite::kNoColorKey && (s & 0xFFFFFFu) == (sprite::ColorToPixel(key) & 0xFFFFFFu)) {
    return d;
  }
  const std::int64_t o = static_cast<std::int64_t>(s >> 24) + a;
  if (o <= 0) return s;
  if (o >= 255) return d;
  std::uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = static_cast<int>((s >> shift) & 0xFFu);
    const int dc = static_cast<int>((d >> shift) & 0xFFu);
    const int v = dc + sprite::MulDiv(sc - dc, static_cast<std::int32_t>(255 - o), 255);
    out |= (static_cast<std::uint32_t>(v) & 0xFFu) << shift;
  }
  return out;
}

// The rectangle rules, step by step. Returns false when nothing is to be drawn; otherwise the
// arguments hold the clipped rectangle: source (sx, sy, w, h) at (dx, dy).
inline bool ClipRect(const sprite::ConstSpriteView& dst, const sprite::ConstSpriteView& src,
                     std::int64_t& dx, std::int64_t& dy, std::int64_t& sx, std::int64_t& sy,
                     std::int64_t& w, std::int64_t& h) {
  if (dst.empty() || src.empty()) return false;
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  if (w <= 0 || h <= 0) return false;
  if (sx < 0 || sy < 0) return false;
  if (sx + w > src.width() || sy + h > src.height()) return false;
  if (w > dst.width() - dx) w = dst.width() - dx;
  if (h > dst.height() - dy) h = dst.height() - dy;
  return w > 0 && h > 0;
}

// Calls draw(destination pixel, source pixel) for every pixel pair the rules let through.
template <class Draw>
void EachPair(const sprite::SpriteView& dst, rt::Point at, const sprite::ConstSpriteView& src,
              const rt::Rect& part, Draw draw) {
  std::int64_t dx = at.x, dy = at.y, sx = part.left, sy = part.top;
  std::int64_t w = std::int64_t{part.right} - part.left, h = std::int64_t{part.bottom} - part.top;
  if (!ClipRect(dst, src, dx, dy, sx, sy, w, h)) return;
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      draw(dst.at(static_cast<std::int32_t>(dx + x), static_cast<std::int32_t>(dy + y)),
           src.at(static_cast<std::int32_t>(sx + x), static_cast<std::int32_t>(sy + y)));
    }
  }
}

inline void BlendPixels(const sprite::SpriteView& dst, rt::Point at,
                        const sprite::ConstSpriteView& src, const rt::Rect& part, int alpha,
                        std::uint32_t key) {
  const std::int64_t a = sprite::MulDiv(alpha, 255, 100);
  EachPair(dst, at, src, part,
           [&](std::uint32_t& d, std::uint32_t s) { d = BlendPixel(s, d, a, key); });
}

inline void CopyPixels(const sprite::SpriteView& dst, rt::Point at,
                       const sprite::ConstSpriteView& src, const rt::Rect& part) {
  EachPair(dst, at, src, part, [](std::uint32_t& d, std::uint32_t s) { d = s; });
}

}  // namespace reference
