// Presenting enlarged by a whole factor: each frame pixel becomes a factor x factor block.
#include <algorithm>
#include <cstring>

#include "runtime/sdl/sdl_present.h"

namespace rt::sdl {
namespace {

// One frame row of `width` pixels written `factor` times wider into `out`.
void WidenRow(const std::uint32_t* src, int width, int factor, std::uint32_t* out) {
  if (factor == 2) {
    // The common case in one pass the compiler vectorises: each pixel as a pair.
    for (int x = 0; x < width; ++x) {
      const std::uint64_t p = src[x];
      const std::uint64_t pair = p | (p << 32);
      std::memcpy(out + 2 * x, &pair, sizeof pair);
    }
    return;
  }
  for (int x = 0; x < width; ++x) std::fill_n(out + static_cast<std::size_t>(x) * factor, factor, src[x]);
}

}  // namespace

std::vector<SDL_Rect> CopyRectsScaled(SDL_Surface& surface, const ConstXrgbView& frame,
                                      std::span<const Rect> rects, int factor) {
  std::vector<SDL_Rect> copied;
  if (factor < 1 || frame.empty()) return copied;

  // The frame pixels whose whole block fits the surface.
  const Rect bounds = frame.bounds().Intersect(Rect{0, 0, surface.w / factor, surface.h / factor});
  const std::uint32_t format = surface.format->format;
  const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
  const std::size_t bytesPerPixel = surface.format->BytesPerPixel;
  std::vector<std::uint32_t> widened;  // one widened row, for surfaces that need converting

  const bool mustLock = SDL_MUSTLOCK(&surface);
  if (mustLock && SDL_LockSurface(&surface) != 0) return copied;
  for (const Rect& asked : rects) {
    const Rect r = asked.Intersect(bounds);
    if (r.empty()) continue;
    const int outWidth = r.width() * factor;
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * bytesPerPixel;
    if (!direct) widened.resize(static_cast<std::size_t>(outWidth));
    bool ok = true;
    for (int y = r.top; y < r.bottom && ok; ++y) {
      const std::uint32_t* src = frame.Row(y).data() + r.left;
      auto* first = static_cast<std::uint8_t*>(surface.pixels) +
                    static_cast<std::size_t>(y) * factor * surface.pitch +
                    static_cast<std::size_t>(r.left) * factor * bytesPerPixel;
      if (direct) {
        WidenRow(src, r.width(), factor, reinterpret_cast<std::uint32_t*>(first));
      } else {
        WidenRow(src, r.width(), factor, widened.data());
        ok = SDL_ConvertPixels(outWidth, 1, SDL_PIXELFORMAT_RGB888, widened.data(), outWidth * 4, format,
                               first, surface.pitch) == 0;
      }
      // The block's other rows are the same bytes.
      for (int k = 1; k < factor && ok; ++k)
        std::memcpy(first + static_cast<std::size_t>(k) * surface.pitch, first, rowBytes);
    }
    if (!ok) continue;
    copied.push_back(SDL_Rect{r.left * factor, r.top * factor, outWidth, r.height() * factor});
  }
  if (mustLock) SDL_UnlockSurface(&surface);
  return copied;
}

}  // namespace rt::sdl
