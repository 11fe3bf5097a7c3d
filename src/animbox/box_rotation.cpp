// The automatic rotation, and turning an object about its centre.
#include <cstdint>
#include <cstdlib>

#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/clock.h"

namespace animbox {

namespace {

// The remainder keeps the sign of the angle, so -90 gives -90 and is lifted to 270. The 64-bit
// parameter lets RotateObject add a step to a heading without overflow.
std::int32_t NormalizedDegrees(std::int64_t angle) {
  const std::int64_t a = angle % 360;
  return static_cast<std::int32_t>(a < 0 ? a + 360 : a);
}

// The centre the turn keeps: whole-pixel position plus half the picture, halves truncated.
struct Centre {
  double x = 0;
  double y = 0;
};
// Without a picture both halves are 0 and the centre is the position itself.
Centre CentreOf(const SpriteObject& o) {
  const int w = o.look.display ? o.look.display->width() : 0;
  const int h = o.look.display ? o.look.display->height() : 0;
  return {static_cast<double>(o.PixelLeft() + w / 2), static_cast<double>(o.PixelTop() + h / 2)};
}

}  // namespace

EventResult CartoonBox::TurnObject(SpriteObject& object, std::int32_t angle) {
  const std::int32_t heading = NormalizedDegrees(angle);
  // Without a visible turn only the number is stored: no repaint and no position events.
  if (heading == object.angle || !object.look.rotateFollow) {
    object.angle = heading;
    return kAllWell;
  }
  // Has to be taken before the rebuild, which can change the picture's size.
  const Centre centre = CentreOf(object);
  // The fractional part of the position rides along: only the whole pixels are re-centred.
  const double fracX = object.left - object.PixelLeft();
  const double fracY = object.top - object.PixelTop();
  // Marked before and after the rebuild, since SetPosition repaints nothing when the whole pixel
  // stays the same.
  store_.InvalidateObject(object);
  object.angle = heading;
  store_.RebuildDisplayPicture(object);
  store_.InvalidateObject(object);
  const int w = object.look.display ? object.look.display->width() : 0;
  const int h = object.look.display ? object.look.display->height() : 0;
  // A 40x20 picture at (100, 50) has its centre at (120, 60); turned to 20x40, it moves to (110,
  // 40).
  return SetPosition(object, centre.x - w / 2 + fracX, centre.y - h / 2 + fracY);
}

void CartoonBox::AutoRotate(ObjectId id, const RotationRequest& request) {
  SpriteObject* o = store_.FindObject(id);
  if (o == nullptr) return;
  // Replaces a running rotation without raising the stopped event; a step of 0 therefore cancels
  // silently.
  o->rotation = Rotation{};
  if (request.step == 0) return;
  const std::uint32_t now = Now();
  Rotation& r = o->rotation;
  r.running = true;
  r.step = request.step;
  r.interval = request.interval;
  r.degreesLeft = request.degrees;
  r.lastTurnTick = now;
  if (request.timeLimit > 0) {
    r.stopTick = now + static_cast<std::uint32_t>(request.timeLimit);
    if (r.stopTick == 0) r.stopTick = 1;  // 0 would read as no limit
  }
}

EventResult CartoonBox::StopRotation(ObjectId id) {
  SpriteObject* o = store_.FindObject(id);
  if (o == nullptr || !o->rotation.running) return kAllWell;
  // Cleared before the event, so a rotation started by its handler is not wiped afterwards.
  o->rotation = Rotation{};
  return store_.RaiseEvent(kAutoRotationStoppedEvent, {id}, id);
}

EventResult CartoonBox::RotateObject(SpriteObject& o, std::uint32_t now) {
  Rotation& r = o.rotation;
  if (!r.running || !o.look.rotateFollow || r.step == 0) return kAllWell;
  if (r.stopTick != 0 && rt::TickDiff(now, r.stopTick) >= 0) return StopRotation(o.id);
  if (rt::TickDiff(now, r.lastTurnTick) < r.interval) return kAllWell;

  // Copied before the turn, whose position events run handlers.
  const ObjectId id = o.id;
  r.lastTurnTick = now;
  const std::int32_t heading = NormalizedDegrees(std::int64_t{o.angle} + r.step);
  if (EventResult turned = TurnObject(o, heading); turned != kAllWell) return turned;
  // A count of 0 means no limit. With 100 degrees left and a step of -30, the count runs 70, 40,
  // 10, then stops after the fourth full turn, 120 degrees in all.
  if (r.degreesLeft > 0) {
    const std::int64_t left = std::int64_t{r.degreesLeft} - std::llabs(std::int64_t{r.step});
    r.degreesLeft = left > 0 ? static_cast<std::int32_t>(left) : 0;
    if (left <= 0) return StopRotation(id);
  }
  return kAllWell;
}

}  // namespace animbox
