// Pixel tests: whether the mouse is over an object, whether two objects collide and whether an
// object touches or crosses the edges of the box, decided on the pictures' own pixels.
//
// Each test takes a picture placed with its top-left corner at a whole-pixel position (left,
// top) and the index of the frame shown. A null or empty picture is absent: it covers nothing
// and hits nothing. A frame index outside 0..frameCount - 1 is read as a frame with no solid
// pixel, never out of bounds.
//
// A pixel is solid when its transparency byte is not 255 (the value is at most 0xFEFFFFFF, so
// even the faintest pixel counts) and, in a frame with a colour key, the whole 32-bit value
// differs from ColorToPixel(key); a key-coloured pixel that is partly transparent is solid.
//
// Rectangles are x, y, width, height; a point (px, py) lies in one when x <= px < x + width and
// y <= py < y + height. A placed picture covers (left, top, picture width, picture height).
// Every test visits only the intersection of the rectangles concerned and stops at the first
// solid pixel; position arithmetic is done in 64 bits, so no coordinate can overflow.
#pragma once

#include "sprite/sprite_picture.h"

namespace sprite {

// Bits of EdgeBits: the sides of the rectangle beyond which a picture has solid pixels.
inline constexpr int kEdgeLeft = 1;
inline constexpr int kEdgeTop = 2;
inline constexpr int kEdgeRight = 4;
inline constexpr int kEdgeBottom = 8;

// True when (x, y) lies in the placed picture and the pixel there is solid.
bool PointHits(const SpritePicture* picture, int left, int top, int frame, int x, int y);

// True when some position is covered by a solid pixel of both placed pictures. Only the
// intersection of their rectangles is visited, row by row.
bool FramesOverlap(const SpritePicture* a, int aLeft, int aTop, int aFrame,
                   const SpritePicture* b, int bLeft, int bTop, int bFrame);

// True when the rectangle (x, y, width, height), in the picture's own coordinates and cut to
// the picture, holds a solid pixel. An absent picture or a rectangle that is empty after the
// cut gives false.
bool AnyOpaqueIn(const SpritePicture* picture, int frame, int x, int y, int width, int height);

// True when the placed picture lies wholly inside the rectangle (whatever its pixels), or when
// a solid pixel of it lies inside. A picture partly outside whose inside part is all transparent
// gives false, as does one wholly outside. For an absent picture: whether the point (left, top)
// lies in the rectangle.
bool TouchesRect(const SpritePicture* picture, int left, int top, int frame, int rx, int ry,
                 int rw, int rh);

// The sides of the rectangle beyond which the placed picture has solid pixels, as the union of
// kEdgeLeft, kEdgeTop, kEdgeRight and kEdgeBottom. Only the strips beside the rectangle, over
// the rows (for left and right) or columns (for top and bottom) the picture shares with it, are
// examined: solid pixels in a corner area outside two sides at once set no bit. 0 for an absent
// picture, a rectangle with a side <= 0, or a picture that does not meet the rectangle.
int EdgeBits(const SpritePicture* picture, int left, int top, int frame, int rx, int ry, int rw,
             int rh);

}  // namespace sprite
