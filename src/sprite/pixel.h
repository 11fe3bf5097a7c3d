// Pixels and colour values of the sprite engine.
//
// A pixel is 32 bits, in memory blue, green, red, then a transparency byte T; read as a
// little-endian value it is 0xTTRRGGBB. T = 0 is opaque, T = 255 fully transparent; sources
// with alpha get T = 255 - alpha. 0xFFFFFFFF (white, fully transparent) fills empty areas.
//
// A colour value is 32 bits with red in bits 0-7, green 8-15, blue 16-23 and a zero top byte:
// the form in which colour settings are stored and passed. kNoColorKey stands for "no colour".
//
// SpriteView and ConstSpriteView are the pixel views (runtime/base/pixel_view.h) of this
// convention: every frame, canvas and blend target of the engine is passed as one.
#pragma once

#include <cstdint>

#include "runtime/base/pixel_view.h"

namespace sprite {

// The convention's tag: 0xTTRRGGBB, T = 255 - alpha.
struct TransparencyByte {};
using SpriteView = rt::PixelView<TransparencyByte, std::uint32_t>;
using ConstSpriteView = rt::PixelView<TransparencyByte, const std::uint32_t>;

inline constexpr std::uint32_t kNoColorKey = 0xFF000000u;
inline constexpr std::uint32_t kEmptyPixel = 0xFFFFFFFFu;

// The opaque (T = 0) pixel of a colour value.
constexpr std::uint32_t ColorToPixel(std::uint32_t color) {
  return ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu) | (color & 0xFF00u);
}

// The colour value of a pixel; its transparency byte plays no part.
constexpr std::uint32_t PixelToColor(std::uint32_t pixel) {
  return ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u);
}

}  // namespace sprite
