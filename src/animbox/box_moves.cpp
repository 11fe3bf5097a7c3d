// SetPosition and MoveObject: the only way an object changes place, with the vetoable
// position events, the repaint of the old and new areas, and (for MoveObject) the inside, edge
// and collision tests that report what the move ran into.
#include <cstdint>

#include "animbox/cartoon_box.h"
#include "animbox/first_overlap.h"
#include "runtime/core/runtime.h"
#include "sprite/pixel_tests.h"

namespace animbox {

EventResult CartoonBox::SetPosition(SpriteObject& object, double left, double top) {
  const std::int32_t newX = TruncateToPixel(left);
  const std::int32_t newY = TruncateToPixel(top);
  if (newX == object.PixelLeft() && newY == object.PixelTop()) {
    object.left = left;
    object.top = top;
    return kAllWell;
  }
  const ObjectId id = object.id;
  rt::EventRecord changing = store_.EventRecordFor(kObjectPositionChangingEvent, {id, newX, newY});
  if (EventResult r = store_.RaiseEvent(changing, id); r != kAllWell) return r;
  // Only a handler that answered false forbids; no handler or no answer lets the move happen.
  if (changing.hasReturn && changing.returnValue == 0) return kAllWell;

  const rt::Point before{object.PixelLeft(), object.PixelTop()};
  object.left = left;
  object.top = top;
  store_.Refile(object);
  store_.InvalidateMove(object, before);
  return store_.RaiseEvent(kObjectPositionChangedEvent, {id, newX, newY}, id);
}

CartoonBox::MoveResult CartoonBox::MoveObject(SpriteObject& object, double left, double top) {
  MoveResult out;
  const ObjectId id = object.id;
  const std::int32_t oldX = object.PixelLeft();
  const std::int32_t oldY = object.PixelTop();

  out.result = SetPosition(object, left, top);
  if (out.result != kAllWell) return out;
  const std::int32_t x = object.PixelLeft();
  const std::int32_t y = object.PixelTop();
  // Forbidden or within the same pixel: nothing was moved, so nothing is tested.
  if (x == oldX && y == oldY) return out;

  const rt::Size area = clientSize();
  const sprite::PlacedFrame placed{object.look.display.get(), {x, y},
                                   object.animation.frameIndex};
  const rt::Rect client{0, 0, area.width, area.height};
  // Leaving the box ends only the edge test: the collision scan (and its reset of the last
  // contact) runs inside and outside alike.
  const bool inside = sprite::TouchesRect(placed, client);
  if (!inside) {
    out.flags |= kMoveOutside;
    out.result = store_.RaiseEvent(kObjectLeftBoxEvent, {id}, id);
    if (out.result != kAllWell) return out;
  }
  if (!HasPicture(object.look.display)) return out;

  const int bits = inside ? sprite::EdgeBits(placed, client) : 0;
  if (bits != 0) {
    out.flags |= kMoveAtEdge;
    out.result = store_.RaiseEvent(kObjectHitBoundaryEvent, {id, oldX, oldY, bits}, id);
    if (out.result != kAllWell) return out;
  }

  const SpriteObject* other = object.collideAllowed ? FirstOverlap(store_, object) : nullptr;
  std::int32_t& lastCollided = object.advance.lastCollidedId;
  if (other == nullptr) {
    lastCollided = 0;
    return out;
  }
  out.flags |= kMoveCollided;
  // First contact only: an overlap that goes on from the last move raises nothing again.
  if (other->id == lastCollided) return out;
  const ObjectId otherId = other->id;
  lastCollided = otherId;
  if (object.sounds.collided) PlaySound(*object.sounds.collided);
  out.result = store_.RaiseEvent(kObjectCollidedEvent, {id, oldX, oldY, otherId}, id);
  return out;
}

}  // namespace animbox
