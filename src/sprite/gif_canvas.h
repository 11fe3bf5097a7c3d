// The logical screen a GIF's images are painted onto, one after the other.
//
// The canvas starts as kEmptyPixel everywhere. Each image's indices become pixels through a
// PixelTable and replace the canvas pixels under them, except those whose colour is the
// image's transparent colour: exactly what BlendPixels at alpha 0 with that colour as the key
// gives, row by row, without building the image first. Images are cut to the canvas.
//
// Memory: the canvas is one buffer of the screen's size, kept from the first image to the
// last; a frame is a copy of it (Snapshot) taken just before the next image is painted, and
// the last frame takes the buffer itself (TakePixels), so a still picture costs no copy. The
// buffer is not even filled when the first image covers the whole screen: it is written
// straight from that image's indices, row by row in display order. Every snapshot goes to a
// fresh block whose place the allocator chooses; consecutive blocks of a screen of a multiple
// of 1024 pixels lie a few bytes apart modulo 4 KiB, where one long string copy from the
// canvas runs many times slower on some CPUs. Snapshots are therefore copied in pieces of
// kSnapshotPieceBytes, short enough for the C library's vector loop (which picks the
// direction that keeps its loads clear of its own stores) and never its string instruction.
// Both the canvas and every snapshot are mapped for writing as a whole before they are
// written (gif_frame_memory.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/geometry.h"
#include "sprite/pixel.h"

namespace sprite::gif {

// An image's 256 indices as pixels; entries that leave the canvas alone hold kKeyedOut.
struct PixelTable {
  // Never a decoded pixel (those are opaque), so it marks the transparent colour's entries.
  static constexpr std::uint32_t kKeyedOut = 0xFF000000u;
  std::array<std::uint32_t, 256> pixel{};
  bool anyKeyed = false;
};

// The table of a colour table (3 bytes per entry, red, green, blue; at most 256 entries, the
// rest black). With a transparent index inside the table, every entry whose colour bytes equal
// that entry's is keyed out, as the key comparison of BlendPixels does; an index beyond the
// table names no colour and keys nothing.
[[nodiscard]] PixelTable MakePixelTable(std::span<const std::uint8_t> rgbTable,
                                        std::optional<int> transparentIndex);

// Size of the pieces a snapshot is copied in (see the memory note above).
inline constexpr std::size_t kSnapshotPieceBytes = 2048;

// One image's decoded indices and where they go: indices holds the rows in file order (for
// an interlaced image every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from
// 1), width x height of them when none is missing; a last row cut short paints what it has.
struct ImageIndices {
  std::span<const std::uint8_t> indices;
  rt::Rect area;  // left, top, width, height on the screen; may reach beyond the canvas
  bool interlaced = false;
};

class GifCanvas {
 public:
  // A width x height canvas; both sides positive. Its buffer is made with the first image.
  GifCanvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // The canvas's pixels: empty before the first image and after TakePixels.
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  // A copy of the pixels, for a frame that is not the last.
  [[nodiscard]] std::vector<std::uint32_t> Snapshot() const;
  // Hands the buffer over, for the last frame; the canvas is left without pixels.
  [[nodiscard]] std::vector<std::uint32_t> TakePixels();

  // Paints an image through table, cut to the canvas.
  void Paint(const ImageIndices& image, const PixelTable& table);

  // Keeps a copy of the canvas under the rectangle, cut to the canvas, for RestoreSaved
  // (kEmptyPixel before the first image).
  void SaveArea(const rt::Rect& area);
  // Copies the saved area back where it came from and forgets it; nothing when none is saved.
  void RestoreSaved();

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  SpriteView view() { return {pixels_, width_, height_}; }
  std::size_t size() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }

  // Gives the empty canvas its buffer, mapped for writing (gif_frame_memory.h).
  void Reserve();
  // Makes the buffer from an image covering the whole canvas, without filling it first.
  void StartCovered(const ImageIndices& image, const PixelTable& table);
  // Paints one row of indices at (left, y) through table, cut to the canvas.
  void PaintRow(int left, int y, std::span<const std::uint8_t> indices, const PixelTable& table);

  // The area kept by SaveArea; its buffer is reused from image to image.
  struct Saved {
    bool held = false;
    rt::Rect area;  // cut to the canvas
    std::vector<std::uint32_t> pixels;
  };
  Saved saved_;
};

}  // namespace sprite::gif
