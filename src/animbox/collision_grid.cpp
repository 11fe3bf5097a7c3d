/*
 * Keeps each object's entries in the cell map or on the wide list in step with the rectangle it
 * covers. Refile computes the cells, compares them with those recorded in the object's place, and
 * on a difference removes the old entries and files anew. Remove finds the entries through that
 * same record, so record and containers must change together.
 */
#include "animbox/collision_grid.h"

#include <new>

namespace animbox {

PixelArea AreaAt(const SpriteObject& object, std::int32_t x, std::int32_t y) {
  if (!HasPicture(object.look.display)) return {};
  return {x, y, static_cast<std::int64_t>(x) + object.look.display->width(),
          static_cast<std::int64_t>(y) + object.look.display->height()};
}

PixelArea AreaOf(const SpriteObject& object) {
  return AreaAt(object, object.PixelLeft(), object.PixelTop());
}

// Right and bottom are exclusive, hence the - 1: a picture 40 wide at x 30 covers pixels 30 to 69
// and so cells 0 to 2.
CollisionGrid::Cells CollisionGrid::CellsOf(const PixelArea& area) {
  if (area.empty()) return {};
  // An arithmetic shift floors, so negative coordinates get cells of their own too.
  return {static_cast<std::int32_t>(area.left >> kCellShift),
          static_cast<std::int32_t>(area.top >> kCellShift),
          static_cast<std::int32_t>((area.right - 1) >> kCellShift),
          static_cast<std::int32_t>((area.bottom - 1) >> kCellShift)};
}

void CollisionGrid::Reserve(std::size_t count) {
  // At least doubles, so that adding objects one by one does not reallocate each time.
  if (wide_.capacity() < count) wide_.reserve(std::max(count, wide_.capacity() * 2));
}

void CollisionGrid::PutWide(SpriteObject& o) {
  o.place.wideSlot = static_cast<std::int32_t>(wide_.size());
  wide_.push_back(&o);  // within the room Reserve made: no allocation
}

// Order within a cell does not matter, so the last entry fills the gap. Emptied cells are erased,
// which keeps down the cell count that ForEachNear weighs a query against.
void CollisionGrid::TakeOut(SpriteObject& o, std::int32_t cx, std::int32_t cy) {
  const auto found = cells_.find(Key(cx, cy));
  if (found == cells_.end()) return;
  Cell& cell = found->second;
  const auto at = std::find(cell.begin(), cell.end(), &o);
  if (at == cell.end()) return;
  *at = cell.back();
  cell.pop_back();
  if (cell.empty()) cells_.erase(found);
}

void CollisionGrid::Remove(SpriteObject& o) {
  if (!o.place.filed) return;
  if (o.place.wideSlot >= 0) {
    const auto slot = static_cast<std::size_t>(o.place.wideSlot);
    wide_[slot] = wide_.back();
    // The entry moved into the gap must learn its new slot. If o was itself the last, this writes
    // its own slot, so the reset to -1 has to come afterwards.
    wide_[slot]->place.wideSlot = o.place.wideSlot;
    wide_.pop_back();
    o.place.wideSlot = -1;
  } else {
    const Cells c = FiledCells(o);
    for (std::int32_t cy = c.top;; ++cy) {
      for (std::int32_t cx = c.left;; ++cx) {
        TakeOut(o, cx, cy);
        if (cx == c.right) break;
      }
      if (cy == c.bottom) break;
    }
  }
  o.place.filed = false;
}

void CollisionGrid::Refile(SpriteObject& o) {
  const Cells now = CellsOf(AreaOf(o));
  if (o.place.filed) {
    const Cells was = FiledCells(o);
    if (was.left == now.left && was.top == now.top && was.right == now.right &&
        was.bottom == now.bottom) {
      return;
    }
    Remove(o);
  }
  if (now.empty()) return;
  // Recorded for wide objects too: the comparison above and FirstShared read these fields.
  o.place.cellLeft = now.left;
  o.place.cellTop = now.top;
  o.place.cellRight = now.right;
  o.place.cellBottom = now.bottom;
  o.place.filed = true;
  if (now.count() > kMaxCellsFiled) {
    PutWide(o);
    return;
  }
  // Starting one column early makes the undo loop empty when the very first cell fails.
  std::int32_t doneX = now.left - 1, doneY = now.top;  // the last cell filed, row by row
  try {
    for (std::int32_t cy = now.top; cy <= now.bottom; ++cy) {
      for (std::int32_t cx = now.left; cx <= now.right; ++cx) {
        cells_[Key(cx, cy)].push_back(&o);
        doneX = cx;
        doneY = cy;
      }
    }
  } catch (const std::bad_alloc&) {
    // Undo the cells filed so far; the wide list, which every query visits, takes the object.
    for (std::int32_t cy = now.top; cy <= doneY; ++cy) {
      const std::int32_t last = cy == doneY ? doneX : now.right;
      for (std::int32_t cx = now.left; cx <= last; ++cx) TakeOut(o, cx, cy);
    }
    PutWide(o);
  }
}

void CollisionGrid::Clear() {
  cells_.clear();
  wide_.clear();
}

}  // namespace animbox
