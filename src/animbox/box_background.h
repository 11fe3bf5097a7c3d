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
//                (a picture larger than the layer is cropped evenly: 1200 x 700 in 952 x 600
//                sits at (-124, -50))
//   3 tiled      the picture repeated from (0, 0) row by row until the layer is covered, the
//                last column and row of tiles cut at the right and bottom edges
// Modes outside 0..3 are clamped as the PicDrawMode property clamps them (below 0 -> 0, above
// 3 -> 3). The fill is BackColor, or the button face (RGB 240, 240, 240) for 0xFF000000.
// Picture bytes that the platform's picture decoder (rt::DecodePicture) cannot read, or none,
// give the fill alone. Partly transparent picture pixels are drawn over the fill (OverFill),
// in every mode.
//
// Limits: a layer, like a stretched picture, may not exceed rt::PictureSizeAllowed (limits.h);
// a larger client area gets no layer, and composition then shows black. A stretched picture or
// layer with a side above kMaxSmoothStretchSide (below) is not stretched: the layer is the fill.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animbox/sprite_object.h"
#include "runtime/base/straight_alpha.h"
#include "runtime/image/bitmap.h"
#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"

namespace animbox {

struct BackgroundLayer {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, 0x00RRGGBB

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixels as a view; empty when they are fewer than the size says.
  rt::ConstXrgbView view() const { return {pixels, width, height}; }
};

// The fill as 0x00RRGGBB: the colour value's red, green and blue (its top byte ignored), or the
// button face for exactly 0xFF000000.
std::uint32_t BackgroundFill(std::uint32_t backColor);

// A decoded picture pixel (0xAARRGGBB, straight alpha) drawn over the fill (0x00RRGGBB), as
// rt::PixelOver: alpha 255 gives the pixel's colour exactly, alpha 0 the fill; top byte 0.
constexpr std::uint32_t OverFill(std::uint32_t argb, std::uint32_t fill) {
  return rt::PixelOver(argb, fill);
}

// Scales a bitmap to w x h with a smoothing filter, each axis on its own: area averaging when
// an axis shrinks (every output pixel is the mean of the source area it covers, partly covered
// pixels by the part they lend), bilinear between pixel centres when it grows (the outermost
// half pixel repeats the edge pixel). An axis at 1:1 copies exactly. Pixels are drawn over
// `fill` (as OverFill) before they are filtered, so a half-transparent edge never darkens its
// neighbours. Result 0x00RRGGBB, w * h values, rounded to nearest; empty for a side <= 0, a
// size beyond rt::PictureSizeAllowed, a side of either size above kMaxSmoothStretchSide or an
// empty picture. (The filters and the filtered rows take about 40 bytes for each pixel of a
// side, so the side limit keeps them within a few megabytes while a picture may be one row of
// 2^25 pixels; the layer then shows the fill.)
inline constexpr int kMaxSmoothStretchSide = 65536;
// StretchSmooth makes a large result is made in bands of rows by up to four threads at once (one a band of 128 Ki
// pixels, no more than the machine has cores); `threads` > 0 asks for exactly that many bands
// instead (at most one a row). The pixels are the same however many there are.
std::vector<std::uint32_t> StretchSmooth(const rt::ConstArgbView& picture, int w, int h,
                                         std::uint32_t fill, int threads = 0);

// The layer for a client area of width x height: an empty layer when a side is <= 0 or the
// size is beyond rt::PictureSizeAllowed; otherwise the picture decoded from `pic` placed by
// `picDrawMode` (see the top of this header), or the fill alone.
BackgroundLayer BuildBackground(int width, int height, std::uint32_t backColor,
                                std::span<const std::uint8_t> pic, std::int32_t picDrawMode);

// Composes `area` (client pixels; the caller clips it to the client area) into the target,
// whose top-left pixel is the area's top-left:
// the layer beneath (black where the layer does not reach), then every visible object with a
// display picture, its current frame blended with the object's alpha and the frame's colour
// key, then the transparency bytes cleared. An empty area does nothing.
//
// Exactly area.width() x area.height() pixels at the target are written, nothing else: the
// target may be a part of a window's framebuffer. A target smaller than the area on either
// side does nothing. Objects are drawn exactly as sprite::BlendPixels
// would draw them at their whole-pixel position (PixelLeft, PixelTop), however far outside the
// area that lies; an object whose frameIndex names no frame of its display picture, or whose
// frame holds fewer pixels than the picture's size, is not drawn. Allocates nothing.
void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects);

}  // namespace animbox
