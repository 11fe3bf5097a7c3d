// The box timer's tick: the hover watch, the object scan (expiry, frame animation, automatic
// advance along the heading or a path) and the repaint throttle.
#include <atomic>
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

// The tick of the last repaint the tick forced, shared by every box. Atomic so that any
// thread may read it; only the main thread writes.
std::atomic<std::uint32_t> lastUpdateTick{0};

std::int32_t NormalizedDegrees(std::int32_t angle) {
  std::int32_t a = angle % 360;
  return a < 0 ? a + 360 : a;
}

// The byte offset just past the last whole point of the path.
std::size_t PathEnd(const SpriteObject& o) {
  return PathPointCount(o.pathPoints) * static_cast<std::size_t>(kPathPointBytes);
}

struct Target {
  double left = 0;
  double top = 0;
};

// Frame animation of one object (animating, more than one frame): the next frame once the
// current one has been shown for its delay plus the extras; the last loop's end raises
// AnimationFinished and may destroy the object.
EventResult AnimateFrames(CartoonBox& box, SpriteObject& o, std::uint32_t now) {
  const sprite::SpritePicture* picture = o.displayPicture;
  if (!o.animating || picture->frameCount() <= 1) return kAllWell;
  if (o.frameStartTick == 0) o.frameStartTick = now;
  const int count = picture->frameCount();
  // An index the picture no longer has reads the last frame's delay and wraps to 0 next.
  const int shown = (o.frameIndex >= 0 && o.frameIndex < count) ? o.frameIndex : count - 1;
  std::int64_t due = static_cast<std::int64_t>(picture->frame(shown).delayMs) + o.frameDelayExtra;
  if (o.frameIndex == 0) due += o.loopDelay;
  if (TickDiff(now, o.frameStartTick) < due) return kAllWell;

  if (o.frameIndex < 0 || ++o.frameIndex >= count) {
    o.frameIndex = 0;
    if (o.loopsLeft > 0 && --o.loopsLeft == 0) {
      o.animating = false;
      const ObjectId id = o.id;
      if (EventResult r = box.RaiseBoxEvent(kAnimationFinishedEvent, {id}, id); r != kAllWell) {
        return r;
      }
      if (o.destroyAfterLoops) {
        return box.DestroyById(id) == kBoxDestroyed ? kBoxDestroyed : kObjectDestroyed;
      }
    }
  }
  o.frameStartTick = now;
  // Every frame of one picture has the picture's size: one area covers old and new frame.
  box.InvalidateObject(o);
  return kAllWell;
}

// One straight step of advanceStep along the heading; the fractional position is kept.
Target StraightStep(const SpriteObject& o) {
  const double r = NormalizedDegrees(o.angle) * kRadiansPerDegree;
  return {o.left + o.advanceStep * std::sin(r), o.top - o.advanceStep * std::cos(r)};
}

// One path step: the centre walks advanceStep pixels through the points from pathPos on; the
// heading follows the last point examined. Nothing when pathPos lies outside the path.
std::optional<Target> PathStep(CartoonBox& box, SpriteObject& o) {
  const std::size_t count = PathPointCount(o.pathPoints);
  if (o.pathPos < 0 || static_cast<std::size_t>(o.pathPos) >= PathEnd(o)) return std::nullopt;
  const int w = o.displayPicture != nullptr ? o.displayPicture->width() : 0;
  const int h = o.displayPicture != nullptr ? o.displayPicture->height() : 0;
  double cx = o.left + w / 2;
  double cy = o.top + h / 2;
  double remaining = o.advanceStep;
  double heading = 0;
  for (std::size_t i = static_cast<std::size_t>(o.pathPos / kPathPointBytes); i < count; ++i) {
    const PathPoint p = PathPointAt(o.pathPoints, i);
    const double dx = p.x - cx;
    const double up = cy - p.y;  // -dy; a point on the centre itself then heads up, not down
    heading = std::atan2(dx, up);
    const double s = std::sin(heading);
    const double d = std::fabs(s) > kSinEpsilon ? std::fabs(dx / s) : std::fabs(up);
    const std::int32_t past = static_cast<std::int32_t>((i + 1) * kPathPointBytes);
    if (d != 0 && remaining <= d) {
      cx += remaining * s;
      cy -= remaining * std::cos(heading);
      if (TruncateToPixel(cx) == p.x && TruncateToPixel(cy) == p.y) o.pathPos = past;
      break;
    }
    remaining -= d;
    cx = p.x;
    cy = p.y;
    o.pathPos = past;
  }

  const std::int32_t angle = NormalizedDegrees(TruncateToPixel(heading * kDegreesPerRadian));
  if (angle != o.angle && o.RotateFollow) {
    box.InvalidateObject(o);
    o.angle = angle;
    box.pool().Release(o.displayPicture);
    box.RebuildDisplayPicture(o);
    box.InvalidateObject(o);
  } else {
    o.angle = angle;
  }
  const int w2 = o.displayPicture != nullptr ? o.displayPicture->width() : 0;
  const int h2 = o.displayPicture != nullptr ? o.displayPicture->height() : 0;
  return Target{cx - w2 / 2, cy - h2 / 2};
}

bool ShouldStop(const SpriteObject& o, int flags) {
  return (o.boundaryStop == 1 && (flags & kMoveAtEdge) != 0) ||
         (o.boundaryStop != 0 && (flags & kMoveOutside) != 0) ||
         (o.stopOnCollision != 0 && (flags & kMoveCollided) != 0) ||
         ((flags & kMoveOutside) != 0 && o.advanceStopTick == 0 && o.distanceLeft == 0 &&
          o.pathPoints.empty());
}

// The automatic advance of one object: the end of a stopping or timed advance, else a step
// once the interval has passed, with the path's end and the stop rules.
EventResult Advance(CartoonBox& box, SpriteObject& o, std::uint32_t now) {
  if (o.advanceState == kAdvanceIdle || o.advanceStep <= 0) return kAllWell;
  const std::int32_t sinceStep = TickDiff(now, o.lastAdvanceTick);
  // The time limit is a deadline within 2^31 ms of the start: a signed difference keeps it
  // right when the tick count wraps in between.
  const bool timeUp = o.advanceStopTick != 0 && TickDiff(now, o.advanceStopTick) >= 0;
  if ((o.advanceState < 0 && sinceStep >= kAdvanceStoppingMs) || timeUp) {
    return box.StopAdvance(o.id);
  }
  if (o.advanceState < 0 || sinceStep < o.advanceInterval) return kAllWell;

  int flags = 0;
  const std::optional<Target> target =
      o.pathPoints.empty() ? std::optional<Target>(StraightStep(o)) : PathStep(box, o);
  if (target) {
    const CartoonBox::MoveResult moved = box.MoveObject(o, target->left, target->top);
    if (moved.result != kAllWell) return moved.result;
    flags = moved.flags;
  }

  const bool pathDone =
      o.pathPos < 0 || static_cast<std::size_t>(o.pathPos) >= PathEnd(o);
  if (!o.pathPoints.empty() && pathDone) {
    o.pathPos = 0;
    if (o.pathLoops != 0) {
      if (o.pathLoops <= 1) {
        o.pathLoops = 0;
        o.pathPoints.Clear();
        return box.StopAdvance(o.id);
      }
      --o.pathLoops;
    }
  }
  if (ShouldStop(o, flags)) return box.StopAdvance(o.id);

  o.lastAdvanceTick = now;
  if (o.distanceLeft > 0) {
    o.distanceLeft -= o.advanceStep;
    if (o.distanceLeft <= 0) o.advanceState = kAdvanceStopping;
  }
  return kAllWell;
}

}  // namespace

std::uint32_t LastUpdateTick() { return lastUpdateTick.load(std::memory_order_relaxed); }

void ResetRepaintThrottle() { lastUpdateTick.store(0, std::memory_order_relaxed); }

void CartoonBox::OnTimer(int timerId) {
  if (timerId != kBoxTimerId) return;
  if (WatchHover() == kBoxDestroyed) return;

  std::uint32_t now = runtime().Now();
  // Handlers may add and remove objects: the list is read afresh on every pass, and after a
  // destruction the scan goes on with the object that moved into the same position.
  std::size_t i = 0;
  while (i < objects_.size()) {
    now = runtime().Now();
    SpriteObject& o = *objects_[i];
    if (o.expiryTick != 0 && TickDiff(now, o.expiryTick) >= 0) {
      if (DestroyById(o.id) == kBoxDestroyed) return;
      continue;
    }
    if (!o.visible || !HasPicture(o.displayPicture)) {
      ++i;
      continue;
    }
    EventResult r = AnimateFrames(*this, o, now);
    if (r == kBoxDestroyed) return;
    if (r == kObjectDestroyed) continue;
    r = Advance(*this, o, now);
    if (r == kBoxDestroyed) return;
    if (r == kObjectDestroyed) continue;
    ++i;
  }

  if (TickDiff(now, lastUpdateTick.load(std::memory_order_relaxed)) > kRepaintThrottleMs) {
    UpdateNow();
    lastUpdateTick.store(runtime().Now(), std::memory_order_relaxed);
  }
}

EventResult CartoonBox::StopAdvance(ObjectId id) {
  SpriteObject* o = FindObject(id);
  if (o == nullptr || o->advanceState == kAdvanceIdle) return kAllWell;
  const bool destroy = o->destroyWhenStopped;
  o->advanceState = kAdvanceIdle;
  o->advanceInterval = 0;
  o->advanceStep = 0;
  o->boundaryStop = 0;
  o->stopOnCollision = 0;
  o->pathPos = 0;
  o->pathLoops = 0;
  o->destroyWhenStopped = false;
  o->lastAdvanceTick = 0;
  o->distanceLeft = 0;
  o->advanceStopTick = 0;
  o->lastCollidedId = 0;
  o->pathPoints.Clear();
  if (EventResult r = RaiseBoxEvent(kAutoAdvanceStoppedEvent, {id}, id); r != kAllWell) return r;
  if (!destroy) return kAllWell;
  return DestroyById(id) == kBoxDestroyed ? kBoxDestroyed : kObjectDestroyed;
}

}  // namespace animbox
