// RowSpans: where the rows of one frame have pixels that a blend can draw, so that drawing the
// frame never loads its fully transparent runs.
//
// For every row, a list of column spans [begin, end), left to right, disjoint and with gaps
// between them: every pixel of the row whose transparency byte is below 255 lies in a span.
// A span may also hold fully transparent pixels: a gap shorter than kMinSpanGap pixels is
// bridged, because a row kernel steps over a short transparent run (32 pixels at a time with
// AVX2) faster than it starts on another span. A wholly transparent row has no span.
//
// Why that is exact: under the blend rule (blend.h) a pixel of T 255 at the object's alpha a
// >= 0 has o = 255 + a >= 255 and leaves the destination unchanged, so blending the spans alone
// gives the very result of blending the whole row; a pixel inside a span goes through the
// kernel as it always did. For a < 0 a T 255 pixel is drawn (mixed or copied), so such a blend
// must take whole rows; CoversEveryDrawnPixel says which case holds. The colour key plays no
// part in the spans: key pixels inside a span are left to the kernel.
//
// Size: 4 bytes a row, and 8 bytes a span, of which a row holds at most one for every
// kMinSpanGap + 1 pixels (the game's 192 x 157 bird frames need about 2 KiB each, against
// 118 KiB of pixels).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sprite/blend_rows.h"
#include "sprite/pixel.h"

namespace sprite {

struct ColumnSpan {
  std::int32_t begin = 0;
  std::int32_t end = 0;  // excluded

  bool operator==(const ColumnSpan&) const = default;
};

// Transparent gaps shorter than this are bridged (see the top of this header).
inline constexpr std::int32_t kMinSpanGap = 32;

class RowSpans {
 public:
  RowSpans() = default;
  // The spans of every row of `frame`; none for an empty view. Throws std::bad_alloc when
  // memory for them cannot be had.
  explicit RowSpans(const ConstSpriteView& frame);

  std::int32_t height() const { return static_cast<std::int32_t>(rowFirst_.empty() ? 0 : rowFirst_.size() - 1); }
  // The spans of row y (0 <= y < height()), left to right.
  std::span<const ColumnSpan> Row(std::int32_t y) const {
    const auto* first = spans_.data();
    return {first + rowFirst_[static_cast<std::size_t>(y)],
            first + rowFirst_[static_cast<std::size_t>(y) + 1]};
  }
  // Pixels inside spans over all rows.
  std::int64_t CoveredPixels() const;

 private:
  std::vector<std::uint32_t> rowFirst_;  // height + 1 indices into spans_
  std::vector<ColumnSpan> spans_;
};

// Whether blending only the spans draws every pixel that the whole rows would: true for every
// blend whose alpha term is not negative.
constexpr bool CoversEveryDrawnPixel(const BlendParams& p) { return p.a >= 0; }

}  // namespace sprite
