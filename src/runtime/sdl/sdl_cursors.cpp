#include "runtime/sdl/sdl_cursors.h"

#include <algorithm>

#include "runtime/image/limits.h"

namespace rt::sdl {

SurfacePtr SurfaceOver(const Bitmap& bitmap) {
  if (bitmap.empty() || !PictureSizeAllowed(bitmap.width, bitmap.height) ||
      bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height) {
    return nullptr;
  }
  // SDL only reads through the pointer for cursors and icons; it copies what it keeps.
  void* pixels = const_cast<std::uint32_t*>(bitmap.pixels.data());
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, bitmap.width, bitmap.height, 32,
                                                       bitmap.width * 4, SDL_PIXELFORMAT_ARGB8888));
}

std::uint32_t Premultiplied(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
         scale(argb & 0xFF);
}

SDL_Cursor* CursorCache::Standard(StandardCursor which) {
  CursorPtr& slot = which == StandardCursor::Hand ? hand_ : arrow_;
  if (!slot) {
    slot.reset(SDL_CreateSystemCursor(which == StandardCursor::Hand ? SDL_SYSTEM_CURSOR_HAND
                                                                    : SDL_SYSTEM_CURSOR_ARROW));
  }
  return slot ? slot.get() : SDL_GetDefaultCursor();
}

SDL_Cursor* CursorCache::Get(const CursorShape& shape) {
  if (!shape.image) return Standard(shape.standard);
  auto it = images_.find(shape.image.get());
  if (it == images_.end()) {
    Entry entry{shape.image, nullptr};
    Bitmap premultiplied;
    const Bitmap* source = &shape.image->image;
    if (premultiply_) {
      premultiplied = *source;
      for (auto& p : premultiplied.pixels) p = Premultiplied(p);
      source = &premultiplied;
    }
    if (SurfacePtr surface = SurfaceOver(*source)) {
      const int x = std::clamp(shape.image->hotspot.x, 0, surface->w - 1);
      const int y = std::clamp(shape.image->hotspot.y, 0, surface->h - 1);
      entry.cursor.reset(SDL_CreateColorCursor(surface.get(), x, y));
    }
    it = images_.emplace(shape.image.get(), std::move(entry)).first;
  }
  return it->second.cursor ? it->second.cursor.get() : Standard(shape.standard);
}

void CursorCache::Prune(const CursorShape& keep) {
  std::erase_if(images_, [&](const auto& item) {
    return item.first != keep.image.get() && item.second.image.use_count() == 1;
  });
}

}  // namespace rt::sdl
