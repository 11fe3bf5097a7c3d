// The box's background layer and the composition of one repaint.
//
// The layer is the client area's background drawn once from BackColor, pic and PicDrawMode:
// pixels 0x00RRGGBB, top row first, exactly the client size. Every repaint copies the layer
// under the dirty rectangle, blends the visible objects over it in list order (lowest layer
// first, oldest first within a layer) and clears the transparency byte of every pixel, so the
// result is ready for the window's framebuffer.
//
// Placement of the picture, bw x bh in a W x H layer:
//   0 top-left   fill, then the picture unscaled at (0, 0)
//   1 stretched  the whole picture smoothly scaled onto the whole layer (never nearest-neighbour)
//   2 centred    fill, then the picture at ((W - bw) / 2, (H - bh) / 2), halves toward zero
//   3 tiled      the picture repeated from (0, 0) row by row until the layer is covered
// The fill is BackColor, or the button face (RGB 240, 240, 240) for 0xFF000000. Picture bytes
// that the platform's picture decoder cannot read, or none, give the fill alone. Partly
// transparent picture pixels are drawn over the fill.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animbox/sprite_object.h"
#include "runtime/image/bitmap.h"
#include "runtime/platform/geometry.h"

namespace animbox {

struct BackgroundLayer {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, 0x00RRGGBB

  bool empty() const { return width <= 0 || height <= 0; }
};

// The fill as 0x00RRGGBB: the colour value's red, green and blue, or the button face for
// 0xFF000000.
std::uint32_t BackgroundFill(std::uint32_t backColor);

// Scales a bitmap to w x h with a smoothing filter (area averaging when shrinking, bilinear
// when growing), drawing partly transparent pixels over `fill` (0x00RRGGBB). Result 0x00RRGGBB,
// w * h values; empty for a side <= 0 or an empty bitmap.
std::vector<std::uint32_t> StretchSmooth(const rt::Bitmap& picture, int w, int h,
                                         std::uint32_t fill);

// The layer for a client area of width x height (an empty layer when a side is <= 0).
BackgroundLayer BuildBackground(int width, int height, std::uint32_t backColor,
                                std::span<const std::uint8_t> pic, std::int32_t picDrawMode);

// Where a composition goes: `pixels` is the pixel of the area's top-left corner, rows
// `stride` pixels apart.
struct ComposeTarget {
  std::uint32_t* pixels = nullptr;
  int stride = 0;
};

// Composes `area` (client pixels; the caller clips it to the client area) into the target:
// the layer beneath (black where the layer does not reach), then every visible object with a
// display picture, its current frame blended with the object's alpha and the frame's colour
// key, then the transparency bytes cleared. An empty area does nothing.
void ComposeArea(const ComposeTarget& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects);

}  // namespace animbox
