// The mouse: the hit test, the button events with the pressed object, double clicks through the
// window's own detection, entering and leaving objects, the hover watch, and handlers that
// destroy objects or the box in the middle of it all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "box_moves_fixture.h"
#include "runtime_probe.h"

namespace {

using animbox::ObjectId;
using boxtest::BoxWindow;
using boxtest::EventLog;
using boxtest::Seen;

constexpr std::int32_t kLeftDown = animbox::kObjectLeftButtonDownEvent;
constexpr std::int32_t kRightDown = animbox::kObjectRightButtonDownEvent;
constexpr std::int32_t kLeftUp = animbox::kObjectLeftButtonUpEvent;
constexpr std::int32_t kRightUp = animbox::kObjectRightButtonUpEvent;
constexpr std::int32_t kDouble = animbox::kObjectDoubleClickedEvent;
constexpr std::int32_t kEntered = animbox::kMouseEnteredObjectEvent;
constexpr std::int32_t kLeftObject = animbox::kMouseLeftObjectEvent;
constexpr std::int32_t kMoved = animbox::kMouseMovedInBoxEvent;
// Nearly every test logs this whole set and compares the log exactly, so an extra event of one of
// these kinds fails a test just as a missing one does.
const std::initializer_list<std::int32_t> kMouseEvents = {kLeftDown, kRightDown, kLeftUp,
                                                          kRightUp,  kDouble,    kEntered,
                                                          kLeftObject, kMoved};
// Held buttons travel as a mask with one bit per button, at the position of its enumerator.
constexpr std::uint32_t kLeftHeld = 1u << static_cast<unsigned>(rt::MouseButton::Left);

// Real input through the headless window: each call schedules one input a tick ahead and runs
// the loop past it, so the window's dispatch and double-click detection take part.
class Mouse {
 public:
  explicit Mouse(BoxWindow& w) : w_(w) {}
  // The held state is whatever the caller passes; an earlier Down does not carry over. A drag must
  // pass true on each move, and false after a Down plays a release that the box never saw.
  void Move(int x, int y, bool leftHeld = false) {
    w_.backend.ScheduleMove(w_.backend.now() + 1, {x, y}, leftHeld ? kLeftHeld : 0);
    Run();
  }
  void Down(int x, int y, rt::MouseButton b = rt::MouseButton::Left) {
    w_.backend.ScheduleButton(w_.backend.now() + 1, {x, y}, b, true);
    Run();
  }
  void Up(int x, int y, rt::MouseButton b = rt::MouseButton::Left) {
    w_.backend.ScheduleButton(w_.backend.now() + 1, {x, y}, b, false);
    Run();
  }

 private:
  // The input is due one tick from now, so two ticks are enough to deliver it. The clock moves so
  // little between calls that two presses of one button close together count as a double click;
  // tests that want separate presses move the second one far away.
  void Run() { w_.runtime.Delay(2); }
  BoxWindow& w_;
};

TEST(ObjectAt, FindsTheTopmostSolidPixelWhateverTheVisibilityOrAlpha) {
  BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  // A: 6 x 6 with a transparent 2 x 2 top-left corner; B overlaps A's bottom-right, made later.
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::Picture(6, 6, [](int x, int y) {
                                return x >= 2 || y >= 2;
                              }));
  ObjectId b = boxtest::Place(w, 14, 14, boxtest::SolidPicture(4, 4));
  ObjectId hidden = boxtest::Place(w, 50, 10, boxtest::SolidPicture(4, 4), false);
  ObjectId faded = boxtest::Place(w, 70, 10, boxtest::SolidPicture(4, 4));
  w.box->store().FindObject(faded)->look.alpha = 100;
  boxtest::Place(w, 90, 10, nullptr);
  // Frame 0 clear, frame 1 solid; frame 1 is shown.
  auto frames = boxtest::Picture(4, 4, [](int, int) { return false; });
  // The temporary picture lives only until the end of this statement; the test goes on with the
  // frames held by the first picture.
  frames->AppendFrames(boxtest::SolidPicture(4, 4).get());
  ObjectId second = boxtest::Place(w, 110, 10, std::move(frames));
  // Without this the clear frame 0 would be the one tested, and the point (110, 10) would find
  // nothing.
  w.box->store().FindObject(second)->animation.frameIndex = 1;
  // Placed at fractions: the whole-pixel position counts.
  ObjectId fraction = boxtest::Place(w, 130.9, 10.9, boxtest::SolidPicture(2, 2));

  struct Case {
    int x, y;
    ObjectId expected;
  };
  // The expected -1 means no object. A covers 10 to 15 both ways, so (10, 10) and (11, 11) fall in
  // its clear corner, while (12, 10) and (10, 12) are just outside that corner. At (15, 15) both A
  // and B are solid and the later B wins. The object without a picture is not hit at (90, 10). The
  // one at 130.9 is found at 130, so its position is cut down, not rounded; being 2 wide, it ends
  // before 132.
  const Case cases[] = {
      {10, 10, -1},     {11, 11, -1},    {12, 10, a},  {10, 12, a},  {15, 15, b},
      {17, 17, b},      {51, 11, hidden}, {71, 11, faded}, {90, 10, -1}, {110, 10, second},
      {130, 10, fraction}, {132, 12, -1}, {5, 5, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w.box->ObjectAt(c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
  }
}

TEST(MouseButtons, ReportTheObjectUnderThePointerAndThePressedObject) {
  // The values stand for roles, since the real ids exist only once each case has built its box.
  // kNone becomes 0 in an event, and kMinusOne becomes -1.
  enum Who { kNone, kA, kB, kMinusOne };
  struct Case {
    const char* what;
    Who pressOn;  // kA or kNone (empty background)
    bool destroyA;  // before the release
    Who releaseOn;  // kA, kB or kNone
    Who downArg, upObject, upPressed;
  };
  const Case cases[] = {
      {"press on A, release on B", kA, false, kB, kA, kB, kA},
      {"press on A, release on A", kA, false, kA, kA, kA, kA},
      {"press on nothing, release on B", kNone, false, kB, kNone, kB, kMinusOne},
      {"A destroyed before a release over nothing", kA, true, kNone, kA, kNone, kMinusOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxWindow w;
    ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
    ObjectId b = boxtest::Place(w, 40, 10, boxtest::SolidPicture(8, 8));
    // The two ways of saying "no object" differ: 0 is nothing under the pointer, while -1 as the
    // pressed object means that a press did happen but there is no object to name, because it hit
    // the background or its object has been destroyed.
    const auto id = [&](Who v) { return v == kA ? a : v == kB ? b : v == kMinusOne ? -1 : 0; };
    // A covers x 10 to 17 and B 40 to 47, so 12 and 42 are inside them and 100 is over the
    // background.
    const auto x = [](Who v) { return v == kA ? 12 : v == kB ? 42 : 100; };
    EventLog log(w, kMouseEvents);
    Mouse m(w);
    m.Down(x(c.pressOn), 12);
    // After a press on the background the box stores -1, although the button event itself reports
    // 0. That is how the release can tell such a press from no press at all.
    EXPECT_EQ(w.box->pressedId(), c.pressOn == kA ? a : -1);
    if (c.destroyA) w.box->store().DestroyById(a);
    m.Up(x(c.releaseOn), 12);
    EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftDown, {id(c.downArg)}},
                                             {kLeftUp, {id(c.upObject), id(c.upPressed)}}}));
    // A release ends the press in each case, even when the pressed object is gone or was never
    // there.
    EXPECT_EQ(w.box->pressedId(), 0);
  }
}

// The second press, one pixel away, arrives as a double click in place of a left button down. The
// first release has already cleared the pressed object and the double click leaves it at 0, so the
// last release reports {a, 0}.
TEST(MouseButtons, DoubleClickOnAnObjectDoesNotSetThePressedObject) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  EventLog log(w, kMouseEvents);
  Mouse m(w);
  m.Down(12, 12);
  m.Up(12, 12);
  m.Down(13, 12);
  m.Up(13, 12);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftDown, {a}},
                                           {kLeftUp, {a, a}},
                                           {kDouble, {a}},
                                           {kLeftUp, {a, 0}}}));
}

TEST(MouseButtons, RightButtonReportsTheObjectAndLeavesThePressedObjectAlone) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  ObjectId b = boxtest::Place(w, 40, 10, boxtest::SolidPicture(8, 8));
  EventLog log(w, kMouseEvents);
  Mouse m(w);
  m.Down(12, 12);
  m.Down(42, 12, rt::MouseButton::Right);
  // Right button events carry a single argument, the object under the pointer. Released over the
  // background this gives 0, with no mention of b, where the button went down.
  m.Up(100, 12, rt::MouseButton::Right);
  // Far from the last press: a right press of its own.
  m.Down(100, 12, rt::MouseButton::Right);
  m.Up(100, 12, rt::MouseButton::Right);
  // A fast second press on the same spot is a right double click: nothing but its release.
  m.Down(100, 12, rt::MouseButton::Right);
  m.Up(42, 12, rt::MouseButton::Right);
  // The left button has been down since the first press, so a must have survived all the right
  // presses and releases in between.
  EXPECT_EQ(w.box->pressedId(), a);
  m.Down(200, 12, rt::MouseButton::Middle);  // outside the box, and no event of its own
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftDown, {a}},
                                           {kRightDown, {b}},
                                           {kRightUp, {0}},
                                           {kRightDown, {0}},
                                           {kRightUp, {0}},
                                           {kRightUp, {b}}}));
}

TEST(MouseMoves, ReportLeavingAndEnteringObjectsWithThePressedObject) {
  for (bool dragging : {false, true}) {
    SCOPED_TRACE(dragging ? "dragging from the first object" : "button up");
    BoxWindow w;
    // Side by side, touching: one move goes straight from the first onto the second.
    ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
    // The first object covers x 10 to 17 and this one starts at 18, so the move from 13 to 20
    // crosses no background.
    ObjectId b = boxtest::Place(w, 18, 10, boxtest::SolidPicture(8, 8));
    EventLog log(w, kMouseEvents);
    Mouse m(w);
    if (dragging) m.Down(12, 12);
    const std::int32_t p = dragging ? a : 0;
    // This is the spot already pressed when dragging, yet the object is reported as entered only
    // now: a press alone does not count as entering.
    m.Move(12, 12, dragging);
    m.Move(13, 12, dragging);
    m.Move(20, 12, dragging);
    m.Move(60, 12, dragging);
    std::vector<Seen> expected;
    if (dragging) expected.push_back({kLeftDown, {a}});
    // When one move changes objects, the order is leave, enter, then the move itself. The move to
    // 13 stays on the first object and brings only the move event.
    const std::vector<Seen> moves{
        {kEntered, {a, p}},    {kMoved, {12, 12, p}}, {kMoved, {13, 12, p}},
        {kLeftObject, {a, p}}, {kEntered, {b, p}},    {kMoved, {20, 12, p}},
        {kLeftObject, {b, p}}, {kMoved, {60, 12, p}},
    };
    expected.insert(expected.end(), moves.begin(), moves.end());
    EXPECT_EQ(log.Take(), expected);
    EXPECT_EQ(w.box->hoverId(), 0);
  }
}

// The box checks its pressed object on each move: a live one is kept even far from the pointer, a
// destroyed one becomes -1 while the button is held, and a move with no button held resets it to
// 0.
TEST(MouseMoves, KeepThePressedObjectUpToDate) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  EventLog log(w, {kMoved});
  Mouse m(w);
  m.Down(12, 12);
  m.Move(100, 100, true);
  EXPECT_EQ(w.box->pressedId(), a);
  w.box->store().DestroyById(a);
  m.Move(101, 100, true);  // the pressed object is gone
  EXPECT_EQ(w.box->pressedId(), -1);
  m.Move(102, 100, false);  // released somewhere the box did not see
  EXPECT_EQ(w.box->pressedId(), 0);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kMoved, {100, 100, a}},
                                           {kMoved, {101, 100, -1}},
                                           {kMoved, {102, 100, 0}}}));
}

TEST(MouseMoves, ForgetADestroyedHoverObjectSilently) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  Mouse m(w);
  m.Move(12, 12);
  ASSERT_EQ(w.box->hoverId(), a);
  w.box->store().DestroyById(a);
  ObjectId b = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  // Logging starts here so that the first entering stays out of the comparison. No leave event is
  // expected for the destroyed object, even though the new one takes its exact place.
  EventLog log(w, kMouseEvents);
  m.Move(13, 12);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kEntered, {b, 0}}, {kMoved, {13, 12, 0}}}));
}

// The object under the pointer is looked up once, before the leave event is raised, and that id is
// used for the enter event too. A handler for entering may therefore receive the id of an object
// that no longer exists.
TEST(MouseMoves, EnterReportsTheObjectFoundBeforeTheLeaveHandlerDestroyedIt) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  ObjectId b = boxtest::Place(w, 18, 10, boxtest::SolidPicture(8, 8));
  Mouse m(w);
  m.Move(12, 12);
  EventLog log(w, kMouseEvents);
  log.On(kLeftObject, [&](rt::EventRecord&) { w.box->store().DestroyById(b); });
  m.Move(20, 12);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{
                            {kLeftObject, {a, 0}}, {kEntered, {b, 0}}, {kMoved, {20, 12, 0}}}));
}

TEST(HoverWatch, ReportsLeavingWhenThePointerIsNoLongerOverTheBox) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  Mouse m(w);
  m.Down(12, 12);
  m.Move(12, 12, true);
  EventLog log(w, kMouseEvents);
  EXPECT_EQ(w.box->WatchHover(), animbox::kAllWell);
  EXPECT_TRUE(log.seen.empty()) << "the pointer is still over the box";

  w.backend.SetPointer(0, {});  // off every window
  EXPECT_EQ(w.box->WatchHover(), animbox::kAllWell);
  // The first call has reported the leave and cleared the hover object, so this second call must
  // add nothing; the log below holds one event for both. It names a as pressed because the button
  // is still down.
  EXPECT_EQ(w.box->WatchHover(), animbox::kAllWell);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftObject, {a, a}}}));
  EXPECT_EQ(w.box->hoverId(), 0);
}

TEST(HoverWatch, TheTimerReportsLeavingTheBoxOnItsNextBeat) {
  BoxWindow w;
  ObjectId a = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  Mouse m(w);
  m.Move(12, 12);
  EventLog log(w, kMouseEvents);
  w.backend.SchedulePointerLeft(w.backend.now() + 1);
  // Long enough to deliver the scheduled leave message, but it must not reach a timer beat, or the
  // event would already be in the log.
  w.runtime.Delay(2);
  EXPECT_TRUE(log.seen.empty()) << "the window's leave message is not the report";
  w.runtime.Delay(20);  // more than one beat of the 64 Hz timer
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftObject, {a, 0}}}));
}

TEST(MouseButtons, PositionsAreClientPixelsAndTheBorderIsNoObjectsPlace) {
  BoxWindow w;
  // Style 5, a single line one pixel wide: client (0, 0) is control pixel (1, 1).
  w.runtime.SetProperty(boxtest::kBox, 8 + animbox::kBoxBorder, rt::PropertyValue::Int(5));
  ASSERT_EQ(w.box->clientRect(), (rt::Rect{1, 1, 199, 149}));
  // In client pixels this object covers -2 to 1 both ways, so it also lies beneath the border
  // pixel at control (0, 0). The silence there comes from the border, not from a lack of objects.
  ObjectId a = boxtest::Place(w, -2, -2, boxtest::SolidPicture(4, 4));  // partly under the border
  EventLog log(w, kMouseEvents);
  Mouse m(w);
  m.Move(0, 0);  // on the border: not the client area
  m.Down(0, 40);  // far from the next press: no double click
  m.Up(0, 40);
  EXPECT_TRUE(log.seen.empty());
  // Control (2, 2) is client (1, 1), the object's last pixel. The release at control (3, 1) is
  // client (2, 0), one column past it, so it reports 0 under the pointer and a as pressed.
  m.Move(2, 2);
  m.Down(2, 2);
  m.Up(3, 1);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{
                            {kEntered, {a, 0}}, {kMoved, {1, 1, 0}}, {kLeftDown, {a}},
                            {kLeftUp, {0, a}}}));
}

// The box's window with a small probe control above the box's bottom-right corner, which
// takes the focus when pressed and logs the keys it gets.
struct BoxAndProbe {
  static constexpr rt::Rect kProbe{190, 140, 200, 150};
  BoxAndProbe()
      : w({}, {probe::ProbeAt(3, kProbe)}, [this](rt::Runtime& runtime) {
          probe::RegisterProbe(runtime, log);
        }) {
    log->onMouse = [](rt::Control& c, const rt::MouseEvent& e) {
      if (e.kind == rt::MouseKind::ButtonDown) c.TakeFocus();
    };
  }
  bool ProbeGetsKeys() {
    // Only lines added after this point count, because the log keeps the keys of earlier calls and
    // the focus test asks twice.
    const std::size_t before = log->lines.size();
    w.backend.ScheduleKey(w.backend.now() + 1, rt::Key::Space);
    w.runtime.Delay(2);
    for (std::size_t i = before; i < log->lines.size(); ++i) {
      if (log->lines[i].find("key") != std::string::npos) return true;
    }
    return false;
  }
  // Must stay declared before w: members are built in this order, and the callback handed to w's
  // constructor reads log.
  std::shared_ptr<probe::Log> log = std::make_shared<probe::Log>();
  BoxWindow w;
};

TEST(MouseButtons, APressTakesTheKeyboardFocus) {
  for (rt::MouseButton b : {rt::MouseButton::Left, rt::MouseButton::Right}) {
    BoxAndProbe f;
    ASSERT_NE(f.w.box, nullptr);
    Mouse m(f.w);
    m.Down(195, 145);
    m.Up(195, 145);
    // Moving the focus to the probe first, and proving it, gives the later check its meaning;
    // without this, a probe that never gets keys would pass too.
    ASSERT_TRUE(f.ProbeGetsKeys()) << "the probe has the focus";
    m.Down(50, 50, b);
    m.Up(50, 50, b);
    EXPECT_FALSE(f.ProbeGetsKeys()) << "the box took it, button " << static_cast<int>(b);
  }
}

TEST(HoverWatch, ReportsLeavingOntoAControlAboveTheBox) {
  BoxAndProbe f;
  // The object covers x 180 to 199 and y 130 to 149, and the probe lies over its bottom-right
  // quarter. Both pointer positions are on the object, so its pixels alone cannot show that the
  // pointer has left; the report comes later, while the timer runs.
  ObjectId a = boxtest::Place(f.w, 180, 130, boxtest::SolidPicture(20, 20));
  Mouse m(f.w);
  m.Move(185, 135);
  EventLog log(f.w, kMouseEvents);
  m.Move(195, 145);  // onto the probe, over the same object
  EXPECT_TRUE(log.seen.empty());
  f.w.runtime.Delay(20);
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftObject, {a, 0}}}));
}

TEST(MouseHandlers, ShotHandlerReplacingTheHitObjectLeavesTheReleaseIntact) {
  BoxWindow w;
  ObjectId bird = boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
  EventLog log(w, kMouseEvents);
  ObjectId shot = 0;
  log.On(kLeftDown, [&](rt::EventRecord& r) {
    const ObjectId hit = r.args[0];
    // The position is read while the hit object still exists, so the replacement can take its
    // place before the old one is destroyed.
    const double x = w.box->store().GetObjectLeft(hit), y = w.box->store().GetObjectTop(hit);
    shot = boxtest::Place(w, x, y, boxtest::SolidPicture(8, 8));
    w.box->store().DestroyById(hit);
  });
  Mouse m(w);
  m.Down(12, 12);
  m.Up(12, 12);
  // The release finds the replacement under the pointer, but the press belonged to the destroyed
  // object, hence -1 and not the new id.
  EXPECT_EQ(log.Take(), (std::vector<Seen>{{kLeftDown, {bird}}, {kLeftUp, {shot, -1}}}));
  EXPECT_EQ(w.box->pressedId(), 0);
}

TEST(MouseHandlers, HandlerThatClosesTheWindowEndsTheMessage) {
  for (std::int32_t event : {kLeftDown, kLeftUp, kRightDown, kLeftObject, kEntered, kMoved}) {
    SCOPED_TRACE("event " + std::to_string(event));
    BoxWindow w;
    boxtest::Place(w, 10, 10, boxtest::SolidPicture(8, 8));
    boxtest::Place(w, 18, 10, boxtest::SolidPicture(8, 8));
    Mouse m(w);
    m.Move(12, 12);  // over the first object
    // Created after the first move, so entering the first object neither fills the log nor sets
    // off the closing handler early.
    EventLog log(w, kMouseEvents);
    log.On(event, [&](rt::EventRecord&) { w.window->Close(); });
    if (event == kLeftDown || event == kLeftUp) m.Down(12, 12);
    if (event == kLeftUp) m.Up(12, 12);
    if (event == kRightDown) m.Down(12, 12, rt::MouseButton::Right);
    // Relies on the numbering of the events: entering, leaving and moving must not be below
    // kEntered, and the button events must be. This one move raises leave, enter and move in turn,
    // so closing in the leave handler must suppress the other two.
    if (event >= kEntered) m.Move(20, 12);  // off the first object, onto the second
    ASSERT_FALSE(log.seen.empty());
    EXPECT_EQ(log.seen.back().index, event) << "nothing after the handler closed the window";
    EXPECT_TRUE(w.runtime.windows().empty()) << "the window is gone";
  }
}

}  // namespace
