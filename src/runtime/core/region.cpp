#include "runtime/core/region.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rt {
namespace {

template <class Span>
std::int64_t Width(const std::vector<Span>& spans) {
  std::int64_t w = 0;
  for (const Span& s : spans) w += s.right - s.left;
  return w;
}

// The union of two sorted span lists without making it: how many spans, their width, and
// the hull's width.
struct JoinedMeasure {
  std::int64_t count = 0, width = 0, hull = 0;
};
template <class Span>
JoinedMeasure MeasureJoin(const std::vector<Span>& a, const std::vector<Span>& b) {
  JoinedMeasure m;
  std::size_t i = 0, j = 0;
  bool open = false;
  Span run{0, 0};
  std::int32_t first = 0;
  while (i < a.size() || j < b.size()) {
    const Span next = (j == b.size() || (i < a.size() && a[i].left <= b[j].left)) ? a[i++] : b[j++];
    if (open && next.left <= run.right) {
      run.right = std::max(run.right, next.right);
      continue;
    }
    if (open) {
      m.width += run.right - run.left;
    } else {
      first = next.left;
    }
    open = true;
    run = next;
    ++m.count;
  }
  if (open) {
    m.width += run.right - run.left;
    m.hull = run.right - first;
  }
  return m;
}

}  // namespace

Region::Region(std::size_t maxRects) : maxRects_(std::max<std::size_t>(maxRects, 1)) {}

void Region::Clear() {
  bands_.clear();
  pending_.clear();
  rects_.clear();
  rectsMade_ = true;
}

const std::vector<Rect>& Region::rects() const {
  Settle();
  if (!rectsMade_) {
    rects_.clear();
    for (const Band& b : bands_) {
      for (const Span& s : b.spans) rects_.push_back({s.left, b.top, s.right, b.bottom});
    }
    rectsMade_ = true;
  }
  return rects_;
}

std::int64_t Region::area() const {
  Settle();
  std::int64_t a = 0;
  for (const Band& b : bands_) a += Width(b.spans) * (b.bottom - b.top);
  return a;
}

std::size_t Region::Count() const {
  std::size_t n = 0;
  for (const Band& b : bands_) n += b.spans.size();
  return n;
}

bool Region::Covers(const Rect& area) const {
  Settle();
  return CoversNow(area);
}

bool Region::CoversNow(const Rect& area) const {
  if (area.empty()) return true;
  auto it = std::partition_point(bands_.begin(), bands_.end(),
                                 [&](const Band& b) { return b.bottom <= area.top; });
  std::int32_t y = area.top;  // the first row of the area not yet found covered
  for (; it != bands_.end() && it->top <= y && y < area.bottom; ++it) {
    const auto s = std::partition_point(it->spans.begin(), it->spans.end(),
                                        [&](const Span& t) { return t.right <= area.left; });
    if (s == it->spans.end() || s->left > area.left || s->right < area.right) return false;
    y = it->bottom;
  }
  return y >= area.bottom;
}

void Region::Add(const Rect& area) {
  if (area.empty()) return;
  pending_.push_back(area);
  rectsMade_ = false;
  if (pending_.size() >= kMaxPending) Settle();
}

void Region::Settle() const {
  if (pending_.empty()) return;
  // Folding changes how the same pixels are held, never which: the reads stay const.
  Region& self = const_cast<Region&>(*this);
  if (pending_.size() > kExactBatch) {
    self.AddBatch();
  } else {
    for (const Rect& r : pending_) self.AddNow(r);
  }
  pending_.clear();
  rectsMade_ = false;
}

void Region::AddBatch() {
  for (const Band& b : bands_) {
    for (const Span& s : b.spans) pending_.push_back({s.left, b.top, s.right, b.bottom});
  }
  bands_.clear();
  Rect hull = pending_.front();
  for (const Rect& r : pending_) hull = hull.Union(r);
  // Cells whose sides are powers of two, as small as the bound on cells allows, so
  // a pixel's cell is a shift away.
  const auto cellShift = [](std::int64_t length) {
    int shift = 0;
    while ((std::int64_t{kBatchCells} << shift) < length) ++shift;
    return shift;
  };
  const int cx = cellShift(static_cast<std::int64_t>(hull.right) - hull.left);
  const int cy = cellShift(static_cast<std::int64_t>(hull.bottom) - hull.top);
  const std::int64_t cw = std::int64_t{1} << cx, ch = std::int64_t{1} << cy;
  const auto column = [&](std::int32_t x) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(x) - hull.left) >> cx);
  };
  const auto row = [&](std::int32_t y) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(y) - hull.top) >> cy);
  };
  std::array<std::uint32_t, kBatchCells> marked{};  // a bit per column, a word per row
  for (const Rect& r : pending_) {
    const std::int32_t c0 = column(r.left), c1 = column(r.right - 1);
    const std::uint32_t bits =
        static_cast<std::uint32_t>((std::uint64_t{2} << c1) - (std::uint64_t{1} << c0));
    for (std::int32_t k = row(r.top), last = row(r.bottom - 1); k <= last; ++k) {
      marked[static_cast<std::size_t>(k)] |= bits;
    }
  }
  // The left edge of a column of cells, cut to the hull.
  const auto edge = [&](std::int32_t cells) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        hull.right, static_cast<std::int64_t>(hull.left) + static_cast<std::int64_t>(cells) * cw));
  };
  // Each row of cells a band of its marked runs, cut to the hull; equal neighbours join.
  for (std::int32_t k = 0; k < kBatchCells; ++k) {
    const std::uint32_t bits = marked[static_cast<std::size_t>(k)];
    if (bits == 0) continue;
    const auto top = static_cast<std::int32_t>(std::min<std::int64_t>(
        hull.bottom, static_cast<std::int64_t>(hull.top) + static_cast<std::int64_t>(k) * ch));
    const auto bottom = static_cast<std::int32_t>(
        std::min<std::int64_t>(hull.bottom, static_cast<std::int64_t>(top) + ch));
    Band band{top, bottom, {}};
    for (std::int32_t c = 0; c < kBatchCells;) {
      if ((bits >> c & 1u) == 0) {
        ++c;
        continue;
      }
      std::int32_t end = c;
      while (end < kBatchCells && (bits >> end & 1u) != 0) ++end;
      band.spans.push_back({edge(c), edge(end)});
      c = end;
    }
    bands_.push_back(std::move(band));
  }
  JoinEqualBands();
  if (Count() > maxRects_) Coalesce();
}

void Region::AddNow(const Rect& area) {
  // Many moving things soon make a region that holds most of what they invalidate next: an
  // area already held changes nothing and costs a look at the few bands it crosses.
  if (CoversNow(area)) return;
  const Span span{area.left, area.right};
  // The first band reaching below the area's top, split there when it starts above it.
  auto it = std::partition_point(bands_.begin(), bands_.end(),
                                 [&](const Band& b) { return b.bottom <= area.top; });
  if (it != bands_.end() && it->top < area.top) {
    Band above{it->top, area.top, it->spans};
    it->top = area.top;
    it = bands_.insert(it, std::move(above)) + 1;
  }
  std::int32_t y = area.top;  // the first row of the area not yet added
  while (y < area.bottom) {
    if (it == bands_.end() || it->top > y) {
      // Rows of the area no band holds: a band of their own, up to the next band.
      const std::int32_t bottom = it == bands_.end() ? area.bottom : std::min(it->top, area.bottom);
      it = bands_.insert(it, Band{y, bottom, {span}}) + 1;
      y = bottom;
      continue;
    }
    if (it->bottom > area.bottom) {
      Band below{area.bottom, it->bottom, it->spans};
      it->bottom = area.bottom;
      it = bands_.insert(it + 1, std::move(below)) - 1;
    }
    AddSpan(it->spans, span);
    y = it->bottom;
    ++it;
  }
  JoinEqualBands();
  if (Count() > maxRects_) Coalesce();
}

void Region::AddSpan(std::vector<Span>& spans, Span s) {
  // The spans it overlaps or touches: [first, last).
  auto first = std::partition_point(spans.begin(), spans.end(),
                                    [&](const Span& t) { return t.right < s.left; });
  auto last = std::partition_point(first, spans.end(), [&](const Span& t) { return t.left <= s.right; });
  if (first == last) {
    spans.insert(first, s);
    return;
  }
  first->left = std::min(first->left, s.left);
  first->right = std::max((last - 1)->right, s.right);
  spans.erase(first + 1, last);
}

void Region::Coalesce() {
  // How two bands are joined (in place of a span index).
  constexpr std::size_t kJoinSpans = 0, kOneSpan = 1;
  std::size_t count = Count();
  while (count > maxRects_) {
    // The join adding the fewest pixels per rectangle saved: cost / saved, compared crosswise.
    std::int64_t bestCost = -1, bestSaved = 1;
    std::size_t bestBand = 0, bestSpan = 0;
    bool bandJoin = false;
    const auto consider = [&](std::int64_t cost, std::int64_t saved, std::size_t band,
                              std::size_t span, bool joinsBands) {
      if (saved <= 0) return;
      if (bestCost < 0 || cost * bestSaved < bestCost * saved) {
        bestCost = cost;
        bestSaved = saved;
        bestBand = band;
        bestSpan = span;
        bandJoin = joinsBands;
      }
    };
    for (std::size_t k = 0; k < bands_.size(); ++k) {
      const Band& b = bands_[k];
      const std::int64_t h = b.bottom - b.top;
      for (std::size_t j = 0; j + 1 < b.spans.size(); ++j)
        consider((b.spans[j + 1].left - b.spans[j].right) * h, 1, k, j, false);
      if (k + 1 == bands_.size()) continue;
      const Band& n = bands_[k + 1];
      // Into one band over both, with their spans joined (a saving only where spans of the
      // two overlap), or with one span over all of them (always a saving).
      const std::int64_t before = Width(b.spans) * h + Width(n.spans) * (n.bottom - n.top);
      const std::int64_t spans = static_cast<std::int64_t>(b.spans.size() + n.spans.size());
      const std::int64_t rows = n.bottom - b.top;
      const JoinedMeasure joined = MeasureJoin(b.spans, n.spans);
      consider(joined.width * rows - before, spans - joined.count, k, kJoinSpans, true);
      consider(joined.hull * rows - before, spans - 1, k, kOneSpan, true);
    }
    if (bestCost < 0) return;  // one rectangle per band and one band: nothing left to join
    Band& b = bands_[bestBand];
    if (bandJoin) {
      Band& n = bands_[bestBand + 1];
      for (const Span& s : n.spans) AddSpan(b.spans, s);
      if (bestSpan == kOneSpan) b.spans = {{b.spans.front().left, b.spans.back().right}};
      b.bottom = n.bottom;
      bands_.erase(bands_.begin() + static_cast<std::ptrdiff_t>(bestBand) + 1);
    } else {
      b.spans[bestSpan].right = b.spans[bestSpan + 1].right;
      b.spans.erase(b.spans.begin() + static_cast<std::ptrdiff_t>(bestSpan) + 1);
    }
    JoinEqualBands();
    count = Count();
  }
}

void Region::JoinEqualBands() {
  std::size_t kept = 0;
  for (std::size_t k = 1; k < bands_.size(); ++k) {
    Band& last = bands_[kept];
    if (last.bottom == bands_[k].top && last.spans == bands_[k].spans) {
      last.bottom = bands_[k].bottom;
    } else if (++kept != k) {
      bands_[kept] = std::move(bands_[k]);
    }
  }
  if (!bands_.empty()) bands_.resize(kept + 1);
}

}  // namespace rt
