/*
 * Gets changed parts of a frame onto a window surface by one of two routes. Either LendablePixels
 * lends the surface's own memory to draw in and ClippedRects then lists what to show, or CopyRects
 * copies from a separate frame and lists what it copied.
 */
#include "runtime/sdl/sdl_present.h"

#include <cstring>

namespace rt::sdl {
namespace {

bool DirectFormat(std::uint32_t format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

XrgbView LendablePixels(SDL_Surface& surface, Size size) {
  // A surface that must be locked has valid pixels only between lock and unlock, which a view
  // handed to the caller could not respect.
  if (!DirectFormat(surface.format->format) || SDL_MUSTLOCK(&surface) || surface.pixels == nullptr ||
      surface.pitch % 4 != 0 || surface.w < size.width || surface.h < size.height)
    return {};
  // The pitch is in bytes and may include padding: a pitch of 448 gives a stride of 112 pixels,
  // even if the surface is only 100 wide.
  const std::size_t stride = static_cast<std::size_t>(surface.pitch) / 4;
  const std::span<std::uint32_t> pixels(static_cast<std::uint32_t*>(surface.pixels),
                                        stride * static_cast<std::size_t>(surface.h));
  return XrgbView(pixels, size.width, size.height, static_cast<std::int32_t>(stride));
}

std::vector<SDL_Rect> ClippedRects(const SDL_Surface& surface, std::span<const Rect> rects) {
  std::vector<SDL_Rect> out;
  out.reserve(rects.size());
  for (const Rect& asked : rects) {
    const Rect r = asked.Intersect(Rect{0, 0, surface.w, surface.h});
    if (!r.empty()) out.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
  }
  return out;
}

std::vector<SDL_Rect> CopyRects(SDL_Surface& surface, const ConstXrgbView& frame,
                                std::span<const Rect> rects) {
  std::vector<SDL_Rect> copied;
  if (frame.empty()) return copied;

  const Rect bounds = frame.bounds().Intersect(Rect{0, 0, surface.w, surface.h});
  const std::uint32_t format = surface.format->format;
  // The frame's top byte is ignored, so it copies as-is into either 32-bit layout.
  const bool direct = DirectFormat(format);
  const int srcPitch = frame.stride() * 4;

  const bool mustLock = SDL_MUSTLOCK(&surface);
  if (mustLock && SDL_LockSurface(&surface) != 0) return copied;
  for (const Rect& asked : rects) {
    const Rect r = asked.Intersect(bounds);
    if (r.empty()) continue;
    const ConstXrgbView from = frame.Sub(r);
    auto* dst = static_cast<std::uint8_t*>(surface.pixels) +
                static_cast<std::size_t>(r.top) * surface.pitch +
                static_cast<std::size_t>(r.left) * surface.format->BytesPerPixel;
    if (direct) {
      // Row by row, because the frame's stride and the surface's pitch may differ.
      for (int y = 0; y < from.height(); ++y) {
        std::memcpy(dst + static_cast<std::size_t>(y) * surface.pitch, from.Row(y).data(),
                    from.Row(y).size_bytes());
      }
    } else if (SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_RGB888, from.data(), srcPitch,
                                 format, dst, surface.pitch) != 0) {
      // A rectangle that failed to convert is left out of the result, and the loop goes on so that
      // the unlock below is still reached.
      continue;
    }
    copied.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
  }
  if (mustLock) SDL_UnlockSurface(&surface);
  return copied;
}

}  // namespace rt::sdl
