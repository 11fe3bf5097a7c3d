// Region: a set of pixels kept as disjoint rectangles; a window's areas still to paint.
//
// The pixels are held as horizontal bands, top to bottom, each a run of rows with the same
// spans of columns, left to right (the form a window system's clip regions take). Adding a
// rectangle keeps the union exact: bands are split where its top and bottom fall, its columns
// join the spans of every band it crosses, spans that touch join, and neighbouring bands that
// end up with the same spans join. So many small moving things stay many small areas, and
// nothing is painted twice.
//
// The number of rectangles is bounded: when an addition leaves more than `maxRects`, the
// region grows by the cheapest joins until it is back within the bound, one at a time, each
// the join that adds the fewest pixels per rectangle saved (two neighbouring spans of a band
// with the gap between them, or two neighbouring bands into one band over both, gap rows
// included). The union then holds every pixel added and a few more; it never falls back to
// one bounding box unless that is the cheapest way.
//
// Additions are kept as they come and folded in when the region is next read (`rects`, `area`,
// `Covers`), so a beat's many additions cost a push each. Up to `kExactBatch` of them are folded
// one by one as above. A larger batch (thousands of moving things) is folded at once: each
// rectangle marks the cells it touches in a grid of at most `kBatchCells` x `kBatchCells`
// cells over the batch's bounding box, the marked cells become the bands, and the joins bring
// them within the bound; so it costs a pass over the batch, whatever its size, and holds every
// pixel added, and the cells' rounding besides. At most `kMaxPending` additions are held before
// they are folded, so the memory held stays bounded when nothing reads the region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/base/geometry.h"

namespace rt {

class Region {
 public:
  // Past about 16 the game's sixty moving birds paint hardly fewer pixels, while every
  // rectangle costs a pass over the objects and a transfer of its own.
  static constexpr std::size_t kDefaultMaxRects = 16;
  // Additions folded one by one; a larger batch goes through the grid.
  static constexpr std::size_t kExactBatch = 256;
  // The grid's cells along each side, at most.
  static constexpr std::int32_t kBatchCells = 32;
  // Additions held before they are folded in.
  static constexpr std::size_t kMaxPending = 8192;

  // An empty region holding at most `maxRects` rectangles (at least 1).
  explicit Region(std::size_t maxRects = kDefaultMaxRects);

  // Adds the pixels of `area`; an empty rectangle adds nothing.
  void Add(const Rect& area);
  // Empties the region.
  void Clear();
  bool empty() const { return bands_.empty() && pending_.empty(); }
  // Whether every pixel of `area` is held already (an empty area: yes).
  bool Covers(const Rect& area) const;

  // The disjoint rectangles, top band first, left to right in each band.
  const std::vector<Rect>& rects() const;
  // The number of pixels held.
  std::int64_t area() const;
  std::size_t maxRects() const { return maxRects_; }

 private:
  struct Span {
    std::int32_t left, right;
    bool operator==(const Span&) const = default;
  };
  struct Band {
    std::int32_t top, bottom;
    std::vector<Span> spans;  // sorted, neither overlapping nor touching
  };

  // Adds one span to a band's sorted spans, joining those it overlaps or touches.
  static void AddSpan(std::vector<Span>& spans, Span s);
  // Whether the bands hold every pixel of `area`, leaving the held additions aside.
  bool CoversNow(const Rect& area) const;
  // Folds the held additions into the bands.
  void Settle() const;
  // Adds one rectangle to the bands, exactly, then joins within the bound.
  void AddNow(const Rect& area);
  // Adds the held additions and the bands' own pixels through the grid.
  void AddBatch();
  std::size_t Count() const;
  // Joins the cheapest pair until the count is within the bound.
  void Coalesce();
  // Joins every band with the one after it when they touch and have the same spans.
  void JoinEqualBands();

  std::size_t maxRects_;
  // Both folded in on a read, hence mutable: the pixels held do not change by it.
  mutable std::vector<Band> bands_;  // top to bottom, disjoint
  mutable std::vector<Rect> pending_;  // additions not yet in the bands, none empty
  // The same pixels as rectangles, made when asked for after a change.
  mutable std::vector<Rect> rects_;
  mutable bool rectsMade_ = true;
};

}  // namespace rt
