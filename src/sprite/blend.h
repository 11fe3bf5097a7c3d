// Drawing one pixel buffer onto another: the painter's two operations.
//
// Buffers are 32-bit pixels (pixel.h), width x height, row-major, top row first, rows without
// gaps. Both operations take the same rectangle arguments and clip them the same way:
//   1. dx < 0 moves the rectangle's source side right: sx -= dx, w += dx, dx = 0 (so dx = -5
//      draws from source column 5 at the destination's left edge); dy < 0 likewise.
//   2. w <= 0 or h <= 0, sx < 0 or sy < 0, or a rectangle reaching beyond the source
//      (sx + w > srcW or sy + h > srcH) draws nothing: the source side is refused whole,
//      never clipped.
//   3. The rectangle is cut to the destination: w = min(w, dstW - dx), h = min(h, dstH - dy);
//      nothing is left -> nothing is drawn.
// The buffers are checked, never trusted: a negative size, or a span holding fewer pixels
// than its width * height, draws nothing. No operation reports an error.
#pragma once

#include <cstdint>
#include <span>

namespace sprite {

// Blends the rectangle (sx, sy, w, h) of src onto dst at (dx, dy), clipped as above.
//
// alpha is the object's transparency in percent (0 opaque, 100 invisible); a = MulDiv(alpha,
// 255, 100). key is a colour value or kNoColorKey. For each source pixel s over destination d:
//   - key given and s's colour bytes equal the key's (s & 0xFFFFFF against
//     ColorToPixel(key) & 0xFFFFFF; s's T byte plays no part) -> d unchanged;
//   - o = T(s) + a: o <= 0 -> d = s, all four bytes; o >= 255 -> d unchanged;
//   - otherwise each colour byte becomes d + MulDiv(s - d, 255 - o, 255), and d's T byte stays.
// So the pixel's own transparency and the object's add up: T 127 at alpha 50 draws nothing.
// alpha outside 0..100 follows the same rule (a negative alpha makes o smaller).
void BlendPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                 std::span<const std::uint32_t> src, int srcW, int srcH, int dx, int dy, int sx,
                 int sy, int w, int h, int alpha, std::uint32_t key);

// Copies the rectangle (sx, sy, w, h) of src onto dst at (dx, dy), clipped as above; every
// pixel keeps all four bytes.
void CopyPixels(std::span<std::uint32_t> dst, int dstW, int dstH,
                std::span<const std::uint32_t> src, int srcW, int srcH, int dx, int dy, int sx,
                int sy, int w, int h);

}  // namespace sprite
