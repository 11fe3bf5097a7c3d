// CollisionGrid: the store's broad phase for collisions, a uniform grid of 32 x 32 pixel cells
// over the box's coordinates (unbounded: far-away objects file into cells of their own), kept
// in a hash map from cell to the objects filed there.
//
// Every object of the store that has a display picture is filed in each cell its rectangle
// (whole-pixel position, display picture's size) touches, whatever its layer, type or collision
// flag, so that those fields may change at any time without the grid knowing: the collision
// rule reads them afresh on every query (first_overlap.h). What the grid must know is where the
// rectangle is, so the store, once it keeps a grid, refiles an object whenever its place or
// display picture changes (CreateObject, SetPosition through ObjectStore::Refile,
// RebuildDisplayPicture) and removes it when it goes. A refile that leaves the object in the
// same cells costs a comparison; an n-pixel step changes an object's cells about n times in 32.
// Small cells keep a query's visits few among many small objects; a picture of 192 x 157 spans
// up to 7 x 6 of them.
//
// Wide objects, those over more than kMaxCellsFiled cells, are not filed in cells but kept on
// one list that every query visits, so that a huge picture costs one entry rather than
// thousands. An object the grid cannot file for lack of memory goes onto that list too: the
// store reserves the list's room for every object (Reserve) before it takes one in, so Refile
// never fails and the grid is never wrong, only slower.
//
// A query visits each filed object whose cells meet the query's cells exactly once (the first
// cell both share reports it), wide objects included; the visit is a superset of the objects
// whose rectangles meet the query, and the caller tests rectangles and pixels itself. A query
// over more cells than the grid holds walks the grid's cells instead of the query's, so no
// query costs more than the grid's size.
//
// Threads: the box's thread, like the store.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "animbox/sprite_object.h"

namespace animbox {

// A rectangle of whole pixels in 64 bits (a position plus a picture side cannot overflow),
// right and bottom exclusive.
struct PixelArea {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool Meets(const PixelArea& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

// The rectangle the object covers: whole-pixel position and display picture size; empty
// without a display picture to show.
PixelArea AreaOf(const SpriteObject& object);
// The same at another whole-pixel position.
PixelArea AreaAt(const SpriteObject& object, std::int32_t x, std::int32_t y);

class CollisionGrid {
 public:
  static constexpr int kCellShift = 5;  // 32-pixel cells
  static constexpr std::int64_t kMaxCellsFiled = 64;

  // Files the object where AreaOf puts it now (an empty area: nowhere). Never throws.
  void Refile(SpriteObject& object);
  // Takes the object out of the grid (nothing when it is not filed).
  void Remove(SpriteObject& object);
  // Forgets every object (their StorePlace is left as it is; they go with the grid's owner).
  void Clear();
  // Room for `count` objects on the wide list; may throw std::bad_alloc.
  void Reserve(std::size_t count);

  // Calls visit(SpriteObject&) once for every filed object whose cells meet those of `area`.
  template <class Visit>
  void ForEachNear(const PixelArea& area, Visit&& visit) const;

 private:
  struct Cells {
    std::int32_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left || bottom < top; }
    std::int64_t count() const {
      return empty() ? 0
                     : (static_cast<std::int64_t>(right) - left + 1) *
                           (static_cast<std::int64_t>(bottom) - top + 1);
    }
  };
  struct KeyHash {
    std::size_t operator()(std::uint64_t k) const {
      k ^= k >> 29;
      k *= 0xBF58476D1CE4E5B9ull;
      return static_cast<std::size_t>(k ^ (k >> 32));
    }
  };
  using Cell = std::vector<SpriteObject*>;

  static Cells CellsOf(const PixelArea& area);
  static Cells FiledCells(const SpriteObject& o) {
    return {o.place.cellLeft, o.place.cellTop, o.place.cellRight, o.place.cellBottom};
  }
  static std::uint64_t Key(std::int32_t cx, std::int32_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
  }
  // Whether (cx, cy) is the first cell that the object's filed cells and `q` share.
  static bool FirstShared(const SpriteObject& o, const Cells& q, std::int32_t cx,
                          std::int32_t cy) {
    return std::max(o.place.cellLeft, q.left) == cx && std::max(o.place.cellTop, q.top) == cy;
  }
  void TakeOut(SpriteObject& o, std::int32_t cx, std::int32_t cy);
  void PutWide(SpriteObject& o);

  std::unordered_map<std::uint64_t, Cell, KeyHash> cells_;
  std::vector<SpriteObject*> wide_;
};

template <class Visit>
void CollisionGrid::ForEachNear(const PixelArea& area, Visit&& visit) const {
  for (SpriteObject* o : wide_) visit(*o);
  const Cells q = CellsOf(area);
  if (q.empty()) return;
  if (q.count() > static_cast<std::int64_t>(cells_.size())) {
    for (const auto& [key, cell] : cells_) {
      const auto cx = static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32));
      const auto cy = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
      if (cx < q.left || cx > q.right || cy < q.top || cy > q.bottom) continue;
      for (SpriteObject* o : cell) {
        if (FirstShared(*o, q, cx, cy)) visit(*o);
      }
    }
    return;
  }
  for (std::int32_t cy = q.top;; ++cy) {
    for (std::int32_t cx = q.left;; ++cx) {
      const auto found = cells_.find(Key(cx, cy));
      if (found != cells_.end()) {
        for (SpriteObject* o : found->second) {
          if (FirstShared(*o, q, cx, cy)) visit(*o);
        }
      }
      if (cx == q.right) break;
    }
    if (cy == q.bottom) break;
  }
}

}  // namespace animbox
