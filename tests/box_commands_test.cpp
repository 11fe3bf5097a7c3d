// The box's command set through its argument-list entry: defaults of absent arguments, the
// path-loops rule, missing boxes and ids.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "animbox/path_points.h"
#include "animbox_fixture.h"

namespace {

using animbox::CallBoxCommand;
using animbox::ObjectId;
using boxtest::BoxWindow;
using boxtest::kBox;
using rt::Absent;
using rt::CommandArg;

// Takes the encoded bytes by value and moves them on, so a temporary from SolidPng is not copied.
// All other template fields keep their defaults, so a test adds only what it needs, such as a
// sound.
sprite::CartoonObjectData WithPicture(std::vector<std::uint8_t> png) {
  sprite::CartoonObjectData d;
  d.picture = std::move(png);
  return d;
}

TEST(BoxCommands, CreateObjectWithAbsentOptionalArguments) {
  BoxWindow w({WithPicture(boxtest::SolidPng(4, 4, 0xFF0000FF))});
  // Template left out, visible and name left out: a blank, visible object.
  const std::vector<CommandArg> blank = {kBox, Absent{}, 5, -6, Absent{}, Absent{}};
  // The command returns the new object's id. A fresh store counts from 1, so the ids 1 to 4
  // expected in this test depend on the order of the calls.
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdCreateObject, blank), 1);
  const animbox::SpriteObject* o = w.box->store().FindObject(1);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->visible);
  EXPECT_EQ(o->look.source, nullptr);
  EXPECT_EQ(o->left, 5.0);
  EXPECT_EQ(o->top, -6.0);
  // A shorter list reads as absent at the end.
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdCreateObject, std::vector<CommandArg>{kBox}), 2);
  // An absent visible argument must read as true. Treating it like a plain 0 would make every
  // short call create a hidden object.
  EXPECT_TRUE(w.box->store().FindObject(2)->visible);
  // From the template, invisible, named.
  const std::vector<CommandArg> cloned = {kBox, boxtest::TemplateRef(0), 1, 2, false,
                                          std::string("bird")};
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdCreateObject, cloned), 3);
  EXPECT_FALSE(w.box->store().FindObject(3)->visible);
  EXPECT_EQ(w.box->store().FindObject(3)->name, "bird");
  // A set source is what tells a templated object from a blank one, whose source is null.
  EXPECT_NE(w.box->store().FindObject(3)->look.source, nullptr);
  // A UnitRef naming no template makes a blank object.
  const std::vector<CommandArg> stray = {kBox, rt::UnitRef{boxtest::kWindowId, 999}, 0, 0};
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdCreateObject, stray), 4);
  EXPECT_EQ(w.box->store().FindObject(4)->look.source, nullptr);
}

TEST(BoxCommands, AMissingBoxOrAnUnknownCommandDoesNothing) {
  BoxWindow w({WithPicture(boxtest::SolidPng(4, 4, 0xFF0000FF))});
  // This reference does name something in the window, so its case below checks the kind of control
  // found and not just that the lookup succeeds.
  const rt::UnitRef template0 = boxtest::TemplateRef(0);
  struct Case {
    const char* name;
    int command;
    std::vector<CommandArg> args;
  };
  const Case cases[] = {
      {"no box at all", animbox::kCmdCreateObject, {}},
      {"argument 0 is not a UnitRef", animbox::kCmdCreateObject, {7, Absent{}, 0, 0}},
      {"a UnitRef naming nothing", animbox::kCmdCreateObject, {rt::UnitRef{1, 2}, Absent{}, 0, 0}},
      {"a template is no box", animbox::kCmdCreateObject, {template0, Absent{}, 0, 0}},
      {"unknown command", 8, {kBox, Absent{}, 0, 0}},
      {"negative command", -1, {kBox, Absent{}, 0, 0}},
  };
  // The first four cases fail on the box and the last two on the command number. All give 0, which
  // is no valid id because ids start at 1.
  for (const Case& c : cases) {
    EXPECT_EQ(CallBoxCommand(w.runtime, c.command, c.args), 0) << c.name;
  }
  EXPECT_TRUE(w.box->store().objects().empty());
  // The counter still stands at 1, so a refused call does not use up an id either.
  EXPECT_EQ(w.box->store().nextId(), 1);
}

TEST(BoxCommands, GettersDestroyObjectsAndDestroyAll) {
  BoxWindow w;
  ObjectId a = animbox::CreateObject(w.runtime, kBox, std::nullopt, -3, 8);
  ObjectId b = animbox::CreateObject(w.runtime, kBox, std::nullopt, 4, 5);
  ObjectId c = animbox::CreateObject(w.runtime, kBox, std::nullopt, 0, 0);
  // The fraction is written straight into the object, since the creation calls here pass whole
  // numbers. The getter then cuts towards zero: -3.7 reads as -3, where rounding down would give
  // -4.
  w.box->store().FindObject(a)->left = -3.7;
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdGetObjectLeft, std::vector<CommandArg>{kBox, a}), -3);
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdGetObjectTop, std::vector<CommandArg>{kBox, b}), 5);
  // An unknown id and a left-out id both read as 0, the same answer as for an object that stands
  // at 0, so a caller cannot tell them apart by the result.
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdGetObjectLeft, std::vector<CommandArg>{kBox, 99}), 0);
  EXPECT_EQ(CallBoxCommand(w.runtime, animbox::kCmdGetObjectTop, std::vector<CommandArg>{kBox}), 0);

  // Collects the id that each destroying event carries in its first argument, which gives both the
  // set and the order of the destroyed objects.
  std::vector<std::int32_t> raised;
  w.OnBoxEvent(animbox::kObjectDestroyingEvent,
               [&](rt::EventRecord& e) { raised.push_back(e.args[0]); });
  // One live id and one that names no object: only the live one goes.
  CallBoxCommand(w.runtime, animbox::kCmdDestroyObjects, std::vector<CommandArg>{kBox, 42, b});
  // The unknown 42 comes first in the list, so this also shows that it is skipped without ending
  // the loop before b is reached.
  EXPECT_EQ(raised, (std::vector<std::int32_t>{b}));
  EXPECT_EQ(w.box->store().objects().size(), 2u);
  CallBoxCommand(w.runtime, animbox::kCmdDestroyAllObjects, std::vector<CommandArg>{kBox});
  // The list keeps b from the earlier call, and the two remaining objects follow in the order they
  // were created, a before c.
  EXPECT_EQ(raised, (std::vector<std::int32_t>{b, a, c}));
  EXPECT_TRUE(w.box->store().objects().empty());
}

// The box can vanish in the middle of the id loop, because the event handler runs inside the
// destroy call. The loop has to notice this after the first event and leave ids 2 and 3 alone, as
// the store they belong to is gone.
TEST(BoxCommands, DestroyObjectsStopsWhenAHandlerDestroysTheBox) {
  BoxWindow w;
  for (int i = 0; i < 3; ++i) animbox::CreateObject(w.runtime, kBox, std::nullopt, 0, 0);
  int raised = 0;
  w.OnBoxEvent(animbox::kObjectDestroyingEvent, [&](rt::EventRecord&) {
    ++raised;
    w.runtime.DestroyControl(kBox);
  });
  const std::vector<ObjectId> ids = {1, 2, 3};
  animbox::DestroyObjects(w.runtime, kBox, ids);
  EXPECT_EQ(raised, 1);
  // A lookup by reference stops finding the box at once, even before the runtime has released its
  // memory.
  EXPECT_EQ(animbox::FindCartoonBox(w.runtime, kBox), nullptr);
}

TEST(BoxCommands, AddObjectPictureAndPlayAnimationDefaults) {
  BoxWindow w;
  ObjectId id = animbox::CreateObject(w.runtime, kBox, std::nullopt, 0, 0);
  // Key and delay left out: no key, 10 ms.
  const auto png = boxtest::SolidPng(3, 3, 0xFF00FF00, 0xFF0000FF);
  CallBoxCommand(w.runtime, animbox::kCmdAddObjectPicture,
                 std::vector<CommandArg>{kBox, id, rt::Bytes(png), Absent{}, Absent{}});
  const sprite::SpritePicture* p = w.box->store().FindObject(id)->look.source.get();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->frame(0).colorKey, sprite::kNoColorKey);
  EXPECT_EQ(p->frame(0).delayMs, 10);
  // Automatic key, explicit delay.
  CallBoxCommand(w.runtime, animbox::kCmdAddObjectPicture,
                 std::vector<CommandArg>{kBox, id, rt::Bytes(png), -2, 33});
  // The source is fetched again because p is a bare pointer that keeps nothing alive, and adding a
  // frame may give the object a different picture.
  p = w.box->store().FindObject(id)->look.source.get();
  // The key comes from the second colour given to SolidPng, not from the fill. 0xFF0000FF without
  // its alpha byte and with the outer colour bytes swapped is 0xFF0000, while the green fill would
  // have given 0x00FF00.
  EXPECT_EQ(p->frame(1).colorKey, 0xFF0000u);
  EXPECT_EQ(p->frame(1).delayMs, 33);
  // Bytes of another kind count as empty: nothing changes.
  CallBoxCommand(w.runtime, animbox::kCmdAddObjectPicture,
                 std::vector<CommandArg>{kBox, id, std::string("not bytes")});
  EXPECT_EQ(w.box->store().FindObject(id)->look.source->frameCount(), 2);

  CallBoxCommand(w.runtime, animbox::kCmdPlayAnimation, std::vector<CommandArg>{kBox, id, 0, Absent{}, 50});
  // The reference stays good across the second command because playing an animation changes the
  // object in place and does not replace it.
  const animbox::SpriteObject& o = *w.box->store().FindObject(id);
  EXPECT_TRUE(o.animation.running);
  EXPECT_EQ(o.animation.loopsLeft, 0);
  EXPECT_FALSE(o.animation.destroyAfterLoops);
  EXPECT_EQ(o.animation.frameDelayExtra, 50);
  EXPECT_EQ(o.animation.loopDelay, 0);
  // The integer 1 is accepted as true for the destroy flag, and the last argument, left out of the
  // call before, now sets the loop delay.
  CallBoxCommand(w.runtime, animbox::kCmdPlayAnimation, std::vector<CommandArg>{kBox, id, 2, 1, 0, 70});
  EXPECT_TRUE(o.animation.destroyAfterLoops);
  EXPECT_EQ(o.animation.loopDelay, 70);
}

// Holds a box with one visible object, so each test only varies the argument list and reads the
// resulting advance state.
class AutoAdvanceArgs : public ::testing::Test {
 protected:
  // A 20 x 10 picture at (0, 0): the centre is (10, 5).
  BoxWindow w{{WithPicture(boxtest::SolidPng(20, 10, 0xFF0000FF))}};
  // Must stay declared after w: members are initialised in order, and this initialiser already
  // uses the runtime and the box.
  ObjectId id = animbox::CreateObject(w.runtime, kBox, boxtest::TemplateRef(0), 0, 0);
  const animbox::SpriteObject& object() { return *w.box->store().FindObject(id); }
  // id, step, interval and the seven optional arguments, all left out.
  std::vector<CommandArg> Args(std::size_t count) {
    // Element 0 is the box, so argument n sits at index n: the id at 1, the step at 2, the
    // interval at 3, the path at 9 and the path loops at 10.
    std::vector<CommandArg> a = {kBox, id, 10, 15, Absent{}, Absent{}, Absent{},
                                 Absent{}, Absent{}, Absent{}, Absent{}};
    // Cuts the list to the box plus count arguments, so Args(3) leaves {kBox, id, 10, 15}. Count
    // should not exceed 10, the length of the full list, since resize would then append elements.
    a.resize(count + 1);
    return a;
  }
};

TEST_F(AutoAdvanceArgs, OptionalArgumentsTakeTheirDefaults) {
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, Args(3));
  EXPECT_EQ(object().advance.state, animbox::kAdvanceRunning);
  EXPECT_EQ(object().advance.step, 10);
  EXPECT_EQ(object().advance.interval, 15);
  EXPECT_EQ(object().advance.distanceLeft, 0);
  EXPECT_EQ(object().advance.stopTick, 0u);
  EXPECT_EQ(object().advance.stopOnCollision, 0);
  EXPECT_EQ(object().advance.boundaryStop, 0);
  EXPECT_FALSE(object().advance.destroyWhenStopped);
  EXPECT_TRUE(object().advance.path.empty());
  EXPECT_EQ(object().advance.pathLoops, 1);

  std::vector<CommandArg> all = {kBox, id, 10, 15, 100, 200, 1, 2, true,
                                 rt::IntArray{{0, 3, 4}, 1}, 0};
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, all);
  EXPECT_EQ(object().advance.distanceLeft, 100);
  // The time limit is passed as a duration but stored as a point in time. The exact comparison
  // relies on the runtime's clock standing still between the command and this line. Without a
  // limit the field is 0, as checked above.
  EXPECT_EQ(object().advance.stopTick, w.runtime.Now() + 200);
  EXPECT_EQ(object().advance.stopOnCollision, 1);
  EXPECT_EQ(object().advance.boundaryStop, 2);
  EXPECT_TRUE(object().advance.destroyWhenStopped);
  EXPECT_EQ(object().advance.pathLoops, 0);
  // The count is asserted first, so that the next line never reads a point from an empty path.
  ASSERT_EQ(animbox::PathPointCount(object().advance.path), 1u);
  // Three integers make one point. The offset (3, 4) is added to the object's centre (10, 5),
  // which gives (13, 9).
  EXPECT_EQ(animbox::PathPointAt(object().advance.path, 0), (animbox::PathPoint{13, 9}));
}

TEST_F(AutoAdvanceArgs, PathLoopsCountOnlyWhenTheTenthArgumentIsPassed) {
  struct Case {
    const char* name;
    std::vector<CommandArg> args;
    std::int32_t expected;
  };
  std::vector<CommandArg> nine = Args(9);
  std::vector<CommandArg> tenAbsent = Args(10);
  std::vector<CommandArg> tenThree = Args(10);
  tenThree[10] = 3;
  // An explicit 0 has to survive as 0. Code that took 0 for a missing value would turn an endless
  // path into a single pass.
  std::vector<CommandArg> tenZero = Args(10);
  tenZero[10] = 0;
  const Case cases[] = {
      {"nine arguments", nine, 1},
      {"ten, the tenth absent", tenAbsent, 1},
      {"ten, the tenth 3", tenThree, 3},
      {"ten, the tenth 0 (endless)", tenZero, 0},
  };
  // The cases share one object, so each command must overwrite the loops left by the one before,
  // as when 3 is followed by 0.
  for (const Case& c : cases) {
    CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, c.args);
    EXPECT_EQ(object().advance.pathLoops, c.expected) << c.name;
  }
}

// Both calls pass the same six integers and differ only in the dimension count. With two
// dimensions the path is dropped but the advance still starts; with one, six integers at three per
// point give two points.
TEST_F(AutoAdvanceArgs, APathOfMoreThanOneDimensionIsNoPath) {
  std::vector<CommandArg> a = Args(10);
  a[9] = rt::IntArray{{0, 3, 4, 0, 5, 6}, 2};
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, a);
  EXPECT_EQ(object().advance.state, animbox::kAdvanceRunning);
  EXPECT_TRUE(object().advance.path.empty());
  a[9] = rt::IntArray{{0, 3, 4, 0, 5, 6}, 1};
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, a);
  EXPECT_EQ(animbox::PathPointCount(object().advance.path), 2u);
}

TEST_F(AutoAdvanceArgs, StepZeroOrAMissingObjectIsIgnored) {
  std::vector<CommandArg> a = Args(3);
  a[2] = 0;
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, a);
  EXPECT_EQ(object().advance.state, animbox::kAdvanceIdle);
  a[2] = 10;
  // The fixture creates a single object, so the next id names nothing. The existing object must
  // stay idle, which shows that the command does not fall back to it.
  a[1] = id + 1;
  CallBoxCommand(w.runtime, animbox::kCmdAutoAdvance, a);
  EXPECT_EQ(object().advance.state, animbox::kAdvanceIdle);
}

// --- The box around its store -------------------------------------------------------------------

// The command hands out the store's last id, then 0.
TEST(BoxIds, CreateObjectGivesZeroOnceTheIdsAreUsedUp) {
  BoxWindow w;
  // Moves the counter to the largest 32-bit id, so the first creation uses the last id and the
  // second finds none left. It must not wrap round to a negative id.
  w.box->store().StartIdsAt(INT32_MAX);
  EXPECT_EQ(animbox::CreateObject(w.runtime, kBox, std::nullopt, 0, 0), INT32_MAX);
  EXPECT_EQ(animbox::CreateObject(w.runtime, kBox, std::nullopt, 0, 0), 0);
  // The refused creation leaves no object behind in the store.
  EXPECT_EQ(w.box->store().objects().size(), 1u);
}

// A template's CreateSound and an object's DestroySound play once each, never looped.
TEST(BoxSounds, CreateAndDestroySoundsPlayOnce) {
  sprite::CartoonObjectData d = WithPicture(boxtest::SolidPng(4, 4, 0xFF0000FF));
  // The two sounds differ in length, 5 and 3 bytes, so the byte counts below tell which one played
  // and in what order.
  d.CreateSound = {1, 2, 3, 4, 5};
  d.DestroySound = {1, 2, 3};
  BoxWindow w({d});
  const ObjectId id = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  w.box->store().DestroyById(id);
  const auto plays = w.plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].bytes, 5u);
  EXPECT_EQ(plays[1].bytes, 3u);
  EXPECT_FALSE(plays[0].loop);
  EXPECT_FALSE(plays[1].loop);
}

// Sets up three objects with ids 1 to 3 that have a destroy sound but no create sound. The list of
// plays is therefore empty at the start, and an entry in it can only come from a destruction.
class BoxDestroying : public ::testing::Test {
 protected:
  BoxDestroying() {
    sprite::CartoonObjectData d = WithPicture(boxtest::SolidPng(4, 4, 0xFF0000FF));
    d.DestroySound = {1, 2, 3};
    w = std::make_unique<BoxWindow>(std::vector<sprite::CartoonObjectData>{d});
    for (int i = 0; i < 3; ++i) w->box->CreateObject(w->Template(0), i * 10, 0, true, {});
    w->OnBoxEvent(animbox::kObjectDestroyingEvent, [this](rt::EventRecord& e) {
      // The id is recorded before the handler runs, so an event still counts when its handler
      // tears down the box or the window.
      raised.push_back(e.args[0]);
      if (handler) handler();
    });
  }
  std::unique_ptr<BoxWindow> w;
  std::vector<std::int32_t> raised;
  std::function<void()> handler;
};

TEST_F(BoxDestroying, AHandlerThatClosesTheWindowStopsDestroyAllObjectsAtOnce) {
  handler = [this] { w->window->Close(); };
  // The token is taken while the box exists and can be asked afterwards, when w->box must no
  // longer be used.
  rt::Control::AliveToken alive = w->box->aliveToken();
  // The special result tells the caller that the box went away during the call and that the store
  // must not be touched again.
  EXPECT_EQ(w->box->store().DestroyAllObjects(), animbox::kBoxDestroyed);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{1}));
  EXPECT_FALSE(alive.alive());
  // The event comes before the sound, so closing the window in the handler also silences object 1,
  // whose destruction had already begun.
  EXPECT_TRUE(w->plays().empty());  // the box's own destruction plays nothing
}

// The same rule for a single destroy: once the handler has removed the box, DestroyById reports it
// and does not go on to play the sound.
TEST_F(BoxDestroying, AHandlerThatDestroysTheBoxControl) {
  handler = [this] { w->runtime.DestroyControl(kBox); };
  EXPECT_EQ(w->box->store().DestroyById(3), animbox::kBoxDestroyed);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_TRUE(w->plays().empty());
}

TEST_F(BoxDestroying, TheBoxsDestructionFreesEverythingWithoutEventsOrSounds) {
  animbox::CartoonBox* box = w->box;
  w->runtime.DestroyControl(kBox);
  // The runtime keeps a destroyed control's memory until its loop runs again.
  EXPECT_TRUE(box->store().objects().empty());
  EXPECT_EQ(box->store().pool().entryCount(), 0u);
  // The id counter is back at its starting value, so the store is reset as a whole and not merely
  // emptied.
  EXPECT_EQ(box->store().nextId(), 1);
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(w->plays().empty());
}

// Fifty birds of the game's kind: each made from a template, then given the same eight frame
// files one at a time (the third larger than the rest, so the earlier frames are padded). All
// of them must hold one copy of the frames: the pool keeps exactly the pixels of one picture of
// eight frames per distinct look, and every bird's source and display are pooled pictures, so
// no bird holds pixels of its own. An up-down flipped template adds the flipped frames once.
TEST(BoxCommands, FiftyBirdsOfTheSameFramesHoldOneCopy) {
  std::vector<std::vector<std::uint8_t>> files;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const int w = k == 2 ? 9 : 7, h = k == 2 ? 6 : 5;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    // The values stay clear of the alpha byte: the largest, for frame 7 or pixel 53, add at most
    // 0xD90000 and 0x9F35. Pixels within a frame all differ, so a flipped frame cannot equal the
    // original and be pooled as the same picture.
    for (std::size_t i = 0; i < px.size(); ++i)
      px[i] = 0xFF000000u | (k * 0x1F0000u + static_cast<std::uint32_t>(i) * 0x0301u);
    files.push_back(fixtures::EncodePngRgba(w, h, px));
  }
  // Every frame counts at the padded size of 9 x 6, not 7 x 5: 8 * 9 * 6 * 4 = 1728 bytes. The
  // flipped case holds two such pictures, 3456 bytes.
  constexpr std::size_t kOnePicture = 8 * 9 * 6 * sizeof(std::uint32_t);
  struct Case {
    const char* what;
    std::int32_t turnType;
    std::size_t entries;  // distinct pictures: the frames, and their flipped look
  };
  for (const Case c : {Case{"as read", 0, 1}, Case{"flipped up-down", 2, 2}}) {
    SCOPED_TRACE(c.what);
    sprite::CartoonObjectData bird;
    bird.angle = 90;
    bird.TurnType = c.turnType;
    BoxWindow w({bird});
    for (int b = 0; b < 50; ++b) {
      const ObjectId id = animbox::CreateObject(w.runtime, kBox, boxtest::TemplateRef(0), 0, b);
      for (const auto& file : files) animbox::AddObjectPicture(w.runtime, kBox, id, file);
    }
    const animbox::PicturePool& pool = w.box->store().pool();
    // Each bird passes through pictures of one to seven frames on its way to eight. The exact
    // count shows that those steps have left the pool again once nobody uses them.
    EXPECT_EQ(pool.entryCount(), c.entries);
    EXPECT_EQ(pool.heldBytes(), c.entries * kOnePicture);
    const animbox::SpriteObject& first = *w.box->store().objects().front();
    ASSERT_TRUE(first.look.source && first.look.display);
    EXPECT_EQ(first.look.source->frameCount(), 8);
    // Without a flip one pooled picture serves as both source and display. With a flip the display
    // is an entry of its own.
    EXPECT_EQ(first.look.source == first.look.display, c.turnType == 0);
    ASSERT_EQ(w.box->store().objects().size(), 50u);
    for (const auto& o : w.box->store().objects()) {
      // Compares addresses, not pixels: equal copies held separately would fail here.
      EXPECT_EQ(o->look.source, first.look.source.get()) << "bird " << o->id;
      EXPECT_EQ(o->look.display, first.look.display.get()) << "bird " << o->id;
    }
    // Each use holds one reference. Unflipped, 50 birds hold the picture twice, as source and as
    // display, which makes 100. Flipped, the display picture is held once per bird, which makes
    // 50.
    EXPECT_EQ(pool.RefCount(first.look.display.get()), c.turnType == 0 ? 100 : 50);
  }
}

}  // namespace
