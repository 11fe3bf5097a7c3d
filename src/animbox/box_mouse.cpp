// The mouse: the hit test, the button and move handlers with their object events, and the
// tick's hover watch. The box keeps two pieces of pointer state: pressedId_ (what the left
// button went down on: an id, -1 for nothing or a destroyed object, 0 while the button is up)
// and hoverId_ (the object last entered, 0 for none).
#include <cstdint>

#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "sprite/pixel_tests.h"

namespace animbox {

namespace {

constexpr std::uint32_t kLeftHeld = 1u << static_cast<unsigned>(rt::MouseButton::Left);

// Button events report "no object" as 0.
std::int32_t Reported(ObjectId hit) { return hit > 0 ? hit : 0; }

// A pressed object that has been destroyed since the press reads as -1.
void ForgetDestroyedPress(const ObjectStore& store, std::int32_t& pressed) {
  if (pressed > 0 && store.FindObject(pressed) == nullptr) pressed = -1;
}

}  // namespace

ObjectId CartoonBox::ObjectAt(int x, int y) const {
  const ObjectStore::ObjectList& objects = store_.objects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    const SpriteObject& o = **it;
    const sprite::PlacedFrame placed{o.look.display.get(), {o.PixelLeft(), o.PixelTop()},
                                     o.animation.frameIndex};
    if (sprite::PointHits(placed, {x, y})) {
      return o.id;
    }
  }
  return -1;
}

void CartoonBox::OnMouse(const rt::MouseEvent& event) {
  // Pointer movement leaving the box is left to the hover watch of the next tick.
  if (event.kind == rt::MouseKind::Leave) return;
  const bool press =
      event.kind == rt::MouseKind::ButtonDown || event.kind == rt::MouseKind::DoubleClick;
  if (press && !designMode()) TakeFocus();

  // The border is not part of the client area: nothing there is an object's.
  const rt::Rect client = clientRect();
  if (!client.Contains(event.position)) return;
  const int x = event.position.x - client.left;
  const int y = event.position.y - client.top;
  const bool left = event.button == rt::MouseButton::Left;
  const bool right = event.button == rt::MouseButton::Right;

  switch (event.kind) {
    case rt::MouseKind::ButtonDown:
      if (left) {
        pressedId_ = ObjectAt(x, y);
        store_.RaiseEvent(kObjectLeftButtonDownEvent, {Reported(pressedId_)}, 0);
      } else if (right) {
        store_.RaiseEvent(kObjectRightButtonDownEvent, {Reported(ObjectAt(x, y))}, 0);
      }
      return;
    case rt::MouseKind::DoubleClick:
      // Only the left button's double click means something to the box; a right one raises
      // nothing (its release still raises ObjectRightButtonUp).
      if (left) store_.RaiseEvent(kObjectDoubleClickedEvent, {Reported(ObjectAt(x, y))}, 0);
      return;
    case rt::MouseKind::ButtonUp:
      if (left) {
        ForgetDestroyedPress(store_, pressedId_);
        const ObjectId h = ObjectAt(x, y);
        if (store_.RaiseEvent(kObjectLeftButtonUpEvent, {Reported(h), pressedId_}, 0) ==
            kBoxDestroyed) {
          return;
        }
        pressedId_ = 0;
      } else if (right) {
        store_.RaiseEvent(kObjectRightButtonUpEvent, {Reported(ObjectAt(x, y))}, 0);
      }
      return;
    case rt::MouseKind::Move: {
      if ((event.buttonsHeld & kLeftHeld) != 0) {
        ForgetDestroyedPress(store_, pressedId_);
      } else {
        pressedId_ = 0;
      }
      if (hoverId_ != 0 && store_.FindObject(hoverId_) == nullptr) hoverId_ = 0;
      // One hit test before any event: a handler's changes do not redirect this move.
      const ObjectId h = ObjectAt(x, y);
      if (hoverId_ > 0 && h != hoverId_) {
        const ObjectId was = hoverId_;
        hoverId_ = 0;  // cleared first, so a nested loop in the handler cannot report it twice
        if (store_.RaiseEvent(kMouseLeftObjectEvent, {was, pressedId_}, 0) == kBoxDestroyed) return;
      }
      if (h > 0 && h != hoverId_) {
        hoverId_ = h;
        if (store_.RaiseEvent(kMouseEnteredObjectEvent, {h, pressedId_}, 0) == kBoxDestroyed) return;
      }
      store_.RaiseEvent(kMouseMovedInBoxEvent, {x, y, pressedId_}, 0);
      return;
    }
    case rt::MouseKind::Leave:
      return;
  }
}

EventResult CartoonBox::WatchHover() {
  if (hoverId_ <= 0 || runtime().UnderPointer().control == this) return kAllWell;
  const ObjectId was = hoverId_;
  hoverId_ = 0;
  return store_.RaiseEvent(kMouseLeftObjectEvent, {was, pressedId_}, 0) == kBoxDestroyed
             ? kBoxDestroyed
             : kAllWell;
}

}  // namespace animbox
