#include "animbox/first_overlap.h"

#include "animbox/collision_grid.h"
#include "sprite/pixel_tests.h"

namespace animbox {

namespace {

// Whether the rule lets `mover` collide with `other` at all, before any pixel is looked at.
bool MayCollide(const SpriteObject& mover, const SpriteObject& other) {
  return &other != &mover && other.collideAllowed && other.layer == mover.layer &&
         other.type != mover.type;
}

// Whether the mover's current frame at `at` shares a solid pixel with the other's.
bool SolidOverlap(const SpriteObject& mover, rt::Point at, const SpriteObject& other) {
  return sprite::FramesOverlap(
      {mover.look.display.get(), {at.x, at.y}, mover.animation.frameIndex},
      {other.look.display.get(), {other.PixelLeft(), other.PixelTop()},
       other.animation.frameIndex});
}

}  // namespace

const SpriteObject* FirstOverlap(const ObjectStore& store, const SpriteObject& mover) {
  return FirstOverlapAt(store, mover, {mover.PixelLeft(), mover.PixelTop()});
}

const SpriteObject* FirstOverlapAt(const ObjectStore& store, const SpriteObject& mover,
                                   rt::Point at) {
  const PixelArea area = AreaAt(mover, at.x, at.y);
  if (area.empty()) return nullptr;  // no picture overlaps nothing
  const SpriteObject* best = nullptr;
  store.grid().ForEachNear(area, [&](const SpriteObject& other) {
    if (!MayCollide(mover, other)) return;
    if (best != nullptr && other.place.rank < best->place.rank) return;  // below the answer
    if (!area.Meets(AreaOf(other))) return;
    if (SolidOverlap(mover, at, other)) best = &other;
  });
  return best;
}

const SpriteObject* FirstOverlapByScan(const ObjectStore::ObjectList& list,
                                       const SpriteObject& mover) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const SpriteObject& other = **it;
    if (other.layer < mover.layer) break;
    if (MayCollide(mover, other) &&
        SolidOverlap(mover, {mover.PixelLeft(), mover.PixelTop()}, other)) {
      return &other;
    }
  }
  return nullptr;
}

}  // namespace animbox
