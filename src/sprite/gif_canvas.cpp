#include "sprite/gif_canvas.h"

#include <algorithm>
#include <cstddef>

#include "sprite/blend.h"

namespace sprite::gif {

PixelTable MakePixelTable(std::span<const std::uint8_t> rgbTable,
                          std::optional<int> transparentIndex) {
  PixelTable table;
  const std::size_t entries = std::min<std::size_t>(rgbTable.size() / 3, 256);
  for (std::size_t i = 0; i < entries; ++i) {
    table.pixel[i] = (std::uint32_t{rgbTable[3 * i]} << 16) |
                     (std::uint32_t{rgbTable[3 * i + 1]} << 8) | rgbTable[3 * i + 2];
  }
  if (transparentIndex && *transparentIndex >= 0 &&
      static_cast<std::size_t>(*transparentIndex) < entries) {
    const std::uint32_t key = table.pixel[static_cast<std::size_t>(*transparentIndex)];
    for (std::uint32_t& p : table.pixel) {
      if (p == key) p = PixelTable::kKeyedOut;
    }
    table.anyKeyed = true;
  }
  return table;
}

GifCanvas::GifCanvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kEmptyPixel) {}

std::vector<std::uint32_t> GifCanvas::TakePixels() {
  std::vector<std::uint32_t> taken = std::move(pixels_);
  pixels_.clear();
  return taken;
}

void GifCanvas::ResumeFrom(std::span<const std::uint32_t> pixels) {
  if (pixels_.empty()) pixels_.assign(pixels.begin(), pixels.end());
}

void GifCanvas::PaintRow(int left, int y, std::span<const std::uint8_t> indices,
                         const PixelTable& table) {
  if (y < 0 || y >= height_ || left < 0 || left >= width_) return;
  const std::size_t n = std::min(indices.size(), static_cast<std::size_t>(width_ - left));
  std::uint32_t* dst = pixels_.data() + static_cast<std::size_t>(y) * width_ + left;
  const std::uint8_t* src = indices.data();
  const std::uint32_t* lut = table.pixel.data();
  if (!table.anyKeyed) {
    for (std::size_t x = 0; x < n; ++x) dst[x] = lut[src[x]];
    return;
  }
  for (std::size_t x = 0; x < n; ++x) {
    const std::uint32_t p = lut[src[x]];
    dst[x] = p == PixelTable::kKeyedOut ? dst[x] : p;
  }
}

void GifCanvas::SaveArea(const rt::Rect& area) {
  saved_.held = true;
  saved_.area = area.Intersect({0, 0, width_, height_});
  const rt::Rect& a = saved_.area;
  saved_.pixels.resize(static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()));
  CopyPixels({saved_.pixels, a.width(), a.height()}, {0, 0}, view(), a);
}

void GifCanvas::RestoreSaved() {
  if (!saved_.held) return;
  const rt::Rect& a = saved_.area;
  const ConstSpriteView from(saved_.pixels, a.width(), a.height());
  CopyPixels(view(), {a.left, a.top}, from, from.bounds());
  saved_.held = false;
}

}  // namespace sprite::gif
