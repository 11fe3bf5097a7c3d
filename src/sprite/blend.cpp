#include "sprite/blend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "sprite/blend_rows.h"

namespace sprite {
namespace {

// A rectangle that lies inside both buffers.
struct Clipped {
  std::size_t dx, dy, sx, sy, w, h;
};

// The clipping and refusal rules shared by both operations; 64-bit so no argument overflows.
std::optional<Clipped> Clip(std::size_t dstSize, int dstW, int dstH, std::size_t srcSize, int srcW,
                            int srcH, int dx, int dy, int sx, int sy, int w, int h) {
  if (dstW < 0 || dstH < 0 || srcW < 0 || srcH < 0) return std::nullopt;
  if (dstSize < static_cast<std::size_t>(dstW) * static_cast<std::size_t>(dstH) ||
      srcSize < static_cast<std::size_t>(srcW) * static_cast<std::size_t>(srcH)) {
    return std::nullopt;
  }
  std::int64_t x = dx, y = dy, srcX = sx, srcY = sy, width = w, height = h;
  if (x < 0) {
    srcX -= x;
    width += x;
    x = 0;
  }
  if (y < 0) {
    srcY -= y;
    height += y;
    y = 0;
  }
  if (width <= 0 || height <= 0 || srcX < 0 || srcY < 0) return std::nullopt;
  if (srcX + width > srcW || srcY + height > srcH) return std::nullopt;
  width = std::min(width, dstW - x);
  height = std::min(height, dstH - y);
  if (width <= 0 || height <= 0) return std::nullopt;
  return Clipped{static_cast<std::size_t>(x),     static_cast<std::size_t>(y),
                 static_cast<std::size_t>(srcX),  static_cast<std::size_t>(srcY),
                 static_cast<std::size_t>(width), static_cast<std::size_t>(height)};
}

}  // namespace

void BlendPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                 std::span<const std::uint32_t> src, int srcW, int srcH, int dx, int dy, int sx,
                 int sy, int w, int h, int alpha, std::uint32_t key) {
  const std::optional<Clipped> r =
      Clip(dst.size(), dstW, dstH, src.size(), srcW, srcH, dx, dy, sx, sy, w, h);
  if (!r) return;
  const BlendParams p = MakeBlendParams(alpha, key);
  if (DrawsNothing(p)) return;
  const RowKernel blendRow = BestRowKernel();
  const auto dstStride = static_cast<std::size_t>(dstW);
  const auto srcStride = static_cast<std::size_t>(srcW);
  for (std::size_t row = 0; row < r->h; ++row) {
    blendRow(dst.subspan((r->dy + row) * dstStride + r->dx, r->w),
             src.subspan((r->sy + row) * srcStride + r->sx, r->w), p);
  }
}

void CopyPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                std::span<const std::uint32_t> src, int srcW, int srcH, int dx, int dy, int sx,
                int sy, int w, int h) {
  const std::optional<Clipped> r =
      Clip(dst.size(), dstW, dstH, src.size(), srcW, srcH, dx, dy, sx, sy, w, h);
  if (!r) return;
  const auto dstStride = static_cast<std::size_t>(dstW);
  const auto srcStride = static_cast<std::size_t>(srcW);
  if (r->w == dstStride && r->w == srcStride) {
    // Whole rows on both sides: the rectangle is one contiguous block.
    std::memcpy(dst.data() + r->dy * dstStride, src.data() + r->sy * srcStride,
                r->w * r->h * sizeof(std::uint32_t));
    return;
  }
  for (std::size_t row = 0; row < r->h; ++row) {
    std::memcpy(dst.data() + (r->dy + row) * dstStride + r->dx,
                src.data() + (r->sy + row) * srcStride + r->sx, r->w * sizeof(std::uint32_t));
  }
}

}  // namespace sprite
