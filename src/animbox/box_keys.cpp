// The box's keyboard: watched keys and the keyboard-steered object (rules in box_keys.h).
#include "animbox/box_keys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "animbox/cartoon_box.h"
#include "animbox/first_overlap.h"
#include "runtime/base/degrees.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/clock.h"
#include "sprite/pixel_tests.h"

namespace animbox {

// Looks the code up linearly, so a key has one entry at most. Erasing or appending can move the
// entries, so a reference obtained through entries() must not be used after a call to this.
void WatchedKeys::Watch(rt::VirtualKey key, std::int32_t intervalMs) {
  if (key == 0 || key > rt::kMaxVirtualKey) return;
  auto it = std::find_if(keys_.begin(), keys_.end(),
                         [key](const WatchedKey& k) { return k.key == key; });
  if (intervalMs < 0) {
    if (it != keys_.end()) keys_.erase(it);
    return;
  }
  if (it != keys_.end()) {
    // The last report tick stays: a held key reported 30 ms ago and now given 100 ms waits the
    // remaining 70.
    it->intervalMs = intervalMs;
    return;
  }
  keys_.push_back({key, intervalMs, std::nullopt});
}

namespace {

// An empty tick passes whatever the interval is, which lets a new watched key or a new steering
// act at once.
bool Elapsed(const std::optional<std::uint32_t>& last, std::uint32_t now, std::int32_t interval) {
  return !last || rt::TickDiff(now, *last) >= interval;
}

// Read as the event is raised; Ctrl and Alt held together give 1 + 4 = 5.
std::int32_t ModifierBits(rt::Backend& backend) {
  std::int32_t bits = 0;
  if (backend.KeyHeld(rt::kVkControl)) bits |= 1;
  if (backend.KeyHeld(rt::kVkShift)) bits |= 2;
  if (backend.KeyHeld(rt::kVkMenu)) bits |= 4;
  return bits;
}

// The order must match the array in FirstHeld, which casts an array index straight to this type.
enum class SteerKey : int { Up, Down, Left, Right, TurnLeft, TurnRight, None };

SteerKey FirstHeld(rt::Backend& backend, const SteerKeys& keys) {
  const std::array<rt::VirtualKey, 6> order{keys.up,   keys.down,     keys.left,
                                            keys.right, keys.turnLeft, keys.turnRight};
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Code 0 is skipped before the backend is asked; both turn keys default to it.
    if (order[i] != 0 && backend.KeyHeld(order[i])) return static_cast<SteerKey>(i);
  }
  return SteerKey::None;
}

// Pixels, with y growing downwards, so a negative dy moves up.
struct Offset {
  double dx = 0;
  double dy = 0;
};

// The step of a move key: along the axes, or relative to the heading (forward, backward,
// sideways left, sideways right) for an object drawn turned (RotateFollow exactly 1) with a
// heading other than 0.
Offset MoveOffset(const SpriteObject& o, SteerKey key, std::int32_t step) {
  const double s = step;
  if (o.angle == 0 || o.look.rotateFollow != 1) {
    switch (key) {
      case SteerKey::Up: return {0, -s};
      case SteerKey::Down: return {0, s};
      case SteerKey::Left: return {-s, 0};
      default: return {s, 0};
    }
  }
  // Headings run clockwise from up: at angle 90, Up gives (s, 0), a step to the right, and Left
  // gives heading 0, a step up.
  std::int32_t heading = o.angle;
  if (key == SteerKey::Down) heading += 180;
  if (key == SteerKey::Left) heading -= 90;
  if (key == SteerKey::Right) heading += 90;
  heading %= 360;
  // The remainder keeps its sign in C++: angle 45 with Left gives -45, which becomes 315.
  if (heading < 0) heading += 360;
  const double r = heading * rt::kRadiansPerDegree;
  return {s * std::sin(r), -s * std::cos(r)};
}

// Whether the object's current frame, put at (x, y), would overlap another object it may
// collide with: CollideAllowed, the same layer, another type (the collision rule's filter).
bool WouldCollide(const ObjectStore& store, const SpriteObject& mover, int x, int y) {
  return FirstOverlapAt(store, mover, {x, y}) != nullptr;
}

void ApplyFrameAction(ObjectStore& store, SpriteObject& o, std::int32_t action,
                      std::uint32_t now) {
  FrameAnimation& a = o.animation;
  if (action == kSteerPlayOneLoop) {
    // A loop already running is left alone, so a held key does not restart it at every action.
    if (a.running) return;
    a.running = true;
    a.loopsLeft = 1;
    a.destroyAfterLoops = false;
    a.frameStartTick = now;
  } else if (action == kSteerShowNextFrame) {
    const int count = o.look.display ? o.look.display->frameCount() : 0;
    if (count <= 1) return;
    // With 4 frames, 0 goes to 1 and 3 wraps to 0; an index outside the picture, such as -1 or 7,
    // also restarts at 0.
    a.frameIndex = (a.frameIndex >= 0 && a.frameIndex < count - 1) ? a.frameIndex + 1 : 0;
    a.frameStartTick = now;
    store.InvalidateObject(o);
  }
}

}  // namespace

void CartoonBox::WatchKey(rt::VirtualKey key, std::int32_t intervalMs) {
  keyboard_.watched.Watch(key, intervalMs);
}

void CartoonBox::SteerObject(ObjectId id, const SteerRequest& request) {
  // Resetting everything also drops the last action tick, so even steering the same object again
  // acts on the next held key without waiting.
  keyboard_.steering = Steering{};
  if (id <= 0) return;
  keyboard_.steering.id = id;
  keyboard_.steering.settings = request;
}

EventResult CartoonBox::ReportWatchedKey(std::uint32_t now) {
  rt::Backend& backend = runtime().backend();
  for (WatchedKey& k : keyboard_.watched.entries()) {
    if (!Elapsed(k.lastReportTick, now, k.intervalMs) || !backend.KeyHeld(k.key)) continue;
    // Stamped before the event, because the handler may change the list and leave k dangling.
    k.lastReportTick = now;
    const auto key = static_cast<std::int32_t>(k.key);
    // The handler may change the list: nothing of it is touched after the event.
    return store_.RaiseEvent(kWatchedKeyPressedEvent, {key, ModifierBits(backend)}, 0);
  }
  return kAllWell;
}

EventResult CartoonBox::SteerByKeys(std::uint32_t now) {
  Steering& s = keyboard_.steering;
  if (s.id <= 0) return kAllWell;
  SpriteObject* o = store_.FindObject(s.id);
  if (o == nullptr) {
    s = Steering{};  // ids are never reused: the steering has nothing left to steer
    return kAllWell;
  }
  // The steering itself is kept, so it resumes once the object is visible and has a picture again.
  if (!o->visible || !HasPicture(o->look.display)) return kAllWell;
  if (!Elapsed(s.lastActionTick, now, s.settings.interval)) return kAllWell;
  const SteerKey key = FirstHeld(runtime().backend(), s.settings.keys);
  if (key == SteerKey::None) return kAllWell;
  // Stamped before the move is tested, so a refused move also uses up the interval, while ticks
  // with no key held do not.
  s.lastActionTick = now;
  const SteerRequest settings = s.settings;  // a handler may steer another object

  EventResult r = kAllWell;
  if (key == SteerKey::TurnLeft || key == SteerKey::TurnRight) {
    const std::int32_t by = key == SteerKey::TurnLeft ? -kSteerTurnDegrees : kSteerTurnDegrees;
    r = TurnObject(*o, o->angle + by);
  } else {
    const Offset d = MoveOffset(*o, key, settings.step);
    const double left = o->left + d.dx;
    const double top = o->top + d.dy;
    // The whole pixels serve only the edge and collision tests; SetPosition gets the unrounded
    // sums.
    const int x = TruncateToPixel(left);
    const int y = TruncateToPixel(top);
    const rt::Size area = clientSize();
    const rt::Rect client{0, 0, area.width, area.height};
    const sprite::PlacedFrame placed{o->look.display.get(), {x, y}, o->animation.frameIndex};
    if (!sprite::TouchesRect(placed, client) || sprite::EdgeBits(placed, client) != 0) {
      return kAllWell;
    }
    if (settings.checkCollisions && WouldCollide(store_, *o, x, y)) return kAllWell;
    r = SetPosition(*o, left, top);
  }
  // After a destroyed object or box, o may dangle, so the frame action must not run.
  if (r != kAllWell) return r;
  ApplyFrameAction(store_, *o, settings.frameAction, now);
  return kAllWell;
}

}  // namespace animbox
