// The box's keyboard and automatic rotation on the virtual clock, with keys held by script:
// watched keys (interval, the first due key, one report per tick, modifier bits), the steered
// object (turns, moves along the axes or the heading, refusal at an edge or an obstacle, the
// frame action, its interval) and the rotation (its turns, its degree and time limits).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animbox/box_commands.h"
#include "box_moves_fixture.h"

namespace {

using animbox::kBoxTimerId;
using animbox::ObjectId;
using animbox::SpriteObject;
using boxtest::BoxWindow;
using boxtest::EventLog;
using boxtest::Seen;

constexpr std::int32_t kWatched = animbox::kWatchedKeyPressedEvent;
constexpr std::int32_t kRotationStopped = animbox::kAutoRotationStoppedEvent;
constexpr std::int32_t kChanging = animbox::kObjectPositionChangingEvent;
constexpr std::int32_t kChanged = animbox::kObjectPositionChangedEvent;
constexpr std::uint32_t kForever = 1u << 30;
constexpr rt::VirtualKey kA = rt::kVkA;
constexpr rt::VirtualKey kB = rt::kVkA + 1;

// A picture of `frames` opaque w x h frames, each its own colour.
std::unique_ptr<sprite::SpritePicture> Frames(int w, int h, int frames) {
  std::vector<sprite::SpriteFrame> list;
  for (int f = 0; f < frames; ++f) {
    sprite::SpriteFrame frame;
    frame.pixels.assign(static_cast<std::size_t>(w) * h, 0x00102030u + static_cast<std::uint32_t>(f));
    frame.delayMs = 1000;
    list.push_back(std::move(frame));
  }
  return std::make_unique<sprite::SpritePicture>(w, h, std::move(list));
}

// A 200 x 150 box whose timer is stopped: each Tick is one OnTimer at the clock Delay has set.
class Keys : public ::testing::Test {
 protected:
  Keys() { w.box->KillTimer(kBoxTimerId); }
  void Tick() { w.box->OnTimer(kBoxTimerId); }
  void TickAt(std::uint32_t t) {
    w.runtime.Delay(static_cast<std::int32_t>(t - w.runtime.Now()));
    Tick();
  }
  SpriteObject& Obj(ObjectId id) { return *w.box->store().FindObject(id); }
  void Hold(rt::VirtualKey key, std::uint32_t from = 0, std::uint32_t until = kForever) {
    w.backend.HoldKey(key, from, until);
  }

  BoxWindow w;
};

// ---------------------------------------------------------------------------------------------
// Watched keys

TEST_F(Keys, TheFirstDueHeldKeyIsReportedOncePerTickAndAgainAfterItsInterval) {
  EventLog log(w, {kWatched});
  w.box->WatchKey(rt::kVkSpace, 0);  // watched, never held
  w.box->WatchKey(kA, 96);
  w.box->WatchKey(kB, 0);
  Hold(kA, 1000);
  Hold(kB, 1000);

  std::vector<std::int32_t> reported;
  for (std::uint32_t t = 1000; t <= 1128; t += 16) {
    TickAt(t);
    std::vector<Seen> seen = log.Take();
    ASSERT_LE(seen.size(), 1u) << "at " << t;
    reported.push_back(seen.empty() ? 0 : seen[0].args[0]);
  }
  // A at once (never reported), B while A waits its 96 ms, A again at 1096, just due.
  const auto a = static_cast<std::int32_t>(kA), b = static_cast<std::int32_t>(kB);
  EXPECT_EQ(reported, (std::vector<std::int32_t>{a, b, b, b, b, b, a, b, b}));
}

TEST_F(Keys, ReWatchingKeepsTheKeysPlaceAndANegativeIntervalEndsTheWatch) {
  EventLog log(w, {kWatched});
  w.box->WatchKey(kA, 50);
  w.box->WatchKey(kB, 50);
  w.box->WatchKey(kA, 0);  // keeps first place, takes the new interval
  Hold(kA);
  Hold(kB);
  TickAt(100);
  TickAt(116);
  w.box->WatchKey(kA, -1);
  TickAt(132);
  TickAt(148);
  w.box->WatchKey(0, 0);
  w.box->WatchKey(rt::kMaxVirtualKey + 1, 0);
  const auto a = static_cast<std::int32_t>(kA), b = static_cast<std::int32_t>(kB);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kWatched, {a, 0}}, {kWatched, {a, 0}},
                                           {kWatched, {b, 0}}}));
  EXPECT_EQ(w.box->keyboard().watched.entries().size(), 1u);
}

struct ModifierCase {
  const char* name;
  std::vector<rt::VirtualKey> held;
  std::int32_t bits;
};
class WatchedModifiers : public Keys, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(WatchedModifiers, ReportTheModifiersHeldAtTheTick) {
  EventLog log(w, {kWatched});
  w.box->WatchKey(rt::kVkF1, 0);
  Hold(rt::kVkF1);
  for (rt::VirtualKey k : GetParam().held) Hold(k);
  TickAt(20);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kWatched, {static_cast<std::int32_t>(rt::kVkF1),
                                                       GetParam().bits}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Held, WatchedModifiers,
    ::testing::Values(ModifierCase{"None", {}, 0}, ModifierCase{"LeftCtrl", {rt::kVkLControl}, 1},
                      ModifierCase{"RightShift", {rt::kVkRShift}, 2},
                      ModifierCase{"AltAndCtrl", {rt::kVkLMenu, rt::kVkRControl}, 5},
                      ModifierCase{"All", {rt::kVkShift, rt::kVkControl, rt::kVkMenu}, 7}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The steered object

animbox::SteerRequest Steer(std::int32_t step, std::int32_t interval, bool collisions = false,
                            std::int32_t frameAction = 0) {
  animbox::SteerRequest r;
  r.step = step;
  r.interval = interval;
  r.checkCollisions = collisions;
  r.frameAction = frameAction;
  r.keys.turnLeft = rt::kVkA + ('Z' - 'A');
  r.keys.turnRight = rt::kVkA + ('X' - 'A');
  return r;
}

struct MoveCase {
  const char* name;
  std::vector<rt::VirtualKey> held;
  std::int32_t angle;
  bool rotateFollow;
  double left, top;  // after one action from (50, 50)
  std::int32_t angleAfter;
};
class SteerMoves : public Keys, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SteerMoves, TheFirstHeldKeyMovesOrTurnsTheObject) {
  const MoveCase& c = GetParam();
  const ObjectId id = boxtest::Place(w, 50, 50, boxtest::SolidPicture(10, 10));
  Obj(id).angle = c.angle;
  Obj(id).look.rotateFollow = c.rotateFollow;
  w.box->store().RebuildDisplayPicture(Obj(id));
  w.box->SteerObject(id, Steer(4, 0));
  for (rt::VirtualKey k : c.held) Hold(k);
  TickAt(40);
  EXPECT_NEAR(Obj(id).left, c.left, 1e-9);
  EXPECT_NEAR(Obj(id).top, c.top, 1e-9);
  EXPECT_EQ(Obj(id).angle, c.angleAfter);
}

constexpr rt::VirtualKey kZ = rt::kVkA + ('Z' - 'A');
constexpr rt::VirtualKey kX = rt::kVkA + ('X' - 'A');
INSTANTIATE_TEST_SUITE_P(
    Keys, SteerMoves,
    ::testing::Values(
        MoveCase{"UpAlongTheAxis", {rt::kVkUp}, 0, true, 50, 46, 0},
        MoveCase{"DownAlongTheAxis", {rt::kVkDown}, 0, true, 50, 54, 0},
        MoveCase{"LeftAlongTheAxis", {rt::kVkLeft}, 0, true, 46, 50, 0},
        MoveCase{"RightAlongTheAxis", {rt::kVkRight}, 0, true, 54, 50, 0},
        // Not drawn turned: the axes whatever the heading.
        MoveCase{"UpHeading90NotFollowing", {rt::kVkUp}, 90, false, 50, 46, 90},
        // Drawn turned to 90: up is forward (right), down backward, left and right sideways.
        MoveCase{"ForwardHeading90", {rt::kVkUp}, 90, true, 54, 50, 90},
        MoveCase{"BackwardHeading90", {rt::kVkDown}, 90, true, 46, 50, 90},
        MoveCase{"SidewaysLeftHeading90", {rt::kVkLeft}, 90, true, 50, 46, 90},
        MoveCase{"SidewaysRightHeading90", {rt::kVkRight}, 90, true, 50, 54, 90},
        MoveCase{"ForwardHeading180", {rt::kVkUp}, 180, true, 50, 54, 180},
        // Up is listed before right, down before the turn keys.
        MoveCase{"UpBeforeRight", {rt::kVkRight, rt::kVkUp}, 0, false, 50, 46, 0},
        MoveCase{"DownBeforeTurning", {kZ, rt::kVkDown}, 0, false, 50, 54, 0},
        MoveCase{"TurnLeftFrom0", {kZ}, 0, false, 50, 50, 355},
        MoveCase{"TurnRightFrom0", {kX}, 0, false, 50, 50, 5},
        MoveCase{"TurnLeftFrom90", {kZ}, 90, true, 50, 50, 85},
        MoveCase{"NoKeyHeld", {}, 0, false, 50, 50, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keys, SteeringActsOnlyOnceItsIntervalHasElapsed) {
  const ObjectId id = boxtest::Place(w, 50, 50, boxtest::SolidPicture(10, 10));
  w.box->SteerObject(id, Steer(3, 32));
  Hold(rt::kVkRight, 100);
  std::vector<int> lefts;
  for (std::uint32_t t = 84; t <= 196; t += 16) {
    TickAt(t);
    lefts.push_back(Obj(id).PixelLeft());
  }
  // Nothing held at 84; moves at 100 and every 32 ms after it, not in between.
  EXPECT_EQ(lefts, (std::vector<int>{50, 53, 53, 56, 56, 59, 59, 62}));
}

struct RefusalCase {
  const char* name;
  double left;          // start, at top 50, moving right by 4
  bool collisions;      // the collision check
  bool moves;
};
class SteerRefusal : public Keys, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SteerRefusal, AMoveThatWouldCrossAnEdgeOrMeetAnObstacleIsRefusedWhole) {
  const RefusalCase& c = GetParam();
  EventLog log(w, {kChanging, kChanged});
  // An obstacle that may be collided with, of another type, at x 120 .. 129 on the mover's row.
  const ObjectId wall = boxtest::Place(w, 120, 50, boxtest::SolidPicture(10, 10));
  Obj(wall).collideAllowed = true;
  Obj(wall).type = 1;
  const ObjectId id = boxtest::Place(w, c.left, 50, Frames(10, 10, 3));
  w.box->SteerObject(id, Steer(4, 0, c.collisions, animbox::kSteerShowNextFrame));
  Hold(rt::kVkRight);
  TickAt(20);
  const double expected = c.moves ? c.left + 4 : c.left;
  EXPECT_DOUBLE_EQ(Obj(id).left, expected);
  EXPECT_EQ(Obj(id).animation.frameIndex, c.moves ? 1 : 0) << "the frame action";
  EXPECT_EQ(log.Take().size(), c.moves ? 2u : 0u) << "the position events";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteerRefusal,
    ::testing::Values(RefusalCase{"LastColumnOnTheEdge", 186, false, true},
                      RefusalCase{"OnePixelBeyondTheEdge", 187, false, false},
                      RefusalCase{"FractionBeyondTheEdge", 186.5, false, true},
                      RefusalCase{"BesideTheObstacle", 106, true, true},
                      RefusalCase{"IntoTheObstacle", 107, true, false},
                      RefusalCase{"IntoTheObstacleUnchecked", 107, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keys, ObstaclesOfTheSameTypeOrLayerOrNotCollidableDoNotRefuse) {
  const ObjectId id = boxtest::Place(w, 107, 50, boxtest::SolidPicture(10, 10));
  const ObjectId sameType = boxtest::Place(w, 120, 50, boxtest::SolidPicture(10, 10));
  Obj(sameType).collideAllowed = true;
  const ObjectId notCollidable = boxtest::Place(w, 120, 50, boxtest::SolidPicture(10, 10));
  Obj(notCollidable).type = 1;
  w.box->SteerObject(id, Steer(4, 0, true));
  Hold(rt::kVkRight);
  TickAt(20);
  EXPECT_DOUBLE_EQ(Obj(id).left, 111);
}

// An obstacle met first and a near one met only by its transparent column: still refused.
TEST_F(Keys, AnObstacleMetRefusesWhateverTheNearOnesAfterIt) {
  const ObjectId id = boxtest::Place(w, 107, 50, boxtest::SolidPicture(10, 10));
  const ObjectId met = boxtest::Place(w, 120, 50, boxtest::SolidPicture(10, 10));
  const ObjectId near = boxtest::Place(w, 120, 50, boxtest::Picture(10, 10, [](int x, int) {
    return x > 0;
  }));
  for (const ObjectId o : {met, near}) {
    Obj(o).collideAllowed = true;
    Obj(o).type = 1;
  }
  w.box->SteerObject(id, Steer(4, 0, true));
  Hold(rt::kVkRight);
  TickAt(20);
  EXPECT_DOUBLE_EQ(Obj(id).left, 107);
}

TEST_F(Keys, PlayOneLoopStartsTheAnimationOnceAndTheSteeringEndsWithItsObject) {
  const ObjectId id = boxtest::Place(w, 50, 50, Frames(10, 10, 3));
  w.box->SteerObject(id, Steer(2, 0, false, animbox::kSteerPlayOneLoop));
  Hold(rt::kVkUp);
  TickAt(20);
  EXPECT_TRUE(Obj(id).animation.running);
  EXPECT_EQ(Obj(id).animation.loopsLeft, 1);
  EXPECT_FALSE(Obj(id).animation.destroyAfterLoops);
  w.box->store().DestroyById(id);
  TickAt(40);
  EXPECT_EQ(w.box->keyboard().steering.id, 0);
}

TEST_F(Keys, TurningADrawnTurnedObjectKeepsItsCentre) {
  EventLog log(w, {kChanged});
  const ObjectId id = boxtest::Place(w, 40, 60, boxtest::SolidPicture(20, 10));
  Obj(id).look.rotateFollow = true;
  Obj(id).angle = 95;
  w.box->store().RebuildDisplayPicture(Obj(id));  // the box of a picture turned by 95
  const int w95 = Obj(id).look.display->width();
  const int h95 = Obj(id).look.display->height();
  ASSERT_NE(w95, 10);  // not yet the exact quarter turn
  const int cx = 40 + w95 / 2, cy = 60 + h95 / 2;
  w.box->SteerObject(id, Steer(4, 0));
  Hold(kZ);
  TickAt(20);  // 95 - 5 = 90: an exact quarter turn, 10 x 20
  ASSERT_EQ(Obj(id).angle, 90);
  ASSERT_EQ(Obj(id).look.display->width(), 10);
  EXPECT_EQ(Obj(id).PixelLeft() + 10 / 2, cx);
  EXPECT_EQ(Obj(id).PixelTop() + 20 / 2, cy);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kChanged, {id, cx - 5, cy - 10}}}));
}

// ---------------------------------------------------------------------------------------------
// The automatic rotation

struct RotationCase {
  const char* name;
  bool rotateFollow;
  animbox::RotationRequest request;
  std::vector<std::int32_t> angles;  // after the ticks at 116, 132, ... 212
  std::uint32_t stoppedAt;           // 0: no AutoRotationStopped
};
class AutoRotation : public Keys, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(AutoRotation, TurnsEveryIntervalUntilItsDegreesOrItsTimeRunOut) {
  const RotationCase& c = GetParam();
  const ObjectId id = boxtest::Place(w, 50, 50, boxtest::SolidPicture(10, 10));
  Obj(id).look.rotateFollow = c.rotateFollow;
  std::vector<std::uint32_t> stops;
  w.OnBoxEvent(kRotationStopped, [&](rt::EventRecord& r) {
    EXPECT_EQ(r.args[0], id);
    EXPECT_FALSE(Obj(id).rotation.running);
    stops.push_back(w.runtime.Now());
  });
  w.runtime.Delay(100);
  w.box->AutoRotate(id, c.request);
  std::vector<std::int32_t> angles;
  for (std::uint32_t t = 116; t <= 212; t += 16) {
    TickAt(t);
    angles.push_back(Obj(id).angle);
  }
  EXPECT_EQ(angles, c.angles);
  EXPECT_EQ(stops, c.stoppedAt ? std::vector<std::uint32_t>{c.stoppedAt}
                               : std::vector<std::uint32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AutoRotation,
    ::testing::Values(
        // 30 ms apart: turns at 132, 164, 196; 25 degrees are used up by the third turn.
        RotationCase{"DegreesRunOut", true, {10, 30, 25, 0}, {0, 10, 10, 20, 20, 30, 30}, 196},
        // Anticlockwise from 0, made non-negative; the tick at the stop tick 180 ends it
        // unturned, though its interval has elapsed.
        RotationCase{"TimeRunsOut", true, {-10, 30, 0, 80}, {0, 350, 350, 340, 340, 340, 340},
                     180},
        RotationCase{"Unlimited", true, {45, 0, 0, 0}, {45, 90, 135, 180, 225, 270, 315}, 0},
        // Only an object drawn turned rotates: nothing turns, nothing stops.
        RotationCase{"NotFollowing", false, {10, 0, 0, 50}, {0, 0, 0, 0, 0, 0, 0}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keys, TheCommandsTakeTheirArgumentsAndDefaults) {
  using rt::CommandArg;
  const ObjectId id = boxtest::Place(w, 50, 50, boxtest::SolidPicture(10, 10));
  Obj(id).look.rotateFollow = true;
  EventLog log(w, {kRotationStopped, kWatched});
  // Rotation: 90 degrees at once, then a zero step ends it without an event.
  animbox::CallBoxCommand(w.runtime, animbox::kCmdAutoRotate,
                          std::vector<CommandArg>{boxtest::kBox, id, 90, 0});
  TickAt(20);
  EXPECT_EQ(Obj(id).angle, 90);
  animbox::CallBoxCommand(w.runtime, animbox::kCmdAutoRotate,
                          std::vector<CommandArg>{boxtest::kBox, id, 0});
  TickAt(40);
  EXPECT_EQ(Obj(id).angle, 90);
  EXPECT_FALSE(Obj(id).rotation.running);

  // Steering by the arrows when the move keys are left out; the turn keys as given.
  Obj(id).look.rotateFollow = false;
  animbox::CallBoxCommand(
      w.runtime, animbox::kCmdSteerObject,
      std::vector<CommandArg>{boxtest::kBox, id, 5, 0, 0, 0, rt::Absent{}, rt::Absent{},
                              rt::Absent{}, rt::Absent{}, static_cast<std::int32_t>(kZ)});
  Hold(rt::kVkLeft, 50, 60);
  Hold(kZ, 60, 70);
  TickAt(56);
  TickAt(64);
  EXPECT_EQ(Obj(id).PixelLeft(), 45);
  EXPECT_EQ(Obj(id).angle, 85);

  animbox::CallBoxCommand(w.runtime, animbox::kCmdWatchKey,
                          std::vector<CommandArg>{boxtest::kBox, static_cast<std::int32_t>(kA)});
  Hold(kA, 80, 90);
  TickAt(84);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kWatched, {static_cast<std::int32_t>(kA), 0}}}));
}

}  // namespace
