// The animation box's keyboard: watched keys and the keyboard-steered object.
//
// Both are read on every beat of the box timer from the keys held down at that moment
// (rt::Backend::KeyHeld, by virtual key code: runtime/platform/virtual_keys.h); neither looks
// at key events, so a key counts for as long as it is held, whichever window or control has
// the keyboard in the runtime.
//
// Watched keys: a list of (key, minimum interval, last report tick). Each tick, before the
// object scan, the first listed key that is held and whose interval has elapsed since its last
// report (a key never reported counts as elapsed) gets its report tick set to now and raises
// WatchedKeyPressed (key, modifier bits 1 Ctrl, 2 Shift, 4 Alt held then). At most one such
// event per tick; the tick ends when its handler destroyed the box. A key held down is
// reported again every interval; interval 0 reports it on every tick.
//
// The steered object: one object, a step, an interval, a collision-check flag, a frame action
// and six keys (up, down, left, right, turn left, turn right). Each tick, after the watched
// keys and before the object scan, once the interval has elapsed since the last action (the
// first action is not held back), the first of the six keys that is held (in that order; a
// key code 0 is no key) acts:
//   - turn left / turn right: the heading turns by -5 / +5 degrees (kept in 0 .. 359); with
//     RotateFollow set the picture is rebuilt turned and the object moves through the
//     position events so that its centre stays where it was (CartoonBox::TurnObject);
//   - up / down / left / right: the object moves by the step through the position events
//     (CartoonBox::SetPosition, vetoable) - along the axes when its heading is 0 or its
//     RotateFollow is not 1, else forward, backward, sideways left and sideways right of its
//     heading - unless at the target position its current frame would touch or cross an edge
//     of the box (a solid pixel beyond an edge, as the move's edge test finds for
//     ObjectHitBoundary, or no solid pixel inside at all), or, with the collision check, would overlap another object
//     it may collide with (CollideAllowed, the same layer, another type, solid pixels of both
//     frames meeting). A refused move changes nothing and raises nothing.
//   After a turn or a move that was not refused the frame action applies: 1 starts one loop of
//   the frame animation when none runs (no AnimationFinished destroy), 2 shows the next frame
//   (wrapping to the first); other values do nothing. The object's tick (animation, advance)
//   goes on as for any other object. An invisible object, or one without a picture, is not
//   steered; a destroyed one ends the steering.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "animbox/sprite_object.h"
#include "runtime/platform/virtual_keys.h"

namespace animbox {

// Degrees a turn key turns the steered object by.
inline constexpr std::int32_t kSteerTurnDegrees = 5;

// What the steered object does after each turn or step it takes.
enum SteerFrameAction : std::int32_t {
  kSteerNoFrameAction = 0,
  kSteerPlayOneLoop = 1,
  kSteerShowNextFrame = 2,
};

struct WatchedKey {
  rt::VirtualKey key = 0;
  std::int32_t intervalMs = 0;
  std::optional<std::uint32_t> lastReportTick;  // none: never reported
};

// The watched keys in the order they were first watched, one entry per key code (so never
// more than rt::kMaxVirtualKey entries).
class WatchedKeys {
 public:
  // Watches `key` at least `intervalMs` apart: a new key goes to the end of the list; a key
  // already watched keeps its place and its last report and takes the new interval. A
  // negative interval stops watching it. A code outside 1 .. rt::kMaxVirtualKey: nothing.
  void Watch(rt::VirtualKey key, std::int32_t intervalMs);
  void Clear() { keys_.clear(); }
  std::span<WatchedKey> entries() { return keys_; }
  std::span<const WatchedKey> entries() const { return keys_; }

 private:
  std::vector<WatchedKey> keys_;
};

// The six keys of the steered object, as virtual key codes; 0 is no key.
struct SteerKeys {
  rt::VirtualKey up = rt::kVkUp;
  rt::VirtualKey down = rt::kVkDown;
  rt::VirtualKey left = rt::kVkLeft;
  rt::VirtualKey right = rt::kVkRight;
  rt::VirtualKey turnLeft = 0;
  rt::VirtualKey turnRight = 0;
};

struct SteerRequest {
  std::int32_t step = 0;        // px per move
  std::int32_t interval = 0;    // ms between two actions
  bool checkCollisions = false;
  std::int32_t frameAction = kSteerNoFrameAction;
  SteerKeys keys;
};

struct Steering {
  ObjectId id = 0;  // 0: nothing is steered
  SteerRequest settings;
  std::optional<std::uint32_t> lastActionTick;  // none: the next held key acts at once
};

// The box's keyboard state.
struct BoxKeyboard {
  WatchedKeys watched;
  Steering steering;
};

// An automatic rotation to start (CartoonBox::AutoRotate).
struct RotationRequest {
  std::int32_t step = 0;       // degrees per turn; negative turns anticlockwise
  std::int32_t interval = 0;   // ms between turns
  std::int32_t degrees = 0;    // how far to turn in all (by |step| per turn); 0 = unlimited
  std::int32_t timeLimit = 0;  // ms; 0 = none
};

}  // namespace animbox
