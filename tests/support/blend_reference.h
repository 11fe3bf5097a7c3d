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
// arguments hold the clipped rectangle.
inline bool ClipRect(std::size_t dstSize, int dstW, int dstH, std::size_t srcSize, int srcW,
                     int srcH, std::int64_t& dx, std::int64_t& dy, std::int64_t& sx,
                     std::int64_t& sy, std::int64_t& w, std::int64_t& h) {
  if (dstW < 0 || dstH < 0 || srcW < 0 || srcH < 0) return false;
  if (static_cast<std::int64_t>(dstSize) < std::int64_t{dstW} * dstH) return false;
  if (static_cast<std::int64_t>(srcSize) < std::int64_t{srcW} * srcH) return false;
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
  if (sx + w > srcW || sy + h > srcH) return false;
  if (w > dstW - dx) w = dstW - dx;
  if (h > dstH - dy) h = dstH - dy;
  return w > 0 && h > 0;
}

inline void BlendPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                        std::span<const std::uint32_t> src, int srcW, int srcH, int dx0, int dy0,
                        int sx0, int sy0, int w0, int h0, int alpha, std::uint32_t key) {
  std::int64_t dx = dx0, dy = dy0, sx = sx0, sy = sy0, w = w0, h = h0;
  if (!ClipRect(dst.size(), dstW, dstH, src.size(), srcW, srcH, dx, dy, sx, sy, w, h)) return;
  const std::int64_t a = sprite::MulDiv(alpha, 255, 100);
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint32_t& d = dst[static_cast<std::size_t>((dy + y) * dstW + dx + x)];
      d = BlendPixel(src[static_cast<std::size_t>((sy + y) * srcW + sx + x)], d, a, key);
    }
  }
}

inline void CopyPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                       std::span<const std::uint32_t> src, int srcW, int srcH, int dx0, int dy0,
                       int sx0, int sy0, int w0, int h0) {
  std::int64_t dx = dx0, dy = dy0, sx = sx0, sy = sy0, w = w0, h = h0;
  if (!ClipRect(dst.size(), dstW, dstH, src.size(), srcW, srcH, dx, dy, sx, sy, w, h)) return;
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      dst[static_cast<std::size_t>((dy + y) * dstW + dx + x)] =
          src[static_cast<std::size_t>((sy + y) * srcW + sx + x)];
    }
  }
}

}  // namespace reference
