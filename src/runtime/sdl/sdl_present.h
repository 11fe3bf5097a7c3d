// Copying parts of a framebuffer into an SDL window surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/platform/geometry.h"

namespace rt::sdl {

// Copies each rectangle of `pixels` (frame.width x frame.height values 0x00RRGGBB, rows top
// first) to the same place in `surface`, converting when the surface is not 32-bit XRGB or
// ARGB. Rectangles are clipped to the frame and the surface; empty ones are dropped. Returns
// the rectangles copied, for SDL_UpdateWindowSurfaceRects. Copies nothing when `pixels` does
// not hold the whole frame.
std::vector<SDL_Rect> CopyRects(SDL_Surface& surface, std::span<const std::uint32_t> pixels,
                                Size frame, std::span<const Rect> rects);

// The same, each frame pixel becoming a `factor` x `factor` block (nearest neighbour, so the
// enlargement is exact): a rectangle of the frame goes to `factor` times its place and size in
// `surface`. Rectangles are clipped to the frame and to the part of it the surface can hold.
// Returns the rectangles copied, in surface pixels. Copies nothing for a factor below 1.
std::vector<SDL_Rect> CopyRectsScaled(SDL_Surface& surface, std::span<const std::uint32_t> pixels,
                                      Size frame, std::span<const Rect> rects, int factor);

}  // namespace rt::sdl
