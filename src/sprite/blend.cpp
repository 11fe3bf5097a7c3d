#include "sprite/blend.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "sprite/blend_rows.h"

namespace sprite {
namespace {

// The part of the source that is drawn and the destination view it lands on, both of one size.
struct Clipped {
  SpriteView to;
  ConstSpriteView from;
};

// The clipping and refusal rules shared by both operations; 64-bit so no rectangle overflows.
std::optional<Clipped> Clip(const SpriteView& dst, rt::Point at, const ConstSpriteView& src,
                            const rt::Rect& part) {
  if (dst.empty() || src.empty()) return std::nullopt;
  std::int64_t left = part.left, top = part.top;
  const std::int64_t right = part.right, bottom = part.bottom;
  if (at.x < 0) left -= at.x;
  if (at.y < 0) top -= at.y;
  if (left >= right || top >= bottom || left < 0 || top < 0) return std::nullopt;
  if (right > src.width() || bottom > src.height()) return std::nullopt;
  const std::int64_t x = std::max(at.x, 0), y = std::max(at.y, 0);
  const std::int64_t width = std::min(right - left, dst.width() - x);
  const std::int64_t height = std::min(bottom - top, dst.height() - y);
  if (width <= 0 || height <= 0) return std::nullopt;
  // Every value now lies inside one of the views, so it fits in 32 bits.
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  const auto sx = static_cast<std::int32_t>(left), sy = static_cast<std::int32_t>(top);
  const auto dx = static_cast<std::int32_t>(x), dy = static_cast<std::int32_t>(y);
  return Clipped{dst.Sub(rt::Rect::FromSize(dx, dy, w, h)),
                 src.Sub(rt::Rect::FromSize(sx, sy, w, h))};
}

}  // namespace

void BlendPixels(const SpriteView& dst, rt::Point at, const ConstSpriteView& src,
                 const rt::Rect& part, BlendStyle style) {
  const std::optional<Clipped> r = Clip(dst, at, src, part);
  if (!r) return;
  const BlendParams p = MakeBlendParams(style.alpha, style.key);
  if (DrawsNothing(p)) return;
  const RowKernel blendRow = BestRowKernel();
  for (std::int32_t row = 0; row < r->to.height(); ++row) {
    blendRow(r->to.Row(row), r->from.Row(row), p);
  }
}

void CopyPixels(const SpriteView& dst, rt::Point at, const ConstSpriteView& src,
                const rt::Rect& part) {
  const std::optional<Clipped> r = Clip(dst, at, src, part);
  if (!r) return;
  const std::size_t rowBytes = static_cast<std::size_t>(r->to.width()) * sizeof(std::uint32_t);
  if (r->to.width() == dst.stride() && r->from.width() == src.stride()) {
    // Whole rows on both sides: the part is one contiguous block.
    std::memcpy(r->to.data(), r->from.data(), rowBytes * static_cast<std::size_t>(r->to.height()));
    return;
  }
  for (std::int32_t row = 0; row < r->to.height(); ++row) {
    std::memcpy(r->to.Row(row).data(), r->from.Row(row).data(), rowBytes);
  }
}

}  // namespace sprite
