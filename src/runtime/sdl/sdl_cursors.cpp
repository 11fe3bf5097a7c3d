/*
 * Builds SDL cursors on demand and keeps them for reuse: system cursors in two slots, image
 * cursors in a map keyed by the image's address. A new image is premultiplied if required,
 * enlarged if scaled, then wrapped in a surface from which SDL makes the cursor. Each entry shares
 * ownership of its image, so the address cannot pass to another image while the entry exists.
 */
#include "runtime/sdl/sdl_cursors.h"

#include <algorithm>

#include "runtime/base/limits.h"
#include "runtime/base/straight_alpha.h"

namespace rt::sdl {

SurfacePtr SurfaceOver(const ConstArgbView& image) {
  if (image.empty() || !PictureSizeAllowed(image.width(), image.height())) return nullptr;
  // SDL only reads through the pointer for cursors and icons; it copies what it keeps.
  void* pixels = const_cast<std::uint32_t*>(image.data());
  // The surface borrows the pixels, so the image must outlive it. The stride counts pixels and SDL
  // wants bytes, hence the 4.
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels, image.width(), image.height(), 32,
                                                       image.stride() * 4,
                                                       SDL_PIXELFORMAT_ARGB8888));
}

namespace {

// Each pixel as a factor x factor block; empty when the result would be too large.
Bitmap Enlarged(const ConstArgbView& image, int factor) {
  Bitmap out;
  if (!PictureSizeAllowed(std::int64_t{image.width()} * factor, std::int64_t{image.height()} * factor)) return out;
  out.width = image.width() * factor;
  out.height = image.height() * factor;
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const std::span<const std::uint32_t> row = image.Row(y / factor);
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(row[static_cast<std::size_t>(x / factor)]);
  }
  return out;
}

}  // namespace

SDL_Cursor* CursorCache::Standard(StandardCursor which) {
  CursorPtr& slot = which == StandardCursor::Hand ? hand_ : arrow_;
  if (!slot) {
    slot.reset(SDL_CreateSystemCursor(which == StandardCursor::Hand ? SDL_SYSTEM_CURSOR_HAND
                                                                    : SDL_SYSTEM_CURSOR_ARROW));
  }
  // A failed creation leaves the slot empty, so the next call tries again.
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
    Bitmap enlarged;
    if (scale_ > 1 && !source->view().empty()) {
      enlarged = Enlarged(source->view(), scale_);
      source = &enlarged;
    }
    if (SurfacePtr surface = SurfaceOver(source->view())) {
      // Clamps to the image, then aims at the middle of the enlarged block: at scale 3, hotspot 5
      // becomes 5 * 3 + 1 = 16.
      const int x = std::clamp(shape.image->hotspot.x, 0, surface->w / scale_ - 1) * scale_ + scale_ / 2;
      const int y = std::clamp(shape.image->hotspot.y, 0, surface->h / scale_ - 1) * scale_ + scale_ / 2;
      entry.cursor.reset(SDL_CreateColorCursor(surface.get(), x, y));
    }
    // Stored even without a cursor, so a failed image is not rebuilt on each call and the standard
    // shape stands in.
    it = images_.emplace(shape.image.get(), std::move(entry)).first;
  }
  return it->second.cursor ? it->second.cursor.get() : Standard(shape.standard);
}

void CursorCache::Prune(const CursorShape& keep) {
  std::erase_if(images_, [&](const auto& item) {
    // A count of 1 means only this cache still holds the image; the shape just set is spared
    // regardless.
    return item.first != keep.image.get() && item.second.image.use_count() == 1;
  });
}

}  // namespace rt::sdl
