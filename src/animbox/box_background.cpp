// The background layer (fill, placement of the decoded picture) and the composition of a
// repaint from the layer and the box's objects.
#include "animbox/box_background.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <future>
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
void PlaceAt(const rt::XrgbView& layer, const rt::ConstArgbView& picture, int x0, int y0,
             std::uint32_t fill) {
  // The picture's part that lands on the layer, in the picture's own pixels; 64-bit because
  // the corner may lie far outside.
  const auto cut = [](std::int64_t v, std::int32_t hi) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, hi));
  };
  const rt::Rect part{cut(-std::int64_t{x0}, picture.width()),
                      cut(-std::int64_t{y0}, picture.height()),
                      cut(std::int64_t{layer.width()} - x0, picture.width()),
                      cut(std::int64_t{layer.height()} - y0, picture.height())};
  const rt::ConstArgbView from = picture.Sub(part);
  const rt::XrgbView to = layer.Sub(rt::Rect::FromSize(std::max(0, x0), std::max(0, y0),
                                                       from.width(), from.height()));
  for (int y = 0; y < to.height(); ++y) {
    const std::span<const std::uint32_t> in = from.Row(y);
    const std::span<std::uint32_t> out = to.Row(y);
    for (std::size_t x = 0; x < in.size(); ++x) out[x] = OverFill(in[x], fill);
  }
}

// Mode 3: tiles from (0, 0); each picture row is drawn over the fill once and then repeated.
void Tile(const rt::XrgbView& layer, const rt::ConstArgbView& picture, std::uint32_t fill) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.width()));
  for (int y = 0; y < layer.height(); ++y) {
    const std::span<const std::uint32_t> in = picture.Row(y % picture.height());
    std::transform(in.begin(), in.end(), row.begin(),
                   [fill](std::uint32_t p) { return OverFill(p, fill); });
    const std::span<std::uint32_t> out = layer.Row(y);
    for (std::size_t x = 0; x < out.size(); x += row.size()) {
      const std::size_t n = std::min(row.size(), out.size() - x);
      std::memcpy(out.data() + x, row.data(), n * sizeof(std::uint32_t));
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

// The layer row under [left, right) of the area, black where the layer does not reach (or
// is empty), with the transparency bytes cleared on the way.
void CopyLayerRow(std::span<std::uint32_t> dst, int left, int right, int y,
                  const rt::ConstXrgbView& layer) {
  int from = left;
  int to = left;
  if (y >= 0 && y < layer.height()) {
    from = std::max(left, 0);
    to = std::min(right, layer.width());
    if (to <= from) from = to = left;  // the row misses the layer: all black
  }
  std::fill(dst.begin(), dst.begin() + (from - left), 0u);
  if (to > from) {
    CopyColourBytes(dst.data() + (from - left), layer.Row(y).data() + from,
                    static_cast<std::size_t>(to - from));
  }
  std::fill(dst.begin() + (to - left), dst.end(), 0u);
}

// The part of one object's frame that falls into `band` (a part of the area, which starts at
// the target's first pixel) blended there; clipped once here, the row kernel trusts it.
void BlendObject(const sprite::SpriteView& target, const rt::Rect& area, const rt::Rect& band,
                 const SpriteObject& object, sprite::RowKernel blendRow) {
  if (!object.visible || !object.look.display) return;
  const sprite::SpritePicture& picture = *object.look.display;
  // 64-bit, so positions near the ends of the i32 range cannot overflow.
  const std::int64_t ox = object.PixelLeft();
  const std::int64_t oy = object.PixelTop();
  const std::int64_t left = std::max<std::int64_t>(ox, band.left);
  const std::int64_t right = std::min<std::int64_t>(ox + picture.width(), band.right);
  const std::int64_t top = std::max<std::int64_t>(oy, band.top);
  const std::int64_t bottom = std::min<std::int64_t>(oy + picture.height(), band.bottom);
  if (left >= right || top >= bottom) return;
  const std::int32_t frameIndex = object.animation.frameIndex;
  const sprite::ConstSpriteView frame = picture.view(frameIndex);
  if (frame.empty()) return;  // no such frame, or one short of pixels

  const sprite::BlendParams params =
      sprite::MakeBlendParams(object.look.alpha, picture.frame(frameIndex).colorKey);
  if (sprite::DrawsNothing(params)) return;
  // Both rectangles lie inside their views now, so they fit in 32 bits.
  const auto w = static_cast<std::int32_t>(right - left);
  const auto h = static_cast<std::int32_t>(bottom - top);
  const sprite::ConstSpriteView from = frame.Sub(rt::Rect::FromSize(
      static_cast<std::int32_t>(left - ox), static_cast<std::int32_t>(top - oy), w, h));
  const sprite::SpriteView onto =
      target.Sub(rt::Rect::FromSize(static_cast<std::int32_t>(left - area.left),
                                    static_cast<std::int32_t>(top - area.top), w, h));
  for (std::int32_t y = 0; y < h; ++y) {
    const std::span<std::uint32_t> row = onto.Row(y);
    blendRow(row, from.Row(y), params);
    // Only a negative alpha copies a source pixel whose transparency byte is not 0; every
    // other outcome keeps the destination's, which the layer copy already cleared.
    if (params.a < 0) {
      for (std::uint32_t& p : row) p &= kColourBytes;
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
  std::optional<rt::Bitmap> decoded;
  if (!pic.empty()) decoded = rt::DecodePicture(pic);
  const rt::ConstArgbView picture = decoded ? decoded->view() : rt::ConstArgbView{};
  const bool usable = !picture.empty();
  const std::int32_t mode = std::clamp<std::int32_t>(picDrawMode, kPicTopLeft, kPicTiled);
  if (usable && mode == kPicStretched) {
    layer.pixels = StretchSmooth(picture, width, height, fill);
    if (!layer.pixels.empty()) return layer;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (usable && mode == kPicTiled) {
    layer.pixels.resize(count);
    Tile({layer.pixels, width, height}, picture, fill);
    return layer;
  }
  layer.pixels.assign(count, fill);
  const rt::XrgbView to(layer.pixels, width, height);
  if (usable && mode == kPicTopLeft) PlaceAt(to, picture, 0, 0, fill);
  // Integer division truncates toward zero, as the placement rule asks.
  if (usable && mode == kPicCentred)
    PlaceAt(to, picture, (width - picture.width()) / 2, (height - picture.height()) / 2, fill);
  return layer;
}

void ComposeArea(const rt::XrgbView& target, const rt::Rect& area, const BackgroundLayer& layer,
                 std::span<const std::unique_ptr<SpriteObject>> objects) {
  if (area.empty() || target.width() < area.width() || target.height() < area.height()) return;
  const rt::ConstXrgbView under = layer.view();
  // Objects are blended onto the framebuffer's pixels as onto sprite pixels of transparency
  // byte 0, which the layer copy gives every one of them.
  const sprite::SpriteView onto =
      rt::ReadAs<sprite::TransparencyByte>(target.Sub(rt::Rect::FromSize(0, 0, area.width(),
                                                                         area.height())));
  const sprite::RowKernel blendRow = sprite::BestRowKernel();
  // Band by band, so that the rows the layer copy just wrote are still in the cache while
  // every object over them is blended.
  const int bandRows = std::max(1, kBandPixels / area.width());
  for (int bandTop = area.top; bandTop < area.bottom; bandTop += bandRows) {
    const rt::Rect band{area.left, bandTop, area.right, std::min(area.bottom, bandTop + bandRows)};
    for (int y = band.top; y < band.bottom; ++y) {
      CopyLayerRow(target.Row(y - area.top), area.left, area.right, y, under);
    }
    for (const std::unique_ptr<SpriteObject>& object : objects) {
      if (object) BlendObject(onto, area, band, *object, blendRow);
    }
  }
}

void CartoonBox::StartFirstBackground() {
  if (properties_.pic.empty()) {  // the fill alone: nothing worth a thread
    EnsureBackground();
    return;
  }
  const rt::Size s = clientSize();
  try {
    // The builder gets copies: a property write may change the box's own settings meanwhile
    // (it waits for the build first, but only after the new value is in place).
    firstBackground_ = std::async(
        std::launch::async, [s, color = properties_.BackColor, pic = properties_.pic,
                             mode = properties_.PicDrawMode] {
          return BuildBackground(s.width, s.height, color, pic, mode);
        });
  } catch (const std::exception&) {
    // No thread, or no memory for the copies: built here and now instead.
    firstBackground_ = {};
    EnsureBackground();
  }
}

void CartoonBox::FinishFirstBackground() const {
  if (!firstBackground_.valid()) return;
  try {
    background_ = firstBackground_.get();
  } catch (const std::bad_alloc&) {
    background_ = {};  // as RebuildBackground
  }
}

void CartoonBox::RebuildBackground() {
  FinishFirstBackground();  // its result is replaced, but its thread must be done
  const rt::Size s = clientSize();
  try {
    background_ = BuildBackground(s.width, s.height, properties_.BackColor, properties_.pic,
                                  properties_.PicDrawMode);
  } catch (const std::bad_alloc&) {
    background_ = {};  // no memory for the layer: composition shows black, as for a huge one
  }
}

void CartoonBox::EnsureBackground() {
  FinishFirstBackground();
  const rt::Size s = clientSize();
  if (background_.empty() || background_.width != s.width || background_.height != s.height)
    RebuildBackground();
}

}  // namespace animbox
