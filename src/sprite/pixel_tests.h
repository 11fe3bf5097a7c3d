// Pixel tests: whether the mouse is over an object, whether two objects collide and whether an
// object touches or crosses the edges of the box, decided on the pictures' own pixels.
//
// Each test takes a PlacedFrame: a picture, the index of the frame shown and the whole-pixel
// position of its top-left corner. A null or empty picture is absent: it covers nothing and
// hits nothing. A frame index outside 0..frameCount - 1 is read as a frame with no solid pixel,
// never out of bounds.
//
// A pixel is solid when its transparency byte is not 255 (the value is at most 0xFEFFFFFF, so
// even the faintest pixel counts) and, in a frame with a colour key, the whole 32-bit value
// differs from ColorToPixel(key); a key-coloured pixel that is partly transparent is solid.
//
// Rectangles are rt::Rect (right and bottom edges excluded). A placed frame covers its
// position plus the picture's size. Every test visits only the intersection of the rectangles
// concerned and stops at the first solid pixel; position arithmetic is done in 64 bits, so no
// coordinate can overflow.
//
//   if (sprite::PointHits({picture, {left, top}, frame}, mouse)) ...
#pragma once

#include "runtime/base/geometry.h"
#include "sprite/sprite_picture.h"

namespace sprite {

// Bits of EdgeBits: the sides of the rectangle beyond which a picture has solid pixels.
inline constexpr int kEdgeLeft = 1;
inline constexpr int kEdgeTop = 2;
inline constexpr int kEdgeRight = 4;
inline constexpr int kEdgeBottom = 8;

// One frame of a picture placed with its top-left corner at `at`.
struct PlacedFrame {
  const SpritePicture* picture = nullptr;
  rt::Point at;
  int frame = 0;
};

// True when p lies in the placed frame and the pixel there is solid.
bool PointHits(const PlacedFrame& placed, rt::Point p);

// True when some position is covered by a solid pixel of both placed frames. Only the
// intersection of their rectangles is visited, row by row.
bool FramesOverlap(const PlacedFrame& a, const PlacedFrame& b);

// True when rect, in the picture's own coordinates and cut to the picture, holds a solid pixel
// of frame `frame`. An absent picture or a rectangle that is empty after the cut gives false.
bool AnyOpaqueIn(const SpritePicture* picture, int frame, const rt::Rect& rect);

// True when the placed frame lies wholly inside rect (whatever its pixels), or when a solid
// pixel of it lies inside. A frame partly outside whose inside part is all transparent gives
// false, as does one wholly outside. For an absent picture: whether the point `at` lies in
// rect.
bool TouchesRect(const PlacedFrame& placed, const rt::Rect& rect);

// The sides of rect beyond which the placed frame has solid pixels, as the union of kEdgeLeft,
// kEdgeTop, kEdgeRight and kEdgeBottom. Only the strips beside the rectangle, over the rows
// (for left and right) or columns (for top and bottom) the picture shares with it, are
// examined: solid pixels in a corner area outside two sides at once set no bit. 0 for an absent
// picture, an empty rect, or a frame that does not meet the rectangle.
int EdgeBits(const PlacedFrame& placed, const rt::Rect& rect);

}  // namespace sprite
