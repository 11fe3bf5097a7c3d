/*
 * Answers pixel-exact hit, overlap and edge questions about placed frames, keeping no state
 * between calls. Positions become 64-bit boxes, which are intersected first so that only shared
 * pixels are visited; the result is then shifted by the frame's position into the picture's own
 * coordinates. Pixels are read there through SolidView, which holds the rule for what counts as
 * solid. The rectangle tests share AnyOpaqueIn64, which cuts its box to the picture, while the
 * point and overlap tests prove their coordinates in range before reading. Absent pictures are
 * dealt with before a box is built from them.
 */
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
  // Disjoint boxes intersect to an inverted one: columns 0..10 and 20..30 give left 20, right 10.
  // Hence <= rather than ==.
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

Box BoxOf(const rt::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// One frame's pixels and its solid-pixel rule; a frame that cannot be read has no solid pixel.
class SolidView {
 public:
  SolidView(const SpritePicture* picture, int frame) {
    if (picture == nullptr) return;
    pixels_ = picture->view(frame);
    // Leaves before frame() is called, so an index with no readable pixels is never used to fetch
    // a colour key.
    if (pixels_.empty()) return;
    const std::uint32_t key = picture->frame(frame).colorKey;
    // A separate flag is needed because ColorToPixel(kNoColorKey) is 0, which is also opaque
    // black; without it, unkeyed frames would lose their black pixels.
    keyed_ = key != kNoColorKey;
    keyPixel_ = ColorToPixel(key);
  }

  bool readable() const { return !pixels_.empty(); }

  // Callers pass coordinates inside the picture.
  bool Solid(std::int64_t x, std::int64_t y) const {
    return SolidPixel(pixels_.at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
  }

  // Whether columns from..to - 1 of one row hold a solid pixel.
  bool AnySolidInRow(std::int64_t y, std::int64_t from, std::int64_t to) const {
    const std::span<const std::uint32_t> row = pixels_.Row(static_cast<std::int32_t>(y));
    // Needs from <= to: a negative difference would become a huge unsigned count.
    for (const std::uint32_t p : row.subspan(static_cast<std::size_t>(from),
                                             static_cast<std::size_t>(to - from))) {
      if (SolidPixel(p)) return true;
    }
    return false;
  }

 private:
  // The first comparison tests only the top byte: 0xFEFFFFFF passes, 0xFF000000 does not. With key
  // 0x000000FF the key pixel is 0x00FF0000, so 0x01FF0000 is still solid.
  bool SolidPixel(std::uint32_t p) const { return p <= 0xFEFFFFFFu && !(keyed_ && p == keyPixel_); }

  ConstSpriteView pixels_;
  bool keyed_ = false;
  std::uint32_t keyPixel_ = 0;
};

bool Absent(const SpritePicture* picture) { return picture == nullptr || picture->empty(); }

// Dereferences the picture, so callers rule out Absent first.
Box Placed(const PlacedFrame& placed) {
  return Box::FromSize(placed.at.x, placed.at.y, placed.picture->width(),
                       placed.picture->height());
}

// AnyOpaqueIn over a rectangle in the picture's own coordinates, in 64 bits.
bool AnyOpaqueIn64(const SpritePicture* picture, int frame, Box r) {
  if (Absent(picture)) return false;
  // Callers may pass boxes reaching outside the picture; this cut is what keeps the row and column
  // indices valid.
  r = r.Intersect(Box::FromSize(0, 0, picture->width(), picture->height()));
  if (r.empty()) return false;
  const SolidView view(picture, frame);
  if (!view.readable()) return false;
  for (std::int64_t row = r.top; row < r.bottom; ++row) {
    if (view.AnySolidInRow(row, r.left, r.right)) return true;
  }
  return false;
}

}  // namespace

bool PointHits(const PlacedFrame& placed, rt::Point p) {
  if (Absent(placed.picture)) return false;
  if (!Placed(placed).Contains(p.x, p.y)) return false;
  const SolidView view(placed.picture, placed.frame);
  return view.readable() &&
         view.Solid(std::int64_t{p.x} - placed.at.x, std::int64_t{p.y} - placed.at.y);
}

bool FramesOverlap(const PlacedFrame& a, const PlacedFrame& b) {
  if (Absent(a.picture) || Absent(b.picture)) return false;
  const Box common = Placed(a).Intersect(Placed(b));
  if (common.empty()) return false;
  const SolidView va(a.picture, a.frame);
  const SolidView vb(b.picture, b.frame);
  if (!va.readable() || !vb.readable()) return false;
  for (std::int64_t y = common.top; y < common.bottom; ++y) {
    for (std::int64_t x = common.left; x < common.right; ++x) {
      // One shared position maps to a different pixel in each picture: with a at x = 10 and b at x
      // = 14, x = 15 reads column 5 of a and column 1 of b.
      if (va.Solid(x - a.at.x, y - a.at.y) && vb.Solid(x - b.at.x, y - b.at.y)) return true;
    }
  }
  return false;
}

bool AnyOpaqueIn(const SpritePicture* picture, int frame, const rt::Rect& rect) {
  return AnyOpaqueIn64(picture, frame, BoxOf(rect));
}

bool TouchesRect(const PlacedFrame& placed, const rt::Rect& rect) {
  const Box r = BoxOf(rect);
  if (Absent(placed.picture)) return r.Contains(placed.at.x, placed.at.y);
  const Box box = Placed(placed);
  const Box inside = box.Intersect(r);
  if (inside.empty()) return false;
  // Accepted without reading pixels, so even a fully transparent frame counts here.
  if (inside == box) return true;
  return AnyOpaqueIn64(placed.picture, placed.frame,
                       {inside.left - box.left, inside.top - box.top, inside.right - box.left,
                        inside.bottom - box.top});
}

int EdgeBits(const PlacedFrame& placed, const rt::Rect& rect) {
  if (Absent(placed.picture) || rect.empty()) return 0;
  const Box p = Placed(placed);
  const Box in = p.Intersect(BoxOf(rect));
  if (in.empty()) return 0;
  // The rectangle and its intersection with the frame in the picture's own coordinates.
  const Box r{rect.left - p.left, rect.top - p.top, rect.right - p.left, rect.bottom - p.top};
  const Box i{in.left - p.left, in.top - p.top, in.right - p.left, in.bottom - p.top};
  const std::int64_t w = p.right - p.left;
  const std::int64_t h = p.bottom - p.top;
  const auto any = [&](const Box& strip) {
    return AnyOpaqueIn64(placed.picture, placed.frame, strip);
  };
  int bits = 0;
  // For a picture 10 wide at x = -3 and a rectangle spanning 0..5, r.left is 3 and r.right is 8:
  // columns 0..2 decide the left bit and 8..9 the right. If both hold a solid pixel, the result
  // includes 1 | 4 = 5.
  if (r.left > 0 && any({0, i.top, r.left, i.bottom})) bits |= kEdgeLeft;
  if (r.top > 0 && any({i.left, 0, i.right, r.top})) bits |= kEdgeTop;
  if (r.right < w && any({r.right, i.top, w, i.bottom})) bits |= kEdgeRight;
  if (r.bottom < h && any({i.left, r.bottom, i.right, h})) bits |= kEdgeBottom;
  return bits;
}

}  // namespace sprite
