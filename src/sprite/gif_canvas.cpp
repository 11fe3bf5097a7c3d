/*
 * Turns palette indices into 32-bit pixels through a 256-entry table and lays them on one
 * screen-sized buffer. Whether pixels_ is empty steers the flow: Paint then makes the buffer,
 * filled straight from an image of exactly the canvas's area or with kEmptyPixel, and later images
 * are written over it row by row. For disposal, SaveArea must run before the Paint that covers the
 * area, and RestoreSaved after the Snapshot that still has to show the image. One area is held at
 * a time, so a second SaveArea replaces the first.
 */
#include "sprite/gif_canvas.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "sprite/blend.h"
#include "sprite/gif_frame_memory.h"

namespace sprite::gif {
namespace {

// Indices read as the pixels of a table, for building a row in place.
class TableIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::uint32_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const std::uint32_t*;
  using reference = std::uint32_t;

  TableIterator() = default;
  TableIterator(const std::uint8_t* at, const std::uint32_t* lut) : at_(at), lut_(lut) {}
  std::uint32_t operator*() const { return lut_[*at_]; }
  TableIterator& operator++() {
    ++at_;
    return *this;
  }
  TableIterator operator++(int) {
    TableIterator before = *this;
    ++at_;
    return before;
  }
  // Only the position counts, so both ends of a range must be made with the same table.
  bool operator==(const TableIterator& o) const { return at_ == o.at_; }

 private:
  const std::uint8_t* at_ = nullptr;
  const std::uint32_t* lut_ = nullptr;
};

// dst[0, n) = lut[src[0, n)], four indices read with one load and their pixels written with
// one store: faster than the lookup loop as the compiler vectorises it by itself.
void MapIndices(const std::uint8_t* src, std::size_t n, const std::uint32_t* lut,
                std::uint32_t* dst) {
  std::size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    std::uint32_t four;
    std::memcpy(&four, src + x, 4);
    // The shifts below expect src[x] in the lowest byte: indices 1, 2, 3, 4 must read as
    // 0x04030201, which a big-endian load gives only after the swap.
    if constexpr (std::endian::native == std::endian::big) four = __builtin_bswap32(four);
    const std::uint32_t p[4] = {lut[four & 0xFF], lut[(four >> 8) & 0xFF],
                                lut[(four >> 16) & 0xFF], lut[four >> 24]};
    std::memcpy(dst + x, p, sizeof p);
  }
  // The last n % 4 indices: for n = 10 the loop above takes 0 to 7 and this one 8 and 9.
  for (; x < n; ++x) dst[x] = lut[src[x]];
}

// The rows of an image in the order they are stored: one pass top to bottom, or the four
// passes of an interlaced image.
struct Pass {
  int start, step;
};
// The order matters: StoredRow adds up the passes before the one it wants, and Paint reads the
// indices pass after pass.
constexpr std::array<Pass, 4> kInterlaced{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
constexpr std::array<Pass, 1> kStraight{{{0, 1}}};
std::span<const Pass> PassesOf(bool interlaced) {
  return interlaced ? std::span<const Pass>(kInterlaced) : std::span<const Pass>(kStraight);
}

// Where display row y of an image height rows high is stored.
std::size_t StoredRow(int y, int height, bool interlaced) {
  // Counts the rows of the earlier passes, then the place within y's own pass. Row 6 of an
  // interlaced image 10 high: pass one stores 2 rows, pass two 1, and 6 is the second row of pass
  // three, so the result is 3 + 1 = 4.
  std::size_t before = 0;
  for (const Pass& pass : PassesOf(interlaced)) {
    if (y >= pass.start && (y - pass.start) % pass.step == 0) {
      return before + static_cast<std::size_t>((y - pass.start) / pass.step);
    }
    if (height > pass.start) {
      before += static_cast<std::size_t>((height - pass.start + pass.step - 1) / pass.step);
    }
  }
  return before;  // not reached: the passes take every row
}

}  // namespace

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
    // Copied out first, because the loop overwrites this very entry. The loop runs over all 256
    // entries, so a black key also keys out those beyond the colour table, which are still 0.
    const std::uint32_t key = table.pixel[static_cast<std::size_t>(*transparentIndex)];
    for (std::uint32_t& p : table.pixel) {
      if (p == key) p = PixelTable::kKeyedOut;
    }
    table.anyKeyed = true;
  }
  return table;
}

GifCanvas::GifCanvas(int width, int height) : width_(width), height_(height) {}

std::vector<std::uint32_t> GifCanvas::Snapshot() const {
  constexpr std::size_t kPiece = kSnapshotPieceBytes / sizeof(std::uint32_t);
  std::vector<std::uint32_t> copy;
  copy.reserve(pixels_.size());
  // Must follow reserve, which fixes the block; the inserts below stay within that capacity and
  // never move it.
  MapForWriting(copy.data(), pixels_.size() * sizeof(std::uint32_t));
  for (std::size_t at = 0; at < pixels_.size(); at += kPiece) {
    const auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(at);
    copy.insert(copy.end(), from,
                from + static_cast<std::ptrdiff_t>(std::min(kPiece, pixels_.size() - at)));
  }
  return copy;
}

std::vector<std::uint32_t> GifCanvas::TakePixels() {
  std::vector<std::uint32_t> taken = std::move(pixels_);
  pixels_.clear();
  return taken;
}

void GifCanvas::Paint(const ImageIndices& image, const PixelTable& table) {
  if (pixels_.empty()) {
    // A larger image that also covers the canvas takes the general path, since its rows are not
    // width_ indices long.
    if (image.area == rt::Rect{0, 0, width_, height_}) {
      StartCovered(image, table);
      return;
    }
    Reserve();
    pixels_.assign(size(), kEmptyPixel);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(image.area.width());
  const std::span<const std::uint8_t> indices = image.indices;
  std::size_t at = 0;
  for (const Pass& pass : PassesOf(image.interlaced)) {
    for (int y = pass.start; y < image.area.height(); y += pass.step) {
      // Out of indices: the remaining rows keep what the canvas had, which in an interlaced image
      // are rows scattered between the painted ones.
      if (at >= indices.size()) return;
      const std::size_t n = std::min(rowBytes, indices.size() - at);
      PaintRow(image.area.left, image.area.top + y, indices.subspan(at, n), table);
      // Advances by the uncut row even when PaintRow clips or skips it, so the next row starts at
      // its own indices.
      at += n;
    }
  }
}

void GifCanvas::Reserve() {
  pixels_.reserve(size());
  MapForWriting(pixels_.data(), size() * sizeof(std::uint32_t));
}

void GifCanvas::StartCovered(const ImageIndices& image, const PixelTable& table) {
  // On an empty canvas a keyed entry shows the empty pixel under it.
  std::array<std::uint32_t, 256> lut = table.pixel;
  if (table.anyKeyed) std::replace(lut.begin(), lut.end(), PixelTable::kKeyedOut, kEmptyPixel);
  const std::size_t w = static_cast<std::size_t>(width_);
  const std::span<const std::uint8_t> indices = image.indices;
  Reserve();
  // The vector grows only at its end, so rows are made in display order and StoredRow finds each
  // one's indices.
  for (int y = 0; y < height_; ++y) {
    const std::size_t from = StoredRow(y, height_, image.interlaced) * w;
    // With w = 100 and 250 indices stored top to bottom, row 2 gets 50 pixels and 50 empty ones,
    // and row 3 is all empty.
    const std::size_t n = from < indices.size() ? std::min(w, indices.size() - from) : 0;
    // Without indices for the row, the pointer stays at the start instead of being formed past the
    // end of the data.
    const std::uint8_t* row = indices.data() + (n > 0 ? from : 0);
    pixels_.insert(pixels_.end(), TableIterator(row, lut.data()),
                   TableIterator(row + n, lut.data()));
    pixels_.insert(pixels_.end(), w - n, kEmptyPixel);
  }
}

void GifCanvas::PaintRow(int left, int y, std::span<const std::uint8_t> indices,
                         const PixelTable& table) {
  // Also keeps width_ - left positive, so the cast below cannot wrap.
  if (y < 0 || y >= height_ || left < 0 || left >= width_) return;
  const std::size_t n = std::min(indices.size(), static_cast<std::size_t>(width_ - left));
  std::uint32_t* dst = pixels_.data() + static_cast<std::size_t>(y) * width_ + left;
  const std::uint8_t* src = indices.data();
  const std::uint32_t* lut = table.pixel.data();
  if (!table.anyKeyed) {
    MapIndices(src, n, lut, dst);
    return;
  }
  for (std::size_t x = 0; x < n; ++x) {
    const std::uint32_t p = lut[src[x]];
    // A keyed-out index writes the old canvas pixel back, which leaves it unchanged.
    dst[x] = p == PixelTable::kKeyedOut ? dst[x] : p;
  }
}

void GifCanvas::SaveArea(const rt::Rect& area) {
  saved_.held = true;
  saved_.area = area.Intersect({0, 0, width_, height_});
  const rt::Rect& a = saved_.area;
  const std::size_t n = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height());
  if (pixels_.empty()) {
    // There is no buffer to copy from yet, so the saved area is what the first image will find
    // under it.
    saved_.pixels.assign(n, kEmptyPixel);
    return;
  }
  saved_.pixels.resize(n);
  CopyPixels({saved_.pixels, a.width(), a.height()}, {0, 0}, view(), a);
}

// Writes into the canvas buffer, so after a SaveArea on an empty canvas a Paint must come first.
void GifCanvas::RestoreSaved() {
  if (!saved_.held) return;
  const rt::Rect& a = saved_.area;
  const ConstSpriteView from(saved_.pixels, a.width(), a.height());
  CopyPixels(view(), {a.left, a.top}, from, from.bounds());
  // Only the flag is dropped; the vector keeps its capacity for the next SaveArea.
  saved_.held = false;
}

}  // namespace sprite::gif
