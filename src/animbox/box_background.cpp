// The background layer (fill, placement of the decoded picture) and the composition of a
// repaint from the layer and the box's objects.
#include "animbox/box_background.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "runtime/core/window.h"
#include "runtime/base/limits.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/blend_rows.h"
#include "sprite/pixel.h"

namespace animbox {
namespace {

constexpr std::uint32_t kColourBytes = 0x00FFFFFFu;
// Pixels composed per band: about 64 KiB of target, which stays in the cache while the band's
// objects are blended.
constexpr int kBandPixels = 16 * 1024;

// Modes 0 and 2: the picture unscaled with its top-left corner at (x0, y0), cut to the layer.
void PlaceAt(BackgroundLayer& layer, const rt::Bitmap& picture, int x0, int y0,
             std::uint32_t fill) {
  const int left = std::max(0, x0);
  const int right =
      static_cast<int>(std::min<std::int64_t>(layer.width, std::int64_t{x0} + picture.width));
  const int top = std::max(0, y0);
  const int bottom =
      static_cast<int>(std::min<std::int64_t>(layer.height, std::int64_t{y0} + picture.height));
  for (int y = top; y < bottom; ++y) {
    std::uint32_t* dst = layer.pixels.data() + static_cast<std::size_t>(y) * layer.width;
    for (int x = left; x < right; ++x) dst[x] = OverFill(picture.at(x - x0, y - y0), fill);
  }
}

// Mode 3: tiles from (0, 0); each picture row is drawn over the fill once and then repeated.
void Tile(BackgroundLayer& layer, const rt::Bitmap& picture, std::uint32_t fill) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width));
  for (int y = 0; y < layer.height; ++y) {
    const int sy = y % picture.height;
    for (int x = 0; x < picture.width; ++x) row[x] = OverFill(picture.at(x, sy), fill);
    std::uint32_t* dst = layer.pixels.data() + static_cast<std::size_t>(y) * layer.width;
    for (int x = 0; x < layer.width; x += picture.width) {
      const int n = std::min(picture.width, layer.width - x);
      std::memcpy(dst + x, row.data(), static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    }
  }
}

// n pixels copied with their transparency bytes cleared, at the speed of a plain copy.
void CopyColourBytes(std::uint32_t* dst, const std::uint32_t* src, std::size_t n) {
  std::size_t i = 0;
#ifdef __SSE2__
  const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourBytes));
  for (; i + 16 <= n; i += 16) {
    const auto* s = reinterpret_cast<const __m128i*>(src + i);
    auto* d = reinterpret_cast<__m128i*>(dst + i);
    const __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1);
    const __m128i c = _mm_loadu_si128(s + 2), e = _mm_loadu_si128(s + 3);
    _mm_storeu_si128(d, _mm_and_si128(a, mask));
    _mm_storeu_si128(d + 1, _mm_and_si128(b, mask));
    _mm_storeu_si128(d + 2, _mm_and_si128(c, mask));
    _mm_storeu_si128(d + 3, _mm_and_si128(e, mask));
  }
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(dst + i),
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), mask));
  }
#endif
  for (; i < n; ++i) dst[i] = src[i] & kColourBytes;
}

// The layer row under [left, right) of the area, black where the layer does not reach, with
// the transparency bytes cleared on the way.
void CopyLayerRow(std::uint32_t* dst, int left, int right, int y, const BackgroundLayer& layer,
                  bool layerUsable) {
  int from = left;
  int to = left;
  if (layerUsable && y >= 0 && y < layer.height) {
    from = std::max(left, 0);
    to = std::min(right, layer.width);
    if (to <= from) from = to = left;  // the row misses the layer: all black
  }
  std::fill(dst, dst + (from - left), 0u);
  const std::uint32_t* src = layer.pixels.data() + static_cast<std::size_t>(y) * layer.width;
  CopyColourBytes(dst + (from - left), src + from, static_cast<std::size_t>(to - from));
  std::fill(dst + (to - left), dst + (right - left), 0u);
}

// The part of one object's frame that falls into `band` (rows of the area, which starts at
// the target's first pixel) blended there; clipped once here, the row kernel trusts it.
void BlendObject(const ComposeTarget& target, const rt::Rect& area, const rt::Rect& band,
                 const SpriteObject& object, sprite::RowKernel blendRow) {
  if (!object.visible || object.displayPicture == nullptr) return;
  const sprite::SpritePicture& picture = *object.displayPicture;
  // 64-bit, so positions near the ends of the i32 range cannot overflow.
  const std::int64_t ox = object.PixelLeft();
  const std::int64_t oy = object.PixelTop();
  const std::int64_t left = std::max<std::int64_t>(ox, band.left);
  const std::int64_t right = std::min<std::int64_t>(ox + picture.width(), band.right);
  const std::int64_t top = std::max<std::int64_t>(oy, band.top);
  const std::int64_t bottom = std::min<std::int64_t>(oy + picture.height(), band.bottom);
  if (left >= right || top >= bottom || picture.empty()) return;
  if (object.frameIndex < 0 || object.frameIndex >= picture.frameCount()) return;
  const sprite::SpriteFrame& frame = picture.frame(object.frameIndex);
  const std::size_t pw = static_cast<std::size_t>(picture.width());
  if (frame.pixels.size() < pw * static_cast<std::size_t>(picture.height())) return;

  const sprite::BlendParams params = sprite::MakeBlendParams(object.alpha, frame.colorKey);
  if (sprite::DrawsNothing(params)) return;
  const auto w = static_cast<std::size_t>(right - left);
  for (std::int64_t y = top; y < bottom; ++y) {
    std::uint32_t* dst = target.pixels + (y - area.top) * target.stride + (left - area.left);
    const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(y - oy) * pw +
                               static_cast<std::size_t>(left - ox);
    blendRow({dst, w}, {src, w}, params);
    // Only a negative alpha copies a source pixel whose transparency byte is not 0; every
    // other outcome keeps the destination's, which the layer copy already cleared.
    if (params.a < 0) {
      for (std::size_t x = 0; x < w; ++x) dst[x] &= kColourBytes;
    }
  }
}

}  // namespace

std::uint32_t BackgroundFill(std::uint32_t backColor) {
  if (backColor == kDefaultColorValue) return rt::kButtonFaceColor;
  return sprite::ColorToPixel(backColor) & kColourBytes;
}

BackgroundLayer BuildBackground(int width, int height, std::uint32_t backColor,
                                std::span<const std::uint8_t> pic, std::int32_t picDrawMode) {
  BackgroundLayer layer;
  if (!rt::PictureSizeAllowed(width, height)) return layer;
  const std::uint32_t fill = BackgroundFill(backColor);
  layer.width = width;
  layer.height = height;
  std::optional<rt::Bitmap> picture;
  if (!pic.empty()) picture = rt::DecodePicture(pic);
  const bool usable =
      picture && !picture->empty() &&
      picture->pixels.size() >= static_cast<std::size_t>(picture->width) * picture->height;
  const std::int32_t mode = std::clamp<std::int32_t>(picDrawMode, kPicTopLeft, kPicTiled);
  if (usable && mode == kPicStretched) {
    layer.pixels = StretchSmooth(*picture, width, height, fill);
    if (!layer.pixels.empty()) return layer;
  }
  if (usable && mode == kPicTiled) {
    layer.pixels.resize(static_cast<std::size_t>(width) * height);
    Tile(layer, *picture, fill);
    return layer;
  }
  layer.pixels.assign(static_cast<std::size_t>(width) * height, fill);
  if (usable && mode == kPicTopLeft) PlaceAt(layer, *picture, 0, 0, fill);
  // Integer division truncates toward zero, as the placement rule asks.
  if (usable && mode == kPicCentred)
    PlaceAt(layer, *picture, (width - picture->width) / 2, (height - picture->height) / 2, fill);
  return layer;
}

void ComposeArea(const ComposeTarget& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects) {
  if (area.empty() || target.pixels == nullptr || target.stride < area.width()) return;
  const bool layerUsable =
      !layer.empty() && layer.pixels.size() >= static_cast<std::size_t>(layer.width) *
                                                   static_cast<std::size_t>(layer.height);
  const sprite::RowKernel blendRow = sprite::BestRowKernel();
  // Band by band, so that the rows the layer copy just wrote are still in the cache while
  // every object over them is blended.
  const int bandRows = std::max(1, kBandPixels / area.width());
  for (int bandTop = area.top; bandTop < area.bottom; bandTop += bandRows) {
    const rt::Rect band{area.left, bandTop, area.right, std::min(area.bottom, bandTop + bandRows)};
    for (int y = band.top; y < band.bottom; ++y) {
      CopyLayerRow(target.pixels + static_cast<std::ptrdiff_t>(y - area.top) * target.stride,
                   area.left, area.right, y, layer, layerUsable);
    }
    for (const std::unique_ptr<SpriteObject>& object : objects) {
      if (object) BlendObject(target, area, band, *object, blendRow);
    }
  }
}

void CartoonBox::RebuildBackground() {
  const rt::Size s = clientSize();
  try {
    background_ = BuildBackground(s.width, s.height, properties_.BackColor, properties_.pic,
                                  properties_.PicDrawMode);
  } catch (const std::bad_alloc&) {
    background_ = {};  // no memory for the layer: composition shows black, as for a huge one
  }
}

void CartoonBox::EnsureBackground() {
  const rt::Size s = clientSize();
  if (background_.empty() || background_.width != s.width || background_.height != s.height)
    RebuildBackground();
}

}  // namespace animbox
