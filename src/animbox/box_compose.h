// The composition of one repaint: the background layer under the dirty area, the visible
// objects blended over it in list order (lowest layer first, oldest first within a layer), and
// no transparency byte left, ready for the window's framebuffer.
//
// How it is done, so that an area costs little more than copying it:
//   1. One pass over the objects notes where each one that may draw lies (visible, with a
//      display picture), in a compact list sorted by top edge, kept for every area of the same
//      paint. Each area reads only the part of that list whose tops lie between its bottom and
//      the tallest object's height above it, and collects the objects that overlap it and can
//      draw there (a frame of that index, an alpha below 100), each clipped to the area once and
//      remembered with its list position; they are then sorted by top edge. So a paint of many
//      areas looks at each of thousands of objects once, and an area that meets a few of them
//      reads little more than those.
//   2. The area is composed in bands of about 64 KiB of target, top to bottom, so the rows a
//      band's layer copy just wrote are still in the cache while its objects are blended. A
//      moving window over the sorted list holds the objects that overlap the current band,
//      kept in list order, so each band visits only its own objects and layer order holds.
//   3. The layer copy is a plain copy: the layer's transparency bytes were cleared when it was
//      built (box_background.h); a layer of one colour is a plain fill, with nothing to read.
//      Beyond the layer the area is black.
//   4. Each object row is blended only over its drawing spans (sprite/blend_spans.h, made once
//      when the display picture was built), so fully transparent runs are never loaded; a
//      picture without spans, or an object at a negative alpha (which draws transparent
//      pixels too), takes its whole clipped rows. The row kernels are those of BlendPixels
//      (sprite/blend_rows.h: AVX2, SSSE3 or SSE2 as the CPU allows, bit-exact to the rule).
//   5. Only an object at a negative alpha can copy a pixel's transparency byte into the
//      target; its rows have the byte cleared again right after they are blended.
// The result is bit-exact to the blend rule applied to every object's whole rectangle.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/sprite_object.h"
#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"
#include "sprite/blend_rows.h"
#include "sprite/blend_spans.h"

namespace animbox {

// Where an object that may draw lies (client pixels, cut to the 32-bit range), and its list
// position.
struct SceneEntry {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint32_t order = 0;
};

// What one object contributes to one area, clipped to it (area coordinates are client pixels).
struct ComposeItem {
  std::int32_t top = 0;        // client rows [top, bottom) of the object inside the area
  std::int32_t bottom = 0;
  std::int32_t targetLeft = 0;  // first column in the target (0 = the area's left edge)
  std::int32_t frameLeft = 0;   // the same column in the frame
  std::int32_t width = 0;
  std::int32_t frameTop = 0;    // frame row of `top`
  std::uint32_t order = 0;      // position in the object list
  std::int32_t stride = 0;      // frame row length
  const std::uint32_t* pixels = nullptr;    // the frame's first pixel
  const sprite::RowSpans* spans = nullptr;  // null: whole rows
  sprite::BlendParams params;
};

// Working memory of ComposeArea, kept by its caller between compositions so that a paint of
// many areas allocates only while the lists grow to the largest scene they have met.
class ComposeScratch {
 public:
  ComposeScratch() = default;
  ComposeScratch(const ComposeScratch&) = delete;
  ComposeScratch& operator=(const ComposeScratch&) = delete;

 private:
  friend void ComposeArea(const rt::XrgbView&, const rt::Rect&, const BackgroundLayer&,
                          std::span<const std::unique_ptr<SpriteObject>>, ComposeScratch&,
                          std::uint64_t);
  friend bool CollectItems(const rt::Rect&, std::span<const std::unique_ptr<SpriteObject>>,
                           std::uint64_t, ComposeScratch&);
  std::vector<SceneEntry> scene_;      // where the objects lie, by top, for every area of one key
  std::int64_t sceneTallest_ = 0;      // the greatest height in scene_
  std::uint64_t sceneKey_ = 0;         // the key scene_ was made for; 0: none
  std::vector<ComposeItem> items_;     // the area's objects, sorted by top
  std::vector<std::uint32_t> active_;  // indices into items_ of the band's objects, list order
  std::vector<std::uint32_t> merged_;
};

// Composes `area` (client pixels; the caller clips it to the client area) into the target,
// whose top-left pixel is the area's top-left: the layer beneath (black where the layer does
// not reach), then every visible object with a display picture, its current frame blended
// with the object's alpha and the frame's colour key.
//
// Exactly area.width() x area.height() pixels at the target are written, nothing else: the
// target may be a part of a window's framebuffer. An empty area, or a target smaller than the
// area on either side, does nothing. Objects are drawn exactly as sprite::BlendPixels would
// draw them at their whole-pixel position (PixelLeft, PixelTop), however far outside the area
// that lies; an object whose frameIndex names no frame of its display picture, or whose frame
// holds fewer pixels than the picture's size, is not drawn. Allocates only to grow the
// scratch; when memory for it cannot be had the objects are found band by band from the list
// itself, with the same result.
//
// `sceneKey` 0 looks at the objects afresh. Compositions with the same scratch and the same
// other key reuse where the objects lay at the first of them: the caller promises that no
// object was added, removed, moved, shown, hidden or given another display picture between
// them (the box passes the window's paint serial).
void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects, ComposeScratch& scratch,
                 std::uint64_t sceneKey = 0);

// The same with a scratch of its own, for a single composition.
void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects);

}  // namespace animbox
