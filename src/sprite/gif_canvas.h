// The logical screen a GIF's images are painted onto, one after the other.
//
// The canvas starts as kEmptyPixel everywhere. Each image's indices become pixels through a
// PixelTable and replace the canvas pixels under them, except those whose colour is the
// image's transparent colour: exactly what BlendPixels at alpha 0 with that colour as the key
// gives, row by row, without building the image first. Images are cut to the canvas.
#pragma once

#include <array>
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

class GifCanvas {
 public:
  // A width x height canvas of kEmptyPixel; both sides positive.
  GifCanvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // The canvas's pixels; only while the canvas holds them (see TakePixels).
  std::span<const std::uint32_t> pixels() const { return pixels_; }

  // Hands the canvas's pixels over (as a frame's buffer), leaving the canvas without them, so
  // that the last frame costs no copy. Give them back with ResumeFrom before painting again.
  [[nodiscard]] std::vector<std::uint32_t> TakePixels();
  // Makes the canvas a copy of pixels (the frame TakePixels gave) when it holds none.
  void ResumeFrom(std::span<const std::uint32_t> pixels);

  // Paints a row of indices at (left, y) through table, cut to the canvas.
  void PaintRow(int left, int y, std::span<const std::uint8_t> indices, const PixelTable& table);

  // Keeps a copy of the canvas under the rectangle, cut to the canvas, for RestoreSaved.
  void SaveArea(const rt::Rect& area);
  // Copies the saved area back where it came from and forgets it; nothing when none is saved.
  void RestoreSaved();

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
  SpriteView view() { return {pixels_, width_, height_}; }

  // The area kept by SaveArea; its buffer is reused from image to image.
  struct Saved {
    bool held = false;
    rt::Rect area;  // cut to the canvas
    std::vector<std::uint32_t> pixels;
  };
  Saved saved_;
};

}  // namespace sprite::gif
