// The box timer's tick on the virtual clock: frame animation, expiry, the straight and path
// advance with their stop rules, events whose handlers destroy things, the speeds on the 64 Hz
// beat and the repaint throttle.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "animbox_fixture.h"
#include "runtime/core/timers.h"

namespace {

using animbox::CartoonBox;
using animbox::kAdvanceIdle;
using animbox::kAdvanceRunning;
using animbox::kAdvanceStopping;
using animbox::kBoxTimerId;
using animbox::ObjectId;
using animbox::SpriteObject;
using boxtest::BoxWindow;
using boxtest::SolidPng;

constexpr std::int32_t kChanged = animbox::kObjectPositionChangedEvent;
constexpr std::int32_t kDestroying = animbox::kObjectDestroyingEvent;
constexpr std::int32_t kCollided = animbox::kObjectCollidedEvent;
constexpr std::int32_t kHitBoundary = animbox::kObjectHitBoundaryEvent;
constexpr std::int32_t kLeftBox = animbox::kObjectLeftBoxEvent;
constexpr std::int32_t kStopped = animbox::kAutoAdvanceStoppedEvent;
constexpr std::int32_t kFinished = animbox::kAnimationFinishedEvent;

// One event the box raised: index, arguments and the tick it came at.
struct Raised {
  std::int32_t index = 0;
  std::vector<std::int32_t> args;
  std::uint32_t tick = 0;
};

// Records the chosen events of the box; `then` runs inside each handler after recording.
class EventLog {
 public:
  EventLog(BoxWindow& w, std::initializer_list<std::int32_t> indices) {
    for (std::int32_t index : indices) {
      w.OnBoxEvent(index, [this, &w](rt::EventRecord& r) {
        raised.push_back({r.eventIndex,
                          std::vector<std::int32_t>(r.args.begin(), r.args.begin() + r.argCount),
                          w.runtime.Now()});
        if (then) then(r);
      });
    }
  }
  int Count(std::int32_t index) const {
    int n = 0;
    for (const Raised& e : raised) n += e.index == index ? 1 : 0;
    return n;
  }
  std::vector<std::int32_t> Indices() const {
    std::vector<std::int32_t> out;
    for (const Raised& e : raised) out.push_back(e.index);
    return out;
  }

  std::vector<Raised> raised;
  std::function<void(rt::EventRecord&)> then;
};

// A blank object at (left, top) with `frames` frames of w x h opaque pixels, each of `delayMs`.
ObjectId Blank(BoxWindow& w, int left, int top, int width, int height, int frames = 1,
               std::int32_t delayMs = 10, bool visible = true) {
  const ObjectId id = w.box->CreateObject(nullptr, left, top, visible, {});
  for (int f = 0; f < frames; ++f) {
    const std::uint32_t argb = 0xFF204060u + static_cast<std::uint32_t>(f);
    w.box->store().AddObjectPicture(id, SolidPng(width, height, argb), -1, delayMs);
  }
  return id;
}

animbox::AdvanceRequest Step(std::int32_t step, std::int32_t interval) {
  animbox::AdvanceRequest r;
  r.step = step;
  r.interval = interval;
  return r;
}

// Runs the loop 1 ms at a time until `until` (or until `done` says so), calling `each` after
// every round: every timer beat is seen.
void RunUntil(BoxWindow& w, std::uint32_t until, const std::function<bool()>& each) {
  while (static_cast<std::int32_t>(w.runtime.Now() - until) < 0) {
    w.runtime.Delay(1);
    if (each()) return;
  }
}

// A box whose timer is stopped: each tick is one OnTimer call at the clock the test has set.
class ManualTick : public ::testing::Test {
 protected:
  explicit ManualTick(std::vector<sprite::CartoonObjectData> templates = {})
      : w(std::move(templates)) {
    w.box->KillTimer(kBoxTimerId);
  }
  void Tick() { w.box->OnTimer(kBoxTimerId); }
  SpriteObject& Obj(ObjectId id) { return *w.box->store().FindObject(id); }

  BoxWindow w;
};

// ---------------------------------------------------------------------------------------------
// Frame animation

struct LoopCase {
  const char* name;
  std::int32_t frameDelayExtra;
  std::int32_t loopDelay;
  bool destroyAfterLoops;
};

class FrameAnimation : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FrameAnimation, ThreeFramesPlayTwiceEachLastingItsDueThenFinish) {
  const LoopCase& c = GetParam();
  BoxWindow w;
  EventLog log(w, {kFinished, kDestroying});
  const ObjectId id = Blank(w, 10, 10, 4, 4, 3, 10);
  w.box->store().PlayAnimation(id, 2, c.destroyAfterLoops, c.frameDelayExtra, c.loopDelay);

  struct Change {
    std::uint32_t tick;
    std::int32_t shown;  // the frame that was shown until this change
  };
  std::vector<Change> changes;
  std::int32_t shown = 0;
  std::optional<std::uint32_t> start;
  log.then = [&](rt::EventRecord& r) {
    if (r.eventIndex != kFinished) return;
    const SpriteObject& o = *w.box->store().FindObject(id);
    EXPECT_EQ(o.animation.frameIndex, 0);
    EXPECT_EQ(o.animation.loopsLeft, 0);
    EXPECT_FALSE(o.animation.running);
    changes.push_back({w.runtime.Now(), shown});
    shown = 0;
  };
  RunUntil(w, 2000, [&] {
    const SpriteObject* o = w.box->store().FindObject(id);
    if (o == nullptr) return true;
    if (!start && o->animation.frameStartTick != 0) start = o->animation.frameStartTick;
    if (o->animation.frameIndex != shown) {
      changes.push_back({w.runtime.Now(), shown});
      shown = o->animation.frameIndex;
    }
    return !o->animation.running;
  });

  ASSERT_TRUE(start.has_value());
  ASSERT_EQ(changes.size(), 6u);
  std::uint32_t from = *start;
  for (const Change& ch : changes) {
    const std::int32_t due = 10 + c.frameDelayExtra + (ch.shown == 0 ? c.loopDelay : 0);
    const std::int32_t lasted = static_cast<std::int32_t>(ch.tick - from);
    EXPECT_GE(lasted, due) << "frame " << ch.shown << " changed at " << ch.tick;
    EXPECT_LE(lasted, due + 16) << "frame " << ch.shown << " changed at " << ch.tick;
    from = ch.tick;
  }
  EXPECT_EQ(log.Count(kFinished), 1);
  if (c.destroyAfterLoops) {
    EXPECT_EQ(log.Indices(), (std::vector<std::int32_t>{kFinished, kDestroying}));
    EXPECT_EQ(log.raised.back().tick, changes.back().tick);
    EXPECT_EQ(w.box->store().FindObject(id), nullptr);
  } else {
    EXPECT_EQ(log.Indices(), (std::vector<std::int32_t>{kFinished}));
    ASSERT_NE(w.box->store().FindObject(id), nullptr);
    EXPECT_EQ(w.box->store().FindObject(id)->animation.frameIndex, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Delays, FrameAnimation,
    ::testing::Values(LoopCase{"Extra50Destroyed", 50, 0, true},
                      LoopCase{"LoopDelay100Kept", 0, 100, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FrameAnimationOneFrame, NeverChangesNorFinishes) {
  BoxWindow w;
  EventLog log(w, {kFinished, kDestroying});
  const ObjectId id = Blank(w, 10, 10, 4, 4, 1, 10);
  w.box->store().PlayAnimation(id, 1, true, 0, 0);
  w.runtime.Delay(500);
  const SpriteObject* o = w.box->store().FindObject(id);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->animation.frameIndex, 0);
  EXPECT_TRUE(o->animation.running);
  EXPECT_TRUE(log.raised.empty());
}

class FrameChange : public ManualTick {};

TEST_F(FrameChange, RepaintsTheObjectWithItsNextFrame) {
  const ObjectId id = Blank(w, 10, 20, 4, 3, 2, 10);
  w.box->store().PlayAnimation(id, 0, false, 0, 0);
  w.runtime.Delay(30);
  Tick();  // the first frame starts
  w.runtime.Delay(10);
  ASSERT_TRUE(w.window->invalidAreas().empty());
  Tick();
  EXPECT_EQ(w.box->store().FindObject(id)->animation.frameIndex, 1);
  ASSERT_EQ(w.window->invalidAreas().size(), 1u);
  EXPECT_EQ(w.window->invalidAreas()[0], (rt::Rect{10, 20, 14, 23}));
  w.window->UpdateNow();
  EXPECT_EQ(w.window->framebuffer().at(11, 21), 0x204061u);
}

// A frame change in the same tick as a step: the move marks both places, and a refused step
// leaves the frame change to mark the place the object stayed at.
TEST_F(FrameChange, WithAStepRepaintsWhereTheObjectWasAndIs) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused step" : "step");
    const ObjectId id = Blank(w, 10, 20, 4, 3, 2, 10);
    w.box->store().PlayAnimation(id, 0, false, 0, 0);
    w.box->store().AutoAdvance(id, Step(5, 0));
    Obj(id).angle = 90;  // to the right
    w.OnBoxEvent(animbox::kObjectPositionChangingEvent, [refused](rt::EventRecord& r) {
      r.hasReturn = refused;
      r.returnValue = 0;
    });
    w.runtime.Delay(30);
    Tick();  // the first frame starts, and the first step
    w.window->UpdateNow();
    // The step to the right leaves the top a hair below 20: it shows at 19.
    const std::int32_t x = Obj(id).PixelLeft(), y = Obj(id).PixelTop();
    w.runtime.Delay(10);
    Tick();
    EXPECT_EQ(Obj(id).animation.frameIndex, 1);
    EXPECT_EQ(Obj(id).PixelLeft(), refused ? 10 : x + 5);
    const auto covered = [&](int px, int py) {
      for (const rt::Rect& r : w.window->invalidAreas()) {
        if (r.Contains({px, py})) return true;
      }
      return false;
    };
    EXPECT_TRUE(covered(x, y) && covered(x + 3, y + 2)) << "where it was";
    const std::int32_t nx = Obj(id).PixelLeft(), ny = Obj(id).PixelTop();
    EXPECT_TRUE(covered(nx, ny) && covered(nx + 3, ny + 2)) << "where it is";
    w.box->store().DestroyById(id);
    w.window->UpdateNow();
  }
}

// ---------------------------------------------------------------------------------------------
// Expiry and visibility

TEST(Expiry, AnInvisibleObjectNeitherMovesNorAnimatesButExpires) {
  sprite::CartoonObjectData d;
  d.picture = SolidPng(4, 4, 0xFF112233u);
  d.ExistTime = 200;
  BoxWindow w({d});
  EventLog log(w, {kDestroying});
  const ObjectId id = w.box->CreateObject(w.Template(0), 30, 40, false, {});
  w.box->store().AddObjectPicture(id, SolidPng(4, 4, 0xFF445566u), -1, 10);
  w.box->store().PlayAnimation(id, 0, false, 0, 0);
  w.box->store().AutoAdvance(id, Step(5, 0));

  w.runtime.Delay(150);
  const SpriteObject* o = w.box->store().FindObject(id);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->left, 30.0);
  EXPECT_EQ(o->top, 40.0);
  EXPECT_EQ(o->animation.frameIndex, 0);
  EXPECT_EQ(o->animation.frameStartTick, 0u);

  w.runtime.Delay(100);
  EXPECT_EQ(w.box->store().FindObject(id), nullptr);
  ASSERT_EQ(log.raised.size(), 1u);
  EXPECT_GE(log.raised[0].tick, 200u);
  EXPECT_LE(log.raised[0].tick, 216u);
}

// The tick count wraps after 49.7 days: an object living across the wrap still lives its time.
TEST(Expiry, AnObjectLivingAcrossTheClockWrapExpiresOnTime) {
  sprite::CartoonObjectData d;
  d.picture = SolidPng(4, 4, 0xFF112233u);
  d.ExistTime = 500;
  rt::HeadlessBackend::Options clock;
  clock.startTick = 0xFFFFFF00u;
  BoxWindow w({d}, {}, nullptr, clock);
  const ObjectId id = w.box->CreateObject(w.Template(0), 30, 40, true, {});
  w.runtime.Delay(400);
  EXPECT_NE(w.box->store().FindObject(id), nullptr);
  w.runtime.Delay(120);
  EXPECT_EQ(w.box->store().FindObject(id), nullptr);
}

class ExpiryTogether : public ManualTick {
 protected:
  static std::vector<sprite::CartoonObjectData> Templates() {
    sprite::CartoonObjectData d;
    d.picture = SolidPng(4, 4, 0xFF112233u);
    d.ExistTime = 100;
    return {d};
  }
  ExpiryTogether() : ManualTick(Templates()) {}
};

TEST_F(ExpiryTogether, BothObjectsGoInOneTickAndTheScanGoesOn) {
  EventLog log(w, {kDestroying});
  const ObjectId a = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  const ObjectId b = w.box->CreateObject(w.Template(0), 10, 0, true, {});
  const ObjectId after = Blank(w, 50, 50, 4, 4);
  w.box->store().AutoAdvance(after, Step(1, 0));
  w.runtime.Delay(99);
  Tick();
  EXPECT_EQ(w.box->store().objects().size(), 3u);
  w.runtime.Delay(1);
  Tick();
  EXPECT_EQ(w.box->store().FindObject(a), nullptr);
  EXPECT_EQ(w.box->store().FindObject(b), nullptr);
  ASSERT_EQ(log.raised.size(), 2u);
  EXPECT_EQ(log.raised[0].args, std::vector<std::int32_t>{a});
  EXPECT_EQ(log.raised[1].args, std::vector<std::int32_t>{b});
  EXPECT_EQ(log.raised[0].tick, log.raised[1].tick);
  // The object that moved into the expired ones' place still took its steps.
  EXPECT_EQ(Obj(after).PixelTop(), 48);
}

// ---------------------------------------------------------------------------------------------
// Straight advance

// A distance used up by the third step of 10, whether it ends within that step (25) or
// exactly on it (30).
class Distance : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(Distance, ThreeStepsOfTenThenTheAdvanceStopsAfter200Ms) {
  BoxWindow w;
  EventLog log(w, {kStopped});
  const ObjectId id = Blank(w, 50, 100, 4, 4);
  animbox::AdvanceRequest r = Step(10, 0);
  r.distance = GetParam();
  w.box->store().AutoAdvance(id, r);

  std::vector<std::uint32_t> steps;
  double top = 100;
  RunUntil(w, 1000, [&] {
    const SpriteObject& o = *w.box->store().FindObject(id);
    if (o.top != top) {
      steps.push_back(w.runtime.Now());
      top = o.top;
      EXPECT_EQ(o.advance.state, steps.size() < 3 ? kAdvanceRunning : kAdvanceStopping);
    }
    return !log.raised.empty();
  });
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(top, 70.0);
  ASSERT_EQ(log.raised.size(), 1u);
  const std::int32_t after = static_cast<std::int32_t>(log.raised[0].tick - steps.back());
  EXPECT_GE(after, 200);
  EXPECT_LE(after, 216);
  const SpriteObject& o = *w.box->store().FindObject(id);
  EXPECT_EQ(o.advance.state, kAdvanceIdle);
  EXPECT_EQ(o.top, 70.0);
}

INSTANTIATE_TEST_SUITE_P(UsedUp, Distance, ::testing::Values(25, 30));

// The deadline sits 150 ms after the start, between the steps at 100 and 200; one case puts
// the tick count's wrap between the start and the deadline, one puts the deadline exactly on
// tick 0 (which as a stop tick would mean "no limit").
class TimeLimit : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(TimeLimit, EndsTheAdvanceAtTheFirstTickAtOrAfterIt) {
  rt::HeadlessBackend::Options clock;
  clock.startTick = GetParam();
  BoxWindow w({}, {}, nullptr, clock);
  EventLog log(w, {kStopped});
  const ObjectId id = Blank(w, 50, 100, 4, 4);
  const std::uint32_t start = w.runtime.Now();
  animbox::AdvanceRequest r = Step(5, 100);
  r.timeLimit = 150;
  w.box->store().AutoAdvance(id, r);
  w.runtime.Delay(400);

  ASSERT_EQ(log.raised.size(), 1u);
  const std::int32_t at = static_cast<std::int32_t>(log.raised[0].tick - start);
  EXPECT_GE(at, 150);
  EXPECT_LE(at, 166);
  EXPECT_EQ(w.box->store().FindObject(id)->top, 95.0);  // the one step at 100 ms
}

INSTANTIATE_TEST_SUITE_P(Starts, TimeLimit, ::testing::Values(1000u, 0xFFFFFFA0u, 0u - 150u));

// A deadline that falls exactly on a beat (the eighth beat lies 125 ms after the first) ends
// the advance on that beat, not on the one after it.
TEST(TimeLimitOnABeat, EndsTheAdvanceOnTheBeatItFallsOn) {
  BoxWindow w;
  EventLog log(w, {kStopped});
  const ObjectId id = Blank(w, 50, 100, 4, 4);
  const std::uint32_t start = w.runtime.Now();
  animbox::AdvanceRequest r = Step(5, 1000);
  r.timeLimit = 125;
  w.box->store().AutoAdvance(id, r);
  w.runtime.Delay(300);
  ASSERT_EQ(log.raised.size(), 1u);
  EXPECT_EQ(static_cast<std::int32_t>(log.raised[0].tick - start), 125);
}

class StraightStep : public ManualTick {};

// The step keeps the fraction: later steps stay on top 99 instead of climbing a pixel each.
TEST_F(StraightStep, HeadingNinetyShowsTopNinetyNineAfterTheFirstStepAndKeepsIt) {
  const ObjectId id = Blank(w, 20, 100, 4, 4);
  Obj(id).angle = 90;
  w.box->store().AutoAdvance(id, Step(10, 0));
  for (int step = 1; step <= 3; ++step) {
    Tick();
    EXPECT_EQ(Obj(id).PixelLeft(), 20 + 10 * step) << "step " << step;
    EXPECT_EQ(Obj(id).PixelTop(), 99) << "step " << step;
  }
  EXPECT_LT(Obj(id).top, 100.0);
  EXPECT_GT(Obj(id).top, 99.999);
}

TEST_F(StraightStep, HeadingsOutsideZeroTo359AreTakenModulo360) {
  struct Case {
    std::int32_t angle;
    int left, top;  // whole pixels after one step of 10 from (100, 100)
  };
  for (const Case& c : {Case{0, 100, 90}, Case{-90, 90, 100}, Case{450, 110, 99},
                        Case{180, 100, 110}, Case{-180, 100, 110}, Case{270, 90, 100}}) {
    const ObjectId id = Blank(w, 100, 100, 4, 4);
    Obj(id).angle = c.angle;
    w.box->store().AutoAdvance(id, Step(10, 0));
    Tick();
    EXPECT_EQ(Obj(id).PixelLeft(), c.left) << "angle " << c.angle;
    EXPECT_EQ(Obj(id).PixelTop(), c.top) << "angle " << c.angle;
    w.box->store().DestroyAllObjects();
  }
}

TEST_F(StraightStep, AFallingObjectCrossesTheBottomLeavesStopsAndIsDestroyed) {
  EventLog log(w, {kDestroying, kHitBoundary, kLeftBox, kStopped});
  const ObjectId id = Blank(w, 50, 135, 10, 10);
  Obj(id).angle = 180;
  animbox::AdvanceRequest r = Step(10, 0);
  r.destroyWhenStopped = true;
  w.box->store().AutoAdvance(id, r);
  Tick();  // top 145: straddles the bottom edge
  ASSERT_EQ(log.raised.size(), 1u);
  EXPECT_EQ(log.raised[0].index, kHitBoundary);
  EXPECT_EQ(log.raised[0].args, (std::vector<std::int32_t>{id, 50, 135, 8}));
  Tick();  // top 155: entirely below
  EXPECT_EQ(log.Indices(),
            (std::vector<std::int32_t>{kHitBoundary, kLeftBox, kStopped, kDestroying}));
  for (const Raised& e : log.raised) EXPECT_EQ(e.args[0], id);
  EXPECT_EQ(w.box->store().FindObject(id), nullptr);
}

struct BoundaryCase {
  const char* name;
  std::int32_t boundaryStop;
  std::int32_t distance;
  std::optional<int> stopsAtLeft;  // none: still running after six steps
};

class BoundaryStop : public ManualTick, public ::testing::WithParamInterface<BoundaryCase> {};

// A 10 x 10 object heading right from left 175 in the 200-wide box: 185 inside, 195 across
// the right edge, 205 outside.
TEST_P(BoundaryStop, StopsWhereItsRuleSays) {
  const BoundaryCase& c = GetParam();
  EventLog log(w, {kStopped});
  const ObjectId id = Blank(w, 175, 50, 10, 10);
  Obj(id).angle = 90;
  animbox::AdvanceRequest r = Step(10, 0);
  r.boundaryStop = c.boundaryStop;
  r.distance = c.distance;
  w.box->store().AutoAdvance(id, r);
  std::optional<int> stoppedAt;
  log.then = [&](rt::EventRecord&) { stoppedAt = Obj(id).PixelLeft(); };
  for (int i = 0; i < 6 && !stoppedAt; ++i) Tick();
  EXPECT_EQ(stoppedAt, c.stopsAtLeft);
  if (!c.stopsAtLeft) {
    EXPECT_EQ(Obj(id).PixelLeft(), 235);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, BoundaryStop,
    ::testing::Values(BoundaryCase{"OneStopsAtTheEdge", 1, 100, 195},
                      BoundaryCase{"TwoStopsOnceOutside", 2, 100, 205},
                      BoundaryCase{"NoneWithDistanceFliesOn", 0, 100, std::nullopt},
                      BoundaryCase{"NoneWithoutLimitsStopsOnceOutside", 0, 0, 205}),
    [](const auto& p) { return std::string(p.param.name); });

class Collision : public ManualTick, public ::testing::WithParamInterface<std::int32_t> {};

// The mover (10 x 10 from left 20, heading right) first overlaps the other (at 45) at left 40.
TEST_P(Collision, StopOnCollisionEndsTheAdvanceAtTheFirstOverlap) {
  const std::int32_t stopOnCollision = GetParam();
  EventLog log(w, {kCollided, kStopped});
  const ObjectId other = Blank(w, 45, 50, 10, 10);
  const ObjectId mover = Blank(w, 20, 50, 10, 10);
  Obj(other).collideAllowed = Obj(mover).collideAllowed = true;
  Obj(other).type = 2;
  Obj(mover).type = 1;
  Obj(mover).angle = 90;
  animbox::AdvanceRequest r = Step(10, 0);
  r.stopOnCollision = stopOnCollision;
  w.box->store().AutoAdvance(mover, r);
  Tick();
  Tick();
  ASSERT_EQ(log.Count(kCollided), 1);
  EXPECT_EQ(log.raised[0].args, (std::vector<std::int32_t>{mover, 30, 49, other}));
  Tick();
  if (stopOnCollision != 0) {
    EXPECT_EQ(log.Indices(), (std::vector<std::int32_t>{kCollided, kStopped}));
    EXPECT_EQ(Obj(mover).PixelLeft(), 40);
    EXPECT_EQ(Obj(mover).advance.state, kAdvanceIdle);
  } else {
    EXPECT_EQ(log.Indices(), (std::vector<std::int32_t>{kCollided}));
    EXPECT_EQ(Obj(mover).PixelLeft(), 50);
    EXPECT_EQ(Obj(mover).advance.state, kAdvanceRunning);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, Collision, ::testing::Values(0, 1));

// ---------------------------------------------------------------------------------------------
// Handlers destroying the object or the box inside the tick's events

// Who ends B: the handler destroys B or the box; or nobody, B going by its own
// destroyAfterLoops / destroyWhenStopped.
enum class Doom { kSubject, kBox, kItself };

struct HandlerCase {
  const char* name;
  std::int32_t event;  // raised about the middle object B in this tick
  Doom doom;
};

class DestroyingHandlers : public ManualTick,
                           public ::testing::WithParamInterface<HandlerCase> {};

// A, B and C in list order; A and C fall 1 px per tick. B raises the event in the first tick:
// AnimationFinished (its last loop ends), AutoAdvanceStopped (its time limit is up),
// ObjectDestroying (it expires) or ObjectPositionChanged (it takes a step).
TEST_P(DestroyingHandlers, TheTickGoesOnAtTheSamePlaceOrReturns) {
  const HandlerCase& c = GetParam();
  w.runtime.Delay(200);
  const ObjectId a = Blank(w, 10, 20, 4, 4);
  const ObjectId b = Blank(w, 50, 20, 4, 4, 2, 10);
  const ObjectId cc = Blank(w, 90, 20, 4, 4);
  for (ObjectId id : {a, cc}) {
    Obj(id).angle = 180;
    w.box->store().AutoAdvance(id, Step(1, 0));
  }
  SpriteObject& mid = Obj(b);
  switch (c.event) {
    case kFinished:
      w.box->store().PlayAnimation(b, 1, c.doom == Doom::kItself, 0, 0);
      mid.animation.frameIndex = 1;
      mid.animation.frameStartTick = w.runtime.Now() - 50;
      break;
    case kStopped: {
      animbox::AdvanceRequest r = Step(1, 1000);
      r.timeLimit = 1;
      r.destroyWhenStopped = c.doom == Doom::kItself;
      w.box->store().AutoAdvance(b, r);
      break;
    }
    case kDestroying:
      mid.expiryTick = w.runtime.Now() + 1;
      break;
    case kChanged:
      w.box->store().AutoAdvance(b, Step(1, 0));
      break;
  }
  w.runtime.Delay(5);

  EventLog log(w, {c.event});
  // The box type's throttle outlives the box.
  const animbox::RepaintThrottle& throttle = w.box->repaintThrottle();
  bool acted = false;
  log.then = [&](rt::EventRecord& r) {
    if (acted || r.args[0] != b) return;
    acted = true;
    if (c.doom == Doom::kSubject) w.box->store().DestroyById(b);
    if (c.doom == Doom::kBox) w.runtime.DestroyControl(boxtest::kBox);
  };
  Tick();
  ASSERT_TRUE(acted);
  if (c.doom == Doom::kBox) {
    EXPECT_EQ(w.runtime.FindControl(boxtest::kBox), nullptr);
    EXPECT_EQ(throttle.lastUpdateTick(), 0u) << "the tick went on after the box was gone";
    return;
  }
  EXPECT_EQ(w.box->store().FindObject(b), nullptr);
  EXPECT_EQ(Obj(a).PixelTop(), 21);
  EXPECT_EQ(Obj(cc).PixelTop(), 21) << "the object after the destroyed one was skipped";
}

INSTANTIATE_TEST_SUITE_P(
    Events, DestroyingHandlers,
    ::testing::Values(HandlerCase{"FinishedObject", kFinished, Doom::kSubject},
                      HandlerCase{"FinishedBox", kFinished, Doom::kBox},
                      HandlerCase{"FinishedDestroysAfterLoops", kFinished, Doom::kItself},
                      HandlerCase{"StoppedObject", kStopped, Doom::kSubject},
                      HandlerCase{"StoppedBox", kStopped, Doom::kBox},
                      HandlerCase{"StoppedDestroysWhenStopped", kStopped, Doom::kItself},
                      HandlerCase{"DestroyingObject", kDestroying, Doom::kSubject},
                      HandlerCase{"DestroyingBox", kDestroying, Doom::kBox},
                      HandlerCase{"PositionChangedObject", kChanged, Doom::kSubject},
                      HandlerCase{"PositionChangedBox", kChanged, Doom::kBox}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// StopAdvance

class StopAdvance : public ManualTick {};

TEST_F(StopAdvance, ClearsTheAdvanceRaisesOnceAndDestroysWhenAsked) {
  EventLog log(w, {kStopped, kDestroying});
  const ObjectId id = Blank(w, 50, 50, 10, 10);
  animbox::AdvanceRequest r = Step(4, 30);
  r.distance = 80;
  r.timeLimit = 500;
  r.stopOnCollision = 1;
  r.boundaryStop = 2;
  const std::int32_t path[] = {0, 20, 0};
  r.path = path;
  r.pathLoops = 3;
  w.box->store().AutoAdvance(id, r);
  Obj(id).advance.lastCollidedId = 7;

  EXPECT_EQ(w.box->StopAdvance(id), animbox::kAllWell);
  const SpriteObject& o = Obj(id);
  EXPECT_EQ(o.advance.state, kAdvanceIdle);
  EXPECT_EQ(o.advance.step, 0);
  EXPECT_EQ(o.advance.interval, 0);
  EXPECT_EQ(o.advance.distanceLeft, 0);
  EXPECT_EQ(o.advance.stopTick, 0u);
  EXPECT_EQ(o.advance.stopOnCollision, 0);
  EXPECT_EQ(o.advance.boundaryStop, 0);
  EXPECT_TRUE(o.advance.path.empty());
  EXPECT_EQ(o.advance.pathLoops, 0);
  EXPECT_EQ(o.advance.lastCollidedId, 0);
  EXPECT_EQ(log.Indices(), std::vector<std::int32_t>{kStopped});
  // Idle, or no such object: nothing is raised.
  EXPECT_EQ(w.box->StopAdvance(id), animbox::kAllWell);
  EXPECT_EQ(w.box->StopAdvance(id + 1), animbox::kAllWell);
  EXPECT_EQ(log.raised.size(), 1u);

  animbox::AdvanceRequest d = Step(4, 30);
  d.destroyWhenStopped = true;
  w.box->store().AutoAdvance(id, d);
  EXPECT_EQ(w.box->StopAdvance(id), animbox::kObjectDestroyed);
  EXPECT_EQ(log.Indices(), (std::vector<std::int32_t>{kStopped, kStopped, kDestroying}));
  EXPECT_EQ(w.box->store().FindObject(id), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Path advance

struct Pose {
  int left, top, angle;
  bool operator==(const Pose&) const = default;
};
void PrintTo(const Pose& p, std::ostream* os) {
  *os << "(" << p.left << ", " << p.top << " @" << p.angle << ")";
}

struct PathCase {
  const char* name;
  std::int32_t pathLoops;
  int passes;  // full passes before the stop; 0: still running after them
};

class PathAdvance : public ManualTick, public ::testing::WithParamInterface<PathCase> {};

// A 10 x 10 object at (50, 50), centre (55, 55), steps 10 through (75, 55) and (75, 75).
TEST_P(PathAdvance, WalksPointByPointAndHeadsForEachPoint) {
  const PathCase& c = GetParam();
  EventLog log(w, {kStopped});
  const ObjectId id = Blank(w, 50, 50, 10, 10);
  animbox::AdvanceRequest r = Step(10, 0);
  const std::int32_t path[] = {0, 20, 0, 0, 20, 20};
  r.path = path;
  r.pathLoops = c.pathLoops;
  w.box->store().AutoAdvance(id, r);

  const std::vector<Pose> first = {{60, 50, 90}, {70, 50, 90}, {70, 60, 180}, {70, 70, 180}};
  const std::vector<Pose> again = {{70, 60, 0}, {70, 50, 0}, {70, 60, 180}, {70, 70, 180}};
  std::vector<Pose> expected = first;
  const int passes = c.passes != 0 ? c.passes : 5;
  for (int p = 1; p < passes; ++p) expected.insert(expected.end(), again.begin(), again.end());

  std::vector<Pose> walked;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Tick();
    const SpriteObject& o = Obj(id);
    walked.push_back({o.PixelLeft(), o.PixelTop(), o.angle});
    if (o.advance.state == kAdvanceIdle) break;
  }
  EXPECT_EQ(walked, expected);
  if (c.passes != 0) {
    EXPECT_EQ(log.raised.size(), 1u);
    EXPECT_TRUE(Obj(id).advance.path.empty());
  } else {
    EXPECT_TRUE(log.raised.empty());
    EXPECT_EQ(Obj(id).advance.state, kAdvanceRunning);
    EXPECT_EQ(Obj(id).advance.pathLoops, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, PathAdvance,
                         ::testing::Values(PathCase{"Once", 1, 1}, PathCase{"Thrice", 3, 3},
                                           PathCase{"Endless", 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

class PathOnTheCentre : public ManualTick {};

// A point on the centre itself is passed at once; its heading is atan2(+0, -0), straight down.
// The points are placed from the whole-pixel centre, but the walk starts from the real one:
// half a pixel off, the point (55, 55) lies up and to the left (heading 315) and the object is
// walked onto it.
TEST_F(PathOnTheCentre, IsPassedWithoutMovingOnlyWhenTheRealCentreIsOnIt) {
  struct Case {
    double left, top;
    int angle;
  };
  EventLog log(w, {kStopped});
  for (const Case& c : {Case{50.0, 50.0, 180}, Case{50.5, 50.5, 315}}) {
    SCOPED_TRACE(c.left);
    log.raised.clear();
    const ObjectId id = Blank(w, 50, 50, 10, 10);
    Obj(id).left = c.left;
    Obj(id).top = c.top;
    Obj(id).angle = 90;
    animbox::AdvanceRequest r = Step(10, 0);
    const std::int32_t path[] = {0, 0, 0};
    r.path = path;
    w.box->store().AutoAdvance(id, r);
    Tick();
    EXPECT_EQ(Obj(id).left, 50.0);
    EXPECT_EQ(Obj(id).top, 50.0);
    EXPECT_EQ(Obj(id).angle, c.angle);
    EXPECT_EQ(log.raised.size(), 1u);  // the only pass is over
    w.box->store().DestroyAllObjects();
  }
}

class PathRotation : public ManualTick {
 protected:
  static std::vector<sprite::CartoonObjectData> Templates() {
    sprite::CartoonObjectData d;
    d.picture = SolidPng(10, 4, 0xFF336699u);  // wide: a quarter turn shows
    d.RotateFollow = true;
    return {d};
  }
  PathRotation() : ManualTick(Templates()) {}
};

TEST_F(PathRotation, TheTurnedPictureIsCentredOnThePathAndTheOldOneReleased) {
  const ObjectId id = w.box->CreateObject(w.Template(0), 50, 50, true, {});
  ASSERT_EQ(Obj(id).look.display, Obj(id).look.source);
  animbox::AdvanceRequest r = Step(10, 0);
  const std::int32_t path[] = {0, 30, 0};  // from the centre (55, 52) to (85, 52)
  r.path = path;
  w.box->store().AutoAdvance(id, r);
  Tick();

  const SpriteObject& o = Obj(id);
  EXPECT_EQ(o.angle, 90);
  ASSERT_NE(o.look.display, nullptr);
  const int tw = o.look.display->width(), th = o.look.display->height();
  EXPECT_LT(tw, th);
  EXPECT_EQ(o.PixelLeft(), 65 - tw / 2);
  EXPECT_EQ(o.PixelTop(), 52 - th / 2);
  EXPECT_EQ(w.box->store().pool().RefCount(o.look.source.get()), 1);
  EXPECT_EQ(w.box->store().pool().entryCount(), 2u);
  const sprite::SpritePicture* turned = o.look.display.get();
  Tick();  // same heading: no rebuild
  EXPECT_EQ(o.look.display, turned);
  EXPECT_EQ(w.box->store().pool().entryCount(), 2u);
  EXPECT_EQ(o.PixelLeft(), 75 - tw / 2);
}

// ---------------------------------------------------------------------------------------------
// Speeds on the 64 Hz beat

struct SpeedCase {
  std::int32_t interval;
  int stepsPerSecond;
};

class BeatSpeeds : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(BeatSpeeds, IntervalsUpToABeatStepEveryBeatLongerOnesEverySecond) {
  BoxWindow w;
  ASSERT_EQ(w.runtime.Now(), w.runtime.beatOrigin());
  const ObjectId id = Blank(w, 100, 140, 4, 4);
  w.box->store().AutoAdvance(id, Step(1, GetParam().interval));
  // 64 beats: the first at 15 ms, the 64th at 1000 ms.
  w.runtime.Delay(1010);
  EXPECT_EQ(140 - w.box->store().FindObject(id)->PixelTop(), GetParam().stepsPerSecond);
}

INSTANTIATE_TEST_SUITE_P(Intervals, BeatSpeeds,
                         ::testing::Values(SpeedCase{1, 64}, SpeedCase{10, 64}, SpeedCase{15, 64},
                                           SpeedCase{20, 32}),
                         [](const auto& p) {
                           return "Interval" + std::to_string(p.param.interval);
                         });

// ---------------------------------------------------------------------------------------------
// Repaint throttle

class RepaintThrottle : public ManualTick {};

TEST_F(RepaintThrottle, ForcesARepaintOnlyAfterMoreThan100Ms) {
  struct Case {
    std::uint32_t tick;
    bool forced;
    std::uint32_t lastUpdate;  // lastUpdateTick afterwards
  };
  for (const Case& c : {Case{50, false, 0}, Case{100, false, 0}, Case{101, true, 101},
                        Case{201, false, 101}, Case{202, true, 202}}) {
    w.runtime.Delay(static_cast<std::int32_t>(c.tick - w.runtime.Now()));
    ASSERT_EQ(w.runtime.Now(), c.tick);
    ASSERT_TRUE(w.window->invalidAreas().empty());
    w.box->InvalidateClient({0, 0, 10, 10});
    const std::size_t before = w.backend.presents().size();
    Tick();
    EXPECT_EQ(w.backend.presents().size() - before, c.forced ? 1u : 0u) << "tick " << c.tick;
    EXPECT_EQ(w.window->invalidAreas().empty(), c.forced) << "tick " << c.tick;
    EXPECT_EQ(w.box->repaintThrottle().lastUpdateTick(), c.lastUpdate) << "tick " << c.tick;
  }
}

// Every box of one program shares one throttle: a repaint that one box's tick forced holds
// back the next one in any other box. Another program (another runtime) has its own.
TEST(SharedRepaintThrottle, AllBoxesOfOneProgramShareOneThrottle) {
  constexpr std::uint32_t kSecondId = boxtest::kBoxId + 0x100;
  rt::ControlDescription second;
  second.typeName = animbox::kCartoonBoxTypeName;
  second.controlId = kSecondId;
  second.bounds = {0, 0, 50, 40};
  BoxWindow w({}, {second});
  CartoonBox* other = animbox::FindCartoonBox(w.runtime, {boxtest::kWindowId, kSecondId});
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(&other->repaintThrottle(), &w.box->repaintThrottle());
  w.box->KillTimer(kBoxTimerId);
  other->KillTimer(kBoxTimerId);

  struct Case {
    std::uint32_t tick;
    CartoonBox* ticking;
    bool forced;
  };
  for (const Case& c : {Case{101, w.box, true}, Case{150, other, false}, Case{202, other, true},
                        Case{250, w.box, false}}) {
    w.runtime.Delay(static_cast<std::int32_t>(c.tick - w.runtime.Now()));
    c.ticking->InvalidateClient({0, 0, 10, 10});
    c.ticking->OnTimer(kBoxTimerId);
    EXPECT_EQ(w.window->invalidAreas().empty(), c.forced) << "tick " << c.tick;
    w.window->UpdateNow();
  }

  BoxWindow elsewhere;
  elsewhere.box->KillTimer(kBoxTimerId);
  EXPECT_NE(&elsewhere.box->repaintThrottle(), &w.box->repaintThrottle());
  elsewhere.runtime.Delay(150);
  elsewhere.box->InvalidateClient({0, 0, 10, 10});
  elsewhere.box->OnTimer(kBoxTimerId);
  EXPECT_TRUE(elsewhere.window->invalidAreas().empty()) << "a fresh program's throttle is at 0";
}

}  // namespace
