// The background layer: the fill and the placement of the decoded picture.
#include "animbox/box_background.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <exception>
#include <future>
#include <new>
#include <optional>
#include <utility>

#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "runtime/base/limits.h"
#include "runtime/core/window.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/pixel.h"

namespace animbox {
namespace {

constexpr std::uint32_t kColourBytes = 0x00FFFFFFu;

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

}  // namespace

BackgroundLayer::BackgroundLayer(int width, int height, std::vector<std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  for (std::uint32_t& p : pixels) p &= kColourBytes;
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  // The pass ends at the first pixel of another colour: only a fill is read through.
  const std::uint32_t first = pixels_.front();
  if (std::all_of(pixels_.begin(), pixels_.end(), [first](std::uint32_t p) { return p == first; })) {
    uniform_ = first;
  }
}

std::uint32_t BackgroundFill(std::uint32_t backColor) {
  if (backColor == kDefaultColorValue) return rt::kButtonFaceColor;
  return sprite::ColorToPixel(backColor) & kColourBytes;
}

BackgroundLayer BuildBackground(int width, int height, std::uint32_t backColor,
                                std::span<const std::uint8_t> pic, std::int32_t picDrawMode) {
  if (!rt::PictureSizeAllowed(width, height)) return {};
  const std::uint32_t fill = BackgroundFill(backColor);
  std::optional<rt::Bitmap> decoded;
  if (!pic.empty()) decoded = rt::DecodePicture(pic);
  const rt::ConstArgbView picture = decoded ? decoded->view() : rt::ConstArgbView{};
  const bool usable = !picture.empty();
  const std::int32_t mode = std::clamp<std::int32_t>(picDrawMode, kPicTopLeft, kPicTiled);
  std::vector<std::uint32_t> pixels;
  if (usable && mode == kPicStretched) {
    pixels = StretchSmooth(picture, width, height, fill);
    if (!pixels.empty()) return {width, height, std::move(pixels)};
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (usable && mode == kPicTiled) {
    pixels.resize(count);
    Tile({pixels, width, height}, picture, fill);
    return {width, height, std::move(pixels)};
  }
  pixels.assign(count, fill);
  const rt::XrgbView to(pixels, width, height);
  if (usable && mode == kPicTopLeft) PlaceAt(to, picture, 0, 0, fill);
  // Integer division truncates toward zero, as the placement rule asks.
  if (usable && mode == kPicCentred)
    PlaceAt(to, picture, (width - picture.width()) / 2, (height - picture.height()) / 2, fill);
  return {width, height, std::move(pixels)};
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
  if (background_.empty() || background_.width() != s.width || background_.height() != s.height)
    RebuildBackground();
}

}  // namespace animbox
