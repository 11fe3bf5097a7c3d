// The box's background layer: the client area's background drawn once from BackColor, pic and
// PicDrawMode, pixels 0x00RRGGBB, top row first, exactly the client size. Its transparency
// bytes are 0 from the moment it is made, so every repaint copies it as it is
// (box_compose.h).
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
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/straight_alpha.h"
#include "runtime/image/bitmap.h"
#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"

namespace animbox {

class BackgroundLayer {
 public:
  BackgroundLayer() = default;
  // A layer of these pixels with every transparency byte cleared; the empty layer unless both
  // sides are > 0 and pixels holds exactly width * height values.
  BackgroundLayer(int width, int height, std::vector<std::uint32_t> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  // width * height pixels, 0x00RRGGBB; none for the empty layer.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  rt::ConstXrgbView view() const { return {pixels_, width_, height_}; }
  // The colour of every pixel when they all have one (a box without a picture): a repaint then
  // fills instead of copying. Nothing for a layer of several colours, or the empty layer.
  std::optional<std::uint32_t> uniform() const { return uniform_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::optional<std::uint32_t> uniform_;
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

}  // namespace animbox
