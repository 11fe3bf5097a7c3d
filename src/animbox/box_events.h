// The animation box's events and what raising one tells the raiser.
//
// The game binds its handlers by event index, so the numbers are fixed. Handlers run at once,
// inside the step that raised the event, and may create and destroy objects, even the object
// the event is about, or the box itself. Every raising step therefore learns an EventResult
// afterwards: kBoxDestroyed (return at once, touch nothing of the box), kObjectDestroyed (skip
// the rest of that object's work) or kAllWell.
#pragma once

#include <cstdint>

namespace animbox {

enum EventResult : int {
  kAllWell = 0,
  kBoxDestroyed = 1,
  kObjectDestroyed = 2,
};

// The box's events, by index, with their arguments.
enum BoxEvent : std::int32_t {
  kObjectLeftButtonDownEvent = 0,   // (object id or 0)
  kObjectRightButtonDownEvent = 1,  // (object id or 0)
  kObjectLeftButtonUpEvent = 2,     // (object id or 0, pressed object)
  kObjectRightButtonUpEvent = 3,    // (object id or 0)
  kObjectDoubleClickedEvent = 4,    // (object id or 0)
  kMouseEnteredObjectEvent = 5,     // (object id, pressed object)
  kMouseLeftObjectEvent = 6,        // (object id, pressed object)
  kMouseMovedInBoxEvent = 7,        // (x, y, pressed object)
  kObjectPositionChangingEvent = 8, // (object id, new left, new top); a false return forbids
  kObjectPositionChangedEvent = 9,  // (object id, left, top)
  kObjectDestroyingEvent = 10,      // (object id)
  kObjectCollidedEvent = 11,        // (moving object, its old left, old top, other object)
  kObjectHitBoundaryEvent = 12,     // (object id, old left, old top, boundary bits 1/2/4/8)
  kObjectLeftBoxEvent = 13,         // (object id)
  kAutoAdvanceStoppedEvent = 14,    // (object id)
  kAutoRotationStoppedEvent = 15,   // (object id): an automatic rotation ended
  kAnimationFinishedEvent = 16,     // (object id)
  kWatchedKeyPressedEvent = 17,     // (virtual key code, modifier bits 1 Ctrl, 2 Shift, 4 Alt)
};

}  // namespace animbox
