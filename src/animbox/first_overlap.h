// The collision rule of a move: which object a moving object collides with at its whole-pixel
// position.
//
// The rule: walk the store's list from the topmost object down, end the
// walk at the first object on a lower layer than the mover's, skip the mover itself, objects
// whose collision flag is clear, objects on another layer and objects of the mover's type, and
// answer the first of the others whose current frame shares a solid pixel with the mover's
// current frame (sprite::FramesOverlap). Within a layer the list is in the order of
// StorePlace::rank, so the answer is the overlapping candidate of the highest rank.
//
// FirstOverlap asks the store's collision grid (collision_grid.h) for the objects near the
// mover, filters them by the same rule and tests pixels only for candidates that could still
// beat the best one found, so its cost follows the objects near the mover, not the list.
// FirstOverlapByScan is the rule walked over the whole list, kept as the yardstick that tests
// hold FirstOverlap to.
#pragma once

#include "animbox/object_store.h"
#include "animbox/sprite_object.h"
#include "runtime/base/geometry.h"

namespace animbox {

// The object that `mover`, at its whole-pixel position, collides with under the rule above, or
// null. The mover's own collision flag is the caller's to test.
const SpriteObject* FirstOverlap(const ObjectStore& store, const SpriteObject& mover);
// The same with the mover's current frame put at `at` instead (a place it is not at yet).
const SpriteObject* FirstOverlapAt(const ObjectStore& store, const SpriteObject& mover,
                                   rt::Point at);

// The same answer by walking the whole list.
const SpriteObject* FirstOverlapByScan(const ObjectStore::ObjectList& list,
                                       const SpriteObject& mover);

}  // namespace animbox
