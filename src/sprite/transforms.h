// Picture transforms: flip, rotation, zoom, colour trend and brightness.
//
// Callers build an object's display picture from a fresh copy of its source picture in this
// order: Flip by the turn type, Rotated by the angle (the result replaces the copy), Zoom by
// the horizontal and vertical factors, ApplyTrendColor, then ApplyLight. Alpha is not baked in:
// it is applied when the picture is blended onto the canvas.
//
// Every transform treats an empty picture as nothing to do and never reports an error; a
// result that cannot exist (a size that rounds to 0, or one beyond rt::PictureSizeAllowed) is
// an empty picture (Zoom) or none (Rotated), which callers treat as having no picture.
// Percent and per-mille arithmetic is MulDiv (mul_div.h): rounded to nearest, halves away from
// zero.
#pragma once

#include <cstdint>
#include <optional>

#include "sprite/sprite_picture.h"

namespace sprite {

// Mirrors every frame in place. turnType 1: left-right (each row reversed); 2: upside down
// (rows swapped top for bottom); 3: both, which equals a turn by 180 degrees. Any other value
// changes nothing.
void Flip(SpritePicture& picture, int turnType);

// A new picture turned clockwise on screen by angle whole degrees; picture is left unchanged.
// The angle is taken modulo 360 (with the sign of the angle, negatives then made positive):
//   0          a Clone of the picture;
//   90, 270    exact quarter turns, width and height swapped (90 moves the top-left corner to
//              the top-right);
//   180        exact half turn (every frame's pixel sequence reversed);
//   otherwise  the box holding the four turned corners, each side rounded up, filled by sampling
//              each new pixel's source position (truncated towards zero) with pi = 3.1415926535;
//              positions outside the old frame become kEmptyPixel.
// Every frame keeps its colour key and delay. None when the picture is empty or the turned size
// is 0 or beyond rt::PictureSizeAllowed.
std::optional<SpritePicture> Rotated(const SpritePicture& picture, int angle);

// Scales every frame in place by nearest-neighbour sampling; xPerMille and yPerMille are the
// horizontal and vertical factors (1000 = unchanged). Nothing happens for an empty picture,
// for 1000 x 1000, or when either factor is <= 0. When one factor enlarges and the other shrinks
// the scaling runs as two passes, (x, 1000) then (1000, y). Each pass gives the new side
// MulDiv(side, factor, 1000) and steps through the old pixels in 8.8 fixed point (the vertical
// ratio rounded to single precision first). A pass whose new size is <= 0 or beyond
// rt::PictureSizeAllowed leaves the picture empty. Every frame's colour key becomes kNoColorKey
// (the scaled picture is drawn without a key); delays stay.
void Zoom(SpritePicture& picture, int xPerMille, int yPerMille);

// Moves the blue, green and red of every pixel towards those of color (a colour value) by depth
// percent: v += MulDiv(target - v, depth, 100). depth <= 0 changes nothing, depth > 100 counts
// as 100 (every pixel then takes the colour exactly). Transparency bytes are unchanged; in a
// frame with a colour key, pixels whose whole value is ColorToPixel(key) are left alone.
void ApplyTrendColor(SpritePicture& picture, std::uint32_t color, int depth);

// Brightens (percent > 0) or darkens (percent < 0) every pixel: each of blue, green and red
// becomes v + MulDiv(v, percent, 100), limited to 0..255. -100 gives black, +100 doubles each
// channel up to 255; 0 changes nothing. Transparency bytes and key pixels are left alone as in
// ApplyTrendColor.
void ApplyLight(SpritePicture& picture, int percent);

}  // namespace sprite
