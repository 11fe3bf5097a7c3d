// Copying parts of a framebuffer into an SDL window surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"

namespace rt::sdl {

// The surface's pixels as a view of `size`, when the window may compose straight into them:
// 32-bit XRGB or ARGB (the top byte is ignored), no locking needed, at least that size. Else
// an empty view.
XrgbView LendablePixels(SDL_Surface& surface, Size size);

// The rectangles clipped to the surface, empty ones dropped: what to show of pixels already in
// place.
std::vector<SDL_Rect> ClippedRects(const SDL_Surface& surface, std::span<const Rect> rects);

// Copies each rectangle of `frame` to the same place in `surface`, converting when the surface
// is not 32-bit XRGB or ARGB. Rectangles are clipped to the frame and the surface; empty ones
// are dropped. Returns the rectangles copied, for SDL_UpdateWindowSurfaceRects. Copies
// nothing from an empty frame.
std::vector<SDL_Rect> CopyRects(SDL_Surface& surface, const ConstXrgbView& frame,
                                std::span<const Rect> rects);

// The same, each frame pixel becoming a `factor` x `factor` block (nearest neighbour, so the
// enlargement is exact): a rectangle of the frame goes to `factor` times its place and size in
// `surface`. Rectangles are clipped to the frame and to the part of it the surface can hold.
// Returns the rectangles copied, in surface pixels. Copies nothing for a factor below 1.
std::vector<SDL_Rect> CopyRectsScaled(SDL_Surface& surface, const ConstXrgbView& frame,
                                      std::span<const Rect> rects, int factor);

}  // namespace rt::sdl
