#include "sprite/pixel_tests.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sprite {
namespace {

// Rectangles in 64 bits: a position plus a picture side cannot overflow here.
struct Box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;

  static Box FromSize(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return {x, y, x + w, y + h};
  }
  bool empty() const { return right <= left || bottom <= top; }
  bool Contains(std::int64_t x, std::int64_t y) const {
    return left <= x && x < right && top <= y && y < bottom;
  }
  Box Intersect(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  bool operator==(const Box&) const = default;
};

// One frame's pixels and its solid-pixel rule; a frame that cannot be read has no solid pixel.
class SolidView {
 public:
  SolidView(const SpritePicture* picture, int frame) {
    if (picture == nullptr || picture->empty() || frame < 0 || frame >= picture->frameCount()) {
      return;
    }
    const SpriteFrame& f = picture->frame(frame);
    width_ = picture->width();
    const std::size_t count =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(picture->height());
    if (f.pixels.size() < count) return;
    pixels_ = f.pixels.data();
    keyed_ = f.colorKey != kNoColorKey;
    keyPixel_ = ColorToPixel(f.colorKey);
  }

  bool readable() const { return pixels_ != nullptr; }

  // Callers pass coordinates inside the picture.
  bool Solid(std::int64_t x, std::int64_t y) const { return SolidPixel(*At(x, y)); }

  // Whether columns from..to - 1 of one row hold a solid pixel.
  bool AnySolidInRow(std::int64_t y, std::int64_t from, std::int64_t to) const {
    const std::uint32_t* p = At(from, y);
    const std::uint32_t* const end = p + (to - from);
    for (; p != end; ++p) {
      if (SolidPixel(*p)) return true;
    }
    return false;
  }

 private:
  const std::uint32_t* At(std::int64_t x, std::int64_t y) const {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  bool SolidPixel(std::uint32_t p) const { return p <= 0xFEFFFFFFu && !(keyed_ && p == keyPixel_); }

  const std::uint32_t* pixels_ = nullptr;
  std::int32_t width_ = 0;
  bool keyed_ = false;
  std::uint32_t keyPixel_ = 0;
};

bool Absent(const SpritePicture* picture) { return picture == nullptr || picture->empty(); }

Box Placed(const SpritePicture& picture, std::int64_t left, std::int64_t top) {
  return Box::FromSize(left, top, picture.width(), picture.height());
}

// AnyOpaqueIn over a rectangle in the picture's own coordinates, in 64 bits.
bool AnyOpaqueIn64(const SpritePicture* picture, int frame, std::int64_t x, std::int64_t y,
                   std::int64_t w, std::int64_t h) {
  if (Absent(picture)) return false;
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (w <= 0 || h <= 0) return false;
  w = std::min<std::int64_t>(w, picture->width() - x);
  h = std::min<std::int64_t>(h, picture->height() - y);
  if (w <= 0 || h <= 0) return false;
  const SolidView view(picture, frame);
  if (!view.readable()) return false;
  for (std::int64_t row = y; row < y + h; ++row) {
    if (view.AnySolidInRow(row, x, x + w)) return true;
  }
  return false;
}

}  // namespace

bool PointHits(const SpritePicture* picture, int left, int top, int frame, int x, int y) {
  if (Absent(picture)) return false;
  if (!Placed(*picture, left, top).Contains(x, y)) return false;
  const SolidView view(picture, frame);
  return view.readable() && view.Solid(std::int64_t{x} - left, std::int64_t{y} - top);
}

bool FramesOverlap(const SpritePicture* a, int aLeft, int aTop, int aFrame,
                   const SpritePicture* b, int bLeft, int bTop, int bFrame) {
  if (Absent(a) || Absent(b)) return false;
  const Box common = Placed(*a, aLeft, aTop).Intersect(Placed(*b, bLeft, bTop));
  if (common.empty()) return false;
  const SolidView va(a, aFrame);
  const SolidView vb(b, bFrame);
  if (!va.readable() || !vb.readable()) return false;
  for (std::int64_t y = common.top; y < common.bottom; ++y) {
    for (std::int64_t x = common.left; x < common.right; ++x) {
      if (va.Solid(x - aLeft, y - aTop) && vb.Solid(x - bLeft, y - bTop)) return true;
    }
  }
  return false;
}

bool AnyOpaqueIn(const SpritePicture* picture, int frame, int x, int y, int width, int height) {
  return AnyOpaqueIn64(picture, frame, x, y, width, height);
}

bool TouchesRect(const SpritePicture* picture, int left, int top, int frame, int rx, int ry,
                 int rw, int rh) {
  const Box rect = Box::FromSize(rx, ry, rw, rh);
  if (Absent(picture)) return rect.Contains(left, top);
  const Box placed = Placed(*picture, left, top);
  const Box inside = placed.Intersect(rect);
  if (inside.empty()) return false;
  if (inside == placed) return true;
  return AnyOpaqueIn64(picture, frame, inside.left - left, inside.top - top,
                       inside.right - inside.left, inside.bottom - inside.top);
}

int EdgeBits(const SpritePicture* picture, int left, int top, int frame, int rx, int ry, int rw,
             int rh) {
  if (Absent(picture) || rw <= 0 || rh <= 0) return 0;
  const Box p = Placed(*picture, left, top);
  const Box r = Box::FromSize(rx, ry, rw, rh);
  const Box in = p.Intersect(r);
  if (in.empty()) return 0;
  // I's rows and columns in the picture's own coordinates.
  const std::int64_t rowsFrom = in.top - top;
  const std::int64_t rows = in.bottom - in.top;
  const std::int64_t colsFrom = in.left - left;
  const std::int64_t cols = in.right - in.left;
  const std::int64_t w = picture->width();
  const std::int64_t h = picture->height();

  int bits = 0;
  if (p.left < r.left && AnyOpaqueIn64(picture, frame, 0, rowsFrom, r.left - left, rows)) {
    bits |= kEdgeLeft;
  }
  if (p.top < r.top && AnyOpaqueIn64(picture, frame, colsFrom, 0, cols, r.top - top)) {
    bits |= kEdgeTop;
  }
  if (r.right < p.right &&
      AnyOpaqueIn64(picture, frame, r.right - left, rowsFrom, w - (r.right - left), rows)) {
    bits |= kEdgeRight;
  }
  if (r.bottom < p.bottom &&
      AnyOpaqueIn64(picture, frame, colsFrom, r.bottom - top, cols, h - (r.bottom - top))) {
    bits |= kEdgeBottom;
  }
  return bits;
}

}  // namespace sprite
