/*
 * Scans each frame row once, left to right, gathering the spans of all rows in one flat list that
 * a per-row index cuts up.
 */
#include "sprite/blend_spans.h"

#include <cstddef>

namespace sprite {

RowSpans::RowSpans(const ConstSpriteView& frame) {
  if (frame.empty()) return;
  rowFirst_.reserve(static_cast<std::size_t>(frame.height()) + 1);
  rowFirst_.push_back(0);
  for (std::int32_t y = 0; y < frame.height(); ++y) {
    const std::span<const std::uint32_t> row = frame.Row(y);
    const auto n = static_cast<std::int32_t>(row.size());
    const std::size_t rowStart = spans_.size();
    std::int32_t x = 0;
    while (x < n) {
      while (x < n && (row[static_cast<std::size_t>(x)] >> 24) == 0xFFu) ++x;
      if (x == n) break;
      const std::int32_t begin = x;
      while (x < n && (row[static_cast<std::size_t>(x)] >> 24) != 0xFFu) ++x;
      // The rowStart test keeps a span from merging into the previous row's. After [0, 10), a run
      // beginning at 41 (gap 31) extends it; one at 42 starts anew.
      if (spans_.size() > rowStart && begin - spans_.back().end < kMinSpanGap) {
        spans_.back().end = x;
      } else {
        spans_.push_back({begin, x});
      }
    }
    // Pushed even for a row without spans, whose two equal indices make Row(y) empty.
    rowFirst_.push_back(static_cast<std::uint32_t>(spans_.size()));
  }
  spans_.shrink_to_fit();
}

// Bridged transparent pixels count too.
std::int64_t RowSpans::CoveredPixels() const {
  std::int64_t n = 0;
  for (const ColumnSpan& s : spans_) n += s.end - s.begin;
  return n;
}

}  // namespace sprite
