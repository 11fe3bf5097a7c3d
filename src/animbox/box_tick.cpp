// The box timer's tick: the hover watch, the keyboard (box_keys.cpp), the object scan (expiry,
// frame animation, automatic rotation, automatic advance along the heading or a path) and the
// repaint throttle.
#include <cmath>
#include <cstdint>
#include <optional>

#include "animbox/cartoon_box.h"
#include "animbox/path_points.h"
#include "runtime/base/degrees.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/clock.h"

namespace animbox {

namespace {

using rt::kDegreesPerRadian;
using rt::kRadiansPerDegree;
using rt::TickDiff;
// Below this |sin(heading)| the distance to a path point is read from dy alone.
constexpr double kSinEpsilon = 1e-9;
constexpr std::int32_t kPathPointBytes = 8;

std::int32_t NormalizedDegrees(std::int32_t angle) {
  std::int32_t a = angle % 360;
  return a < 0 ? a + 360 : a;
}

// The byte offset just past the last whole point of the path.
std::size_t PathEnd(const Advance& a) {
  return PathPointCount(a.path) * static_cast<std::size_t>(kPathPointBytes);
}

struct Target {
  double left = 0;
  double top = 0;
};

// Frame animation of one object (animating, more than one frame): the next frame once the
// current one has been shown for its delay plus the extras; the last loop's end raises
// AnimationFinished and may destroy the object. `changed` tells whether the frame changed: the
// caller marks the object for painting once its step is over (a move in the same step marks
// its old and new places, which covers the frame).
EventResult AnimateFrames(ObjectStore& store, SpriteObject& o, std::uint32_t now, bool& changed) {
  changed = false;
  const sprite::SpritePicture& picture = *o.look.display;
  FrameAnimation& a = o.animation;
  if (!a.running || picture.frameCount() <= 1) return kAllWell;
  if (a.frameStartTick == 0) a.frameStartTick = now;
  const int count = picture.frameCount();
  // An index the picture no longer has reads the last frame's delay and wraps to 0 next.
  const int shown = (a.frameIndex >= 0 && a.frameIndex < count) ? a.frameIndex : count - 1;
  std::int64_t due = static_cast<std::int64_t>(picture.frame(shown).delayMs) + a.frameDelayExtra;
  if (a.frameIndex == 0) due += a.loopDelay;
  if (TickDiff(now, a.frameStartTick) < due) return kAllWell;

  if (a.frameIndex < 0 || ++a.frameIndex >= count) {
    a.frameIndex = 0;
    if (a.loopsLeft > 0 && --a.loopsLeft == 0) {
      a.running = false;
      const ObjectId id = o.id;
      if (EventResult r = store.RaiseEvent(kAnimationFinishedEvent, {id}, id); r != kAllWell) {
        return r;
      }
      if (a.destroyAfterLoops) {
        return store.DestroyById(id) == kBoxDestroyed ? kBoxDestroyed : kObjectDestroyed;
      }
    }
  }
  a.frameStartTick = now;
  changed = true;
  return kAllWell;
}

// One straight step of advanceStep along the heading; the fractional position is kept.
Target StraightStep(const SpriteObject& o) {
  const double r = NormalizedDegrees(o.angle) * kRadiansPerDegree;
  return {o.left + o.advance.step * std::sin(r), o.top - o.advance.step * std::cos(r)};
}

// One path step: the centre walks advanceStep pixels through the points from pathPos on; the
// heading follows the last point examined. Nothing when pathPos lies outside the path.
std::optional<Target> PathStep(ObjectStore& store, SpriteObject& o) {
  Advance& a = o.advance;
  const std::size_t count = PathPointCount(a.path);
  if (a.pathPos < 0 || static_cast<std::size_t>(a.pathPos) >= PathEnd(a)) return std::nullopt;
  const int w = o.look.display ? o.look.display->width() : 0;
  const int h = o.look.display ? o.look.display->height() : 0;
  double cx = o.left + w / 2;
  double cy = o.top + h / 2;
  double remaining = a.step;
  double heading = 0;
  for (std::size_t i = static_cast<std::size_t>(a.pathPos / kPathPointBytes); i < count; ++i) {
    const PathPoint p = PathPointAt(a.path, i);
    const double dx = p.x - cx;
    // -dy, negated as written: a point on the centre itself gives atan2(+0, -0), which heads
    // down (180 degrees).
    const double up = -(p.y - cy);
    heading = std::atan2(dx, up);
    const double s = std::sin(heading);
    const double d = std::fabs(s) > kSinEpsilon ? std::fabs(dx / s) : std::fabs(up);
    const std::int32_t past = static_cast<std::int32_t>((i + 1) * kPathPointBytes);
    if (d != 0 && remaining <= d) {
      cx += remaining * s;
      cy -= remaining * std::cos(heading);
      if (TruncateToPixel(cx) == p.x && TruncateToPixel(cy) == p.y) a.pathPos = past;
      break;
    }
    remaining -= d;
    cx = p.x;
    cy = p.y;
    a.pathPos = past;
  }

  const std::int32_t angle = NormalizedDegrees(TruncateToPixel(heading * kDegreesPerRadian));
  if (angle != o.angle && o.look.rotateFollow) {
    store.InvalidateObject(o);
    o.angle = angle;
    store.RebuildDisplayPicture(o);
    store.InvalidateObject(o);
  } else {
    o.angle = angle;
  }
  const int w2 = o.look.display ? o.look.display->width() : 0;
  const int h2 = o.look.display ? o.look.display->height() : 0;
  return Target{cx - w2 / 2, cy - h2 / 2};
}

bool ShouldStop(const Advance& a, int flags) {
  return (a.boundaryStop == 1 && (flags & kMoveAtEdge) != 0) ||
         (a.boundaryStop != 0 && (flags & kMoveOutside) != 0) ||
         (a.stopOnCollision != 0 && (flags & kMoveCollided) != 0) ||
         ((flags & kMoveOutside) != 0 && a.stopTick == 0 && a.distanceLeft == 0 &&
          a.path.empty());
}

// The automatic advance of one object: the end of a stopping or timed advance, else a step
// once the interval has passed, with the path's end and the stop rules.
EventResult AdvanceObject(CartoonBox& box, SpriteObject& o, std::uint32_t now) {
  Advance& a = o.advance;
  if (a.state == kAdvanceIdle || a.step <= 0) return kAllWell;
  const std::int32_t sinceStep = TickDiff(now, a.lastStepTick);
  // The time limit is a deadline within 2^31 ms of the start: a signed difference keeps it
  // right when the tick count wraps in between.
  const bool timeUp = a.stopTick != 0 && TickDiff(now, a.stopTick) >= 0;
  if ((a.state < 0 && sinceStep >= kAdvanceStoppingMs) || timeUp) return box.StopAdvance(o.id);
  if (a.state < 0 || sinceStep < a.interval) return kAllWell;

  int flags = 0;
  const std::optional<Target> target =
      a.path.empty() ? std::optional<Target>(StraightStep(o)) : PathStep(box.store(), o);
  if (target) {
    const CartoonBox::MoveResult moved = box.MoveObject(o, target->left, target->top);
    if (moved.result != kAllWell) return moved.result;
    flags = moved.flags;
  }

  const bool pathDone = a.pathPos < 0 || static_cast<std::size_t>(a.pathPos) >= PathEnd(a);
  if (!a.path.empty() && pathDone) {
    a.pathPos = 0;
    if (a.pathLoops != 0) {
      if (a.pathLoops <= 1) {
        a.pathLoops = 0;
        a.path.Clear();
        return box.StopAdvance(o.id);
      }
      --a.pathLoops;
    }
  }
  if (ShouldStop(a, flags)) return box.StopAdvance(o.id);

  a.lastStepTick = now;
  if (a.distanceLeft > 0) {
    a.distanceLeft -= a.step;
    if (a.distanceLeft <= 0) a.state = kAdvanceStopping;
  }
  return kAllWell;
}

}  // namespace

void CartoonBox::OnTimer(int timerId) {
  if (timerId != kBoxTimerId) return;
  if (WatchHover() == kBoxDestroyed) return;

  std::uint32_t now = runtime().Now();
  if (ReportWatchedKey(now) == kBoxDestroyed) return;
  if (SteerByKeys(now) == kBoxDestroyed) return;
  // Handlers may add and remove objects: the list is read afresh on every pass, and after a
  // destruction the scan goes on with the object that moved into the same position.
  const ObjectStore::ObjectList& objects = store_.objects();
  std::size_t i = 0;
  while (i < objects.size()) {
    now = runtime().Now();
    SpriteObject& o = *objects[i];
    if (o.expiryTick != 0 && TickDiff(now, o.expiryTick) >= 0) {
      if (store_.DestroyById(o.id) == kBoxDestroyed) return;
      continue;
    }
    if (!o.visible || !HasPicture(o.look.display)) {
      ++i;
      continue;
    }
    bool frameChanged = false;
    EventResult r = AnimateFrames(store_, o, now, frameChanged);
    if (r == kBoxDestroyed) return;
    if (r == kObjectDestroyed) continue;
    const std::int32_t x = o.PixelLeft(), y = o.PixelTop();
    r = RotateObject(o, now);
    if (r == kBoxDestroyed) return;
    if (r == kObjectDestroyed) continue;
    r = AdvanceObject(*this, o, now);
    if (r == kBoxDestroyed) return;
    if (r == kObjectDestroyed) continue;
    // Every frame of one picture has the picture's size, so one area covers old and new frame;
    // an object that changed place meanwhile had both places marked by the move.
    if (frameChanged && o.PixelLeft() == x && o.PixelTop() == y) store_.InvalidateObject(o);
    ++i;
  }

  if (throttle_->Due(now)) {
    UpdateNow();
    throttle_->Repainted(runtime().Now());
  }
}

EventResult CartoonBox::StopAdvance(ObjectId id) {
  SpriteObject* o = store_.FindObject(id);
  if (o == nullptr || o->advance.state == kAdvanceIdle) return kAllWell;
  const bool destroy = o->advance.destroyWhenStopped;
  o->advance = Advance{};
  if (EventResult r = store_.RaiseEvent(kAutoAdvanceStoppedEvent, {id}, id); r != kAllWell) {
    return r;
  }
  if (!destroy) return kAllWell;
  return store_.DestroyById(id) == kBoxDestroyed ? kBoxDestroyed : kObjectDestroyed;
}

}  // namespace animbox
