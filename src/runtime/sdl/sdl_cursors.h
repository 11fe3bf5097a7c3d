// CursorCache: the SDL cursors for the shapes the runtime asks for.
//
// Standard cursors are made once. An image cursor is made the first time its image is seen and
// kept by the image's address; the cache holds a copy of the shared_ptr, so the address cannot
// be reused by another image while the entry lives. Entries whose image nobody else holds any
// more are freed by Prune. Every cursor is freed with the cache. Main thread only (SDL video).
//
// X11 cursors take premultiplied alpha but SDL hands them the surface's pixels as they are, so
// on X11 the cache premultiplies first; without it, half-transparent edges glow too bright.
//
// On a scaled desktop image cursors are shown enlarged like the windows (each pixel a block),
// with the hot spot at the middle of its pixel's block, so that the pointer position divided
// back by the factor is the image's hot spot.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>

#include "runtime/platform/backend.h"
#include "runtime/sdl/sdl_handles.h"

namespace rt::sdl {

// An ARGB8888 surface over the image's pixels (straight alpha); the pixels must outlive it.
// Null for an empty image or one beyond rt::PictureSizeAllowed.
SurfacePtr SurfaceOver(const ConstArgbView& image);

class CursorCache {
 public:
  // premultiply: hand SDL premultiplied pixels (see above); scale: the windows' factor.
  explicit CursorCache(bool premultiply, int scale = 1) : premultiply_(premultiply), scale_(scale) {}
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;

  // The cursor for the shape: its image (hot spot clamped into it), else its standard cursor;
  // an image SDL cannot make a cursor of falls back to the standard cursor. Null only when
  // SDL can make no cursor at all.
  SDL_Cursor* Get(const CursorShape& shape);
  // Frees the image cursors whose image only the cache still holds, except `keep`'s.
  void Prune(const CursorShape& keep);
  std::size_t imageCursors() const { return images_.size(); }

 private:
  struct Entry {
    std::shared_ptr<const CursorImage> image;  // keeps the key's address alive
    CursorPtr cursor;                          // null: SDL refused the image
  };
  SDL_Cursor* Standard(StandardCursor which);

  bool premultiply_;
  int scale_;
  std::map<const CursorImage*, Entry> images_;
  CursorPtr arrow_, hand_;
};

}  // namespace rt::sdl
