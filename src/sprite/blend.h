// Drawing one sprite picture's pixels onto another's: the painter's two operations.
//
// Both take the destination view, the point of it where the source part's top-left lands, the
// source view and the part of it to draw (a rectangle in the source's own pixels; its right
// and bottom edges excluded), and clip them the same way:
//   1. at.x < 0 moves the part's left edge right by -at.x and sets at.x = 0 (so at.x = -5
//      draws from source column part.left + 5 at the destination's left edge); at.y likewise.
//   2. An empty part, or one reaching beyond the source (left or top < 0, right beyond the
//      source's width, bottom beyond its height), draws nothing: the source side is refused
//      whole, never clipped.
//   3. The part is cut to the destination: what lies beyond its right or bottom edge is not
//      drawn; nothing left -> nothing drawn.
// Views are checked when they are made (an empty view draws and takes nothing), and the
// arithmetic is in 64 bits, so no rectangle can overflow. No operation reports an error.
//
//   sprite::BlendPixels(canvas, {10, 20}, frame, frame.bounds(), {.alpha = 30, .key = key});
#pragma once

#include <cstdint>

#include "runtime/base/geometry.h"
#include "sprite/pixel.h"

namespace sprite {

// How a source is blended: the object's transparency in percent (0 opaque, 100 invisible; any
// other value follows the same rule) and a colour value drawn as transparent, or kNoColorKey.
struct BlendStyle {
  int alpha = 0;
  std::uint32_t key = kNoColorKey;
};

// Blends `part` of src onto dst with its top-left at `at`, clipped as above.
//
// With a = MulDiv(style.alpha, 255, 100), for each source pixel s over destination d:
//   - a key given and s's colour bytes equal the key's (s & 0xFFFFFF against
//     ColorToPixel(key) & 0xFFFFFF; s's T byte plays no part) -> d unchanged;
//   - o = T(s) + a: o <= 0 -> d = s, all four bytes; o >= 255 -> d unchanged;
//   - otherwise each colour byte becomes d + MulDiv(s - d, 255 - o, 255), and d's T byte stays.
// So the pixel's own transparency and the object's add up: T 127 at alpha 50 draws nothing.
void BlendPixels(const SpriteView& dst, rt::Point at, const ConstSpriteView& src,
                 const rt::Rect& part, BlendStyle style);

// Copies `part` of src onto dst with its top-left at `at`, clipped as above; every pixel keeps
// all four bytes.
void CopyPixels(const SpriteView& dst, rt::Point at, const ConstSpriteView& src,
                const rt::Rect& part);

}  // namespace sprite
