#include "runtime/sdl/sdl_present.h"

#include <cstring>

namespace rt::sdl {

std::vector<SDL_Rect> CopyRects(SDL_Surface& surface, std::span<const std::uint32_t> pixels,
                                Size frame, std::span<const Rect> rects) {
  std::vector<SDL_Rect> copied;
  if (frame.width <= 0 || frame.height <= 0) return copied;
  const auto needed = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  if (pixels.size() < needed) return copied;

  const Rect bounds = Rect{0, 0, frame.width, frame.height}.Intersect(Rect{0, 0, surface.w, surface.h});
  const std::uint32_t format = surface.format->format;
  // The frame's top byte is ignored, so it copies as-is into either 32-bit layout.
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  const int srcPitch = frame.width * 4;

  const bool mustLock = SDL_MUSTLOCK(&surface);
  if (mustLock && SDL_LockSurface(&surface) != 0) return copied;
  for (const Rect& asked : rects) {
    const Rect r = asked.Intersect(bounds);
    if (r.empty()) continue;
    const std::uint32_t* src = pixels.data() + static_cast<std::size_t>(r.top) * frame.width + r.left;
    auto* dst = static_cast<std::uint8_t*>(surface.pixels) +
                static_cast<std::size_t>(r.top) * surface.pitch +
                static_cast<std::size_t>(r.left) * surface.format->BytesPerPixel;
    if (direct) {
      for (int y = 0; y < r.height(); ++y) {
        std::memcpy(dst + static_cast<std::size_t>(y) * surface.pitch, src + static_cast<std::size_t>(y) * frame.width,
                    static_cast<std::size_t>(r.width()) * 4);
      }
    } else if (SDL_ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_RGB888, src, srcPitch,
                                 format, dst, surface.pitch) != 0) {
      continue;
    }
    copied.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
  }
  if (mustLock) SDL_UnlockSurface(&surface);
  return copied;
}

}  // namespace rt::sdl
