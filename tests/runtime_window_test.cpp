// Windows and their controls on the headless backend: loading and closing, event routing,
// property writes, mouse dispatch, cursors and dirty-rectangle presenting.
#include <gtest/gtest.h>

#include "runtime/core/cursors.h"
#include "runtime/core/runtime.h"
#include "runtime_probe.h"
#include "support/dib_fixtures.h"
#include "support/pixel_compare.h"

namespace {

using probe::kWindowId;

// Loads small windows of probe controls on a backend without a screen, feeds them scripted input,
// and compares what the probes logged and what the backend recorded with exact expectations. Rig
// bundles the three parts they share: the backend, the runtime built on it, and the log that the
// registered probes write to. The usual path is to describe a window, load it, schedule input at
// absolute ticks, and let Delay or Run carry the clock past those ticks before checking. Probes
// must be registered before LoadWindow, because loading builds the controls through their
// registered factories. Property writes and direct event calls take effect at once and need no
// Delay.
struct Rig {
  // Must stay declared before the runtime, which is built on it: members are constructed in this
  // order and destroyed in reverse, so the backend outlives the runtime.
  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  std::shared_ptr<probe::Log> log = std::make_shared<probe::Log>();
  Rig() { probe::RegisterProbe(runtime, log); }
  // The function is asked with a control's number, so one window can mix probes that behave
  // differently.
  explicit Rig(std::function<probe::Options(std::uint32_t)> options) {
    probe::RegisterProbe(runtime, log, std::move(options));
  }
  // Window 1 is the first one the backend created. Its record stays readable after the window is
  // destroyed, which the closing tests rely on; call this only once a load has been attempted,
  // since the pointer is dereferenced unchecked.
  const rt::HeadlessBackend::WindowRecord& main() const { return *backend.window(1); }
};

// Each step that matters appends to one list, so a single comparison at the end fixes the whole
// order: music, then both controls, then showing the window, then the created event.
TEST(WindowLifeCycle, MusicFirstThenControlsThenShowThenCreatedOnce) {
  Rig rig;
  rt::WindowDescription d;  // the game's sizes
  d.windowId = kWindowId;
  d.title = "鸟";
  const rt::Bytes music(100, 1);
  d.music = music;
  // Zero asks for endless repetition, seen below as the loop flag of the one recorded play.
  d.musicPlayCount = 0;
  d.controls = {probe::ProbeAt(2, rt::Rect::FromSize(0, 0, 952, 600)),
                probe::ProbeAt(3, rt::Rect::FromSize(10, 10, 20, 20))};
  std::vector<std::string> order;
  // The factory sees whether the music has started by the time each control is made.
  rig.runtime.controlTypes().Register(
      {"Probe", [&](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
         // Counting the plays here dates the music: one play already recorded while the first
         // control is made means that it started before any control existed.
         order.push_back("control " + std::to_string(init.unit.control) + " after " +
                         std::to_string(rig.backend.recordingSound().plays().size()) + " plays");
         // Registering the name again takes the place of the factory that Rig installed, so this
         // one has to pass on the shared log itself.
         return std::make_unique<probe::Probe>(init, rig.log, probe::Options{});
       }});
  int created = 0, destroying = 0;
  // Control number 0 in a binding stands for the window itself. The handler looks the window up
  // again through the runtime, which also shows that it can already be found, with both controls
  // in place, when the event arrives.
  d.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) {
                          ++created;
                          order.push_back(std::string("created, shown ") +
                                          (rig.main().shown ? "yes" : "no") + ", controls " +
                                          std::to_string(rig.runtime.FindWindow(kWindowId)
                                                             ->ControlsBottomUp()
                                                             .size()));
                        }});
  d.bindings.push_back({0, rt::kWindowDestroyingEvent, [&](rt::EventRecord&) { ++destroying; }});
  // Closes the window at tick 200, which lets Run return; the same tick must then show up as the
  // moment the sound was stopped.
  rig.backend.ScheduleKey(200, rt::Key::Escape);
  rig.backend.ScheduleKey(300, rt::Key::Escape);  // the window is gone by then: ignored

  ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
  rig.runtime.Run();

  EXPECT_EQ(order, (std::vector<std::string>{"control 2 after 1 plays", "control 3 after 1 plays",
                                             "created, shown yes, controls 2"}));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(destroying, 1);
  auto plays = rig.backend.recordingSound().plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].bytes, 100u);
  EXPECT_TRUE(plays[0].loop);
  EXPECT_TRUE(plays[0].lasting);  // handed over to be streamed, not copied
  EXPECT_FALSE(plays[0].played);  // a hundred bytes of 1 are no WAV
  // One entry only: the music is stopped once, at the tick of the closing key.
  EXPECT_EQ(rig.backend.recordingSound().stopAllTicks(), (std::vector<std::uint32_t>{200}));
  EXPECT_TRUE(rig.main().destroyed);
  EXPECT_EQ(rig.main().spec.clientSize, (rt::Size{952, 600}));
  // The outer size is centred, not the client size, and integer division drops the half: 1024 -
  // 955 = 69 gives 34.
  EXPECT_EQ(rig.main().spec.outerPosition, (rt::Point{34, 71}));  // (1024-955)/2, (768-626)/2
  EXPECT_EQ(rig.main().spec.title, "鸟");
}

// Loads the same description on two screen sizes, so the placement is checked for a window that
// fits and for one that is larger than its screen.
TEST(WindowLifeCycle, PlacementIconAndPlayCount) {
  struct Case {
    rt::Size screen;
    rt::Point expected;
  };
  // A screen narrower than the window puts the left edge off screen; halves truncate to zero.
  for (const Case& c : {Case{{1024, 768}, {34, 71}}, Case{{800, 600}, {-77, -13}}}) {
    rt::HeadlessBackend backend(rt::HeadlessBackend::Options{c.screen});
    rt::Runtime runtime(backend);
    rt::WindowDescription d = probe::SmallWindow();
    // On the 800 x 600 screen the left edge is (800 - 955) / 2 = -155 / 2 = -77, where rounding
    // down would give -78; the top is (600 - 626) / 2 = -13.
    d.outerSize = {955, 626};
    fixtures::IconEntry e;
    e.width = e.height = 16;
    // One value per pixel: 16 x 16 = 256.
    e.argb.assign(256, 0xFF0000FFu);
    d.icon = fixtures::EncodeIconFile(std::span(&e, 1), false);
    const rt::Bytes music(10, 1);
    d.music = music;
    d.musicPlayCount = 2;  // neither loop nor once: not played
    d.resizable = true;    // the frame's settings reach the backend
    d.minimizeButton = false;
    d.maximizeButton = true;
    ASSERT_NE(runtime.LoadWindow(d), nullptr);
    EXPECT_EQ(backend.window(1)->spec.outerPosition, c.expected);
    EXPECT_TRUE(backend.window(1)->spec.resizable);
    EXPECT_FALSE(backend.window(1)->spec.minimizeButton);
    EXPECT_TRUE(backend.window(1)->spec.maximizeButton);
    ASSERT_TRUE(backend.window(1)->icon.has_value());
    EXPECT_EQ(backend.window(1)->icon->width, 16);
    EXPECT_TRUE(backend.recordingSound().plays().empty());
  }
}

// The first control is valid and the second names an unregistered type, so the load fails halfway
// and has to take back what it had already built.
TEST(WindowLifeCycle, FailedLoadLeavesNothingAndRaisesNothing) {
  Rig rig;
  rt::WindowDescription d = probe::SmallWindow(
      {probe::ProbeAt(2, {0, 0, 10, 10}), rt::ControlDescription{"NoSuchType", 3, {}}});
  bool created = false;
  d.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) { created = true; }});
  EXPECT_EQ(rig.runtime.LoadWindow(d), nullptr);
  EXPECT_FALSE(created);
  EXPECT_TRUE(rig.runtime.windows().empty());
  // A record exists at all because the backend window had been created before the failure; it must
  // be marked destroyed, not left behind without an owner.
  EXPECT_TRUE(rig.main().destroyed);
  EXPECT_EQ(rig.runtime.FindControl({kWindowId, 2}), nullptr);
}

// Covers the two answers apart: RaiseEvent tells whether the raising control is still alive
// afterwards, while RouteEvent tells whether a handler was bound.
TEST(EventRouting, BoundRunsUnboundIgnoredDestroyedRaiserLearnsIt) {
  Rig rig;
  rt::WindowDescription d =
      probe::SmallWindow({probe::ProbeAt(2, {0, 0, 10, 10}), probe::ProbeAt(3, {10, 0, 20, 10})});
  std::vector<std::int32_t> seen;
  d.bindings.push_back({2, 5, [&](rt::EventRecord& r) {
                          // Only the first argCount entries carry arguments, so the copy stops
                          // there and not at the end of the array.
                          seen.assign(r.args.begin(), r.args.begin() + r.argCount);
                          // The record is passed by reference, so the raiser reads the handler's
                          // answer from its own record once RaiseEvent returns.
                          r.hasReturn = true;
                          r.returnValue = 77;
                        }});
  // Destroys the very control that is raising the event, while its RaiseEvent call is still
  // running.
  d.bindings.push_back({3, 1, [&](rt::EventRecord&) { rig.runtime.DestroyControl({kWindowId, 3}); }});
  ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
  rt::Control* a = rig.runtime.FindControl({kWindowId, 2});
  rt::Control* b = rig.runtime.FindControl({kWindowId, 3});
  ASSERT_TRUE(a && b);

  rt::EventRecord r = rt::EventRecord::Make(kWindowId, 2, 5, {4, -1, 9});
  EXPECT_TRUE(a->RaiseEvent(r));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{4, -1, 9}));
  EXPECT_TRUE(r.hasReturn);
  EXPECT_EQ(r.returnValue, 77);

  EXPECT_TRUE(a->RaiseEvent(6, {1}));  // unbound: nothing runs, the control lives on
  // There is no control 9 and no binding for it, so routing finds nothing to run and reports
  // false.
  rt::EventRecord unbound = rt::EventRecord::Make(kWindowId, 9, 0);
  EXPECT_FALSE(rig.runtime.RouteEvent(unbound));

  // Taken before the event, because b dangles afterwards; the token is the only thing about the
  // control that may still be asked.
  rt::Control::AliveToken token = b->aliveToken();
  EXPECT_FALSE(b->RaiseEvent(1));
  EXPECT_FALSE(token.alive());
  EXPECT_EQ(rig.runtime.FindControl({kWindowId, 3}), nullptr);
  // The log is shared and outlives the probe, so the probe's last line can be read after its
  // destruction.
  EXPECT_EQ(rig.log->lines.back(), "destroy 3");
}

// Here the control dies indirectly, along with its window, and the raiser must learn of it just as
// it does when the control alone is destroyed.
TEST(EventRouting, HandlerClosingTheWindowKillsEveryControlsToken) {
  Rig rig;
  rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {0, 0, 10, 10})});
  int destroying = 0;
  // Looks the window up when the event runs, since it does not exist yet while the binding is
  // written.
  d.bindings.push_back({2, 0, [&](rt::EventRecord&) { rig.runtime.FindWindow(kWindowId)->Close(); }});
  d.bindings.push_back({0, rt::kWindowDestroyingEvent, [&](rt::EventRecord&) { ++destroying; }});
  rt::Window* w = rig.runtime.LoadWindow(d);
  ASSERT_NE(w, nullptr);
  rt::Control* a = rig.runtime.FindControl({kWindowId, 2});
  // From here on both a and w dangle; the checks that follow go through the runtime and the
  // backend only.
  EXPECT_FALSE(a->RaiseEvent(0));
  EXPECT_EQ(destroying, 1);
  EXPECT_TRUE(rig.runtime.windows().empty());
  EXPECT_EQ(rig.backend.recordingSound().stopAllTicks().size(), 1u);
}

TEST(Properties, CommonOwnAndMissingTargets) {
  Rig rig;
  ASSERT_NE(rig.runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 10, 10})})),
            nullptr);
  rt::UnitRef unit{kWindowId, 2};
  // Moving the left edge keeps the width: {0, 0, 10, 10} becomes {5, 0, 15, 10}. The width of -3
  // on the next line then counts as 0 and pulls the right edge back to 5, giving {5, 0, 5, 10}.
  rig.runtime.SetProperty(unit, rt::kPropLeft, rt::PropertyValue::Int(5));
  rig.runtime.SetProperty(unit, rt::kPropWidth, rt::PropertyValue::Int(-3));  // clamped to 0
  rig.runtime.SetProperty(unit, rt::kPropTag, rt::PropertyValue::Text("标签"));
  rig.runtime.SetProperty(unit, rt::kPropVisible, rt::PropertyValue::Int(0));
  rig.runtime.SetProperty(unit, 8, rt::PropertyValue::Text("caption"));
  // A missing control and a missing window are both ignored without an error, and neither write
  // may reach the probe that does exist.
  rig.runtime.SetProperty({kWindowId, 99}, 8, rt::PropertyValue::Text("lost"));
  rig.runtime.SetProperty({0x1234, 2}, 8, rt::PropertyValue::Text("lost"));

  rt::Control* c = rig.runtime.FindControl(unit);
  EXPECT_EQ(c->bounds(), (rt::Rect{5, 0, 5, 10}));
  EXPECT_EQ(c->tag(), "标签");
  EXPECT_FALSE(c->visible());
  EXPECT_EQ(rig.runtime.GetProperty(unit, rt::kPropLeft), rt::PropertyValue::Int(5));
  EXPECT_EQ(rig.runtime.GetProperty(unit, rt::kPropVisible), rt::PropertyValue::Int(0));
  EXPECT_EQ(rig.runtime.GetProperty(unit, 8), rt::PropertyValue::Text("caption"));
  // Two ways to get no value: a property the probe does not know, and a control that is not there.
  EXPECT_EQ(rig.runtime.GetProperty(unit, 9), std::nullopt);
  EXPECT_EQ(rig.runtime.GetProperty({kWindowId, 99}, 0), std::nullopt);
  // Of the seven writes only the one to property 8 reaches the probe's own handling: four are
  // common properties handled for every control, and two had no target.
  EXPECT_EQ(rig.log->ownWrites.size(), 1u);
}

// Three probes: 2 at the bottom covering the window, 3 above it on the left, 4 on top on the
// right that lets the mouse through.
rt::WindowDescription LayeredWindow() {
  rt::WindowDescription d = probe::SmallWindow(
      {probe::ProbeAt(2, {0, 0, 64, 48}), probe::ProbeAt(3, {0, 0, 32, 48}),
       probe::ProbeAt(4, {32, 0, 64, 48})});
  // Listed from the top down, so 4 lies above 3 and 3 above 2.
  d.stacking = {4, 3, 2};
  return d;
}

// Gives each control its own role and colour: 4 lets the mouse through, only 3 accepts double
// clicks, and the number times 0x00100000 makes the colour tell who painted a pixel, for example
// 0x00300000 for control 3.
probe::Options LayeredOptions(std::uint32_t id) {
  probe::Options o;
  o.takesMouse = id != 4;
  o.doubleClicks = id == 3;
  o.color = 0x00100000u * id;
  return o;
}

TEST(MouseDispatch, TopmostTakerGetsItAndLeavingIsReported) {
  Rig rig(LayeredOptions);
  ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
  rig.backend.ScheduleMove(10, {5, 6});
  rig.backend.ScheduleMove(20, {40, 6});  // over 4, which passes it to 2 below
  rig.backend.SchedulePointerLeft(30);
  rig.runtime.Delay(50);
  // The three create lines come first, which is why later tests start reading at index 3. The old
  // control hears of the leave before the new one hears of the move, and that leave carries the
  // new position; when the pointer leaves the window altogether the position is 0,0.
  EXPECT_EQ(rig.log->lines, (std::vector<std::string>{"create 2", "create 3", "create 4",
                                                      "3 move 5,6", "3 leave 40,6", "2 move 40,6",
                                                      "2 leave 0,0"}));
}

TEST(MouseDispatch, HiddenOrDisabledControlsLetTheMouseThrough) {
  Rig rig(LayeredOptions);
  ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
  rt::Window* w = rig.runtime.FindWindow(kWindowId);
  EXPECT_EQ(w->ControlAt({5, 5})->unit().control, 3u);
  rig.runtime.SetProperty({kWindowId, 3}, rt::kPropDisable, rt::PropertyValue::Int(1));
  EXPECT_EQ(w->ControlAt({5, 5})->unit().control, 2u);
  // Enabled again before it is hidden, so the last check depends on visibility alone.
  rig.runtime.SetProperty({kWindowId, 3}, rt::kPropDisable, rt::PropertyValue::Int(0));
  rig.runtime.SetProperty({kWindowId, 3}, rt::kPropVisible, rt::PropertyValue::Int(0));
  EXPECT_EQ(w->ControlAt({5, 5})->unit().control, 2u);
}

TEST(MouseDispatch, CaptureKeepsEveryEventOnTheCapturer) {
  Rig rig(LayeredOptions);
  // The callback runs inside the probe's mouse handling, so capture begins and ends in the middle
  // of dispatch, as it would in a real control.
  rig.log->onMouse = [](rt::Control& c, const rt::MouseEvent& e) {
    if (c.unit().control != 3) return;
    if (e.kind == rt::MouseKind::ButtonDown) c.SetCapture();
    if (e.kind == rt::MouseKind::ButtonUp) c.ReleaseCapture();
  };
  ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
  rig.backend.ScheduleButton(10, {5, 5}, rt::MouseButton::Left, true);
  rig.backend.ScheduleMove(20, {50, 5}, 1);
  rig.backend.ScheduleButton(30, {50, 5}, rt::MouseButton::Left, false);
  rig.backend.ScheduleMove(40, {51, 5});
  rig.runtime.Delay(50);
  // At 50,5 the pointer is over 2, yet 3 gets its leave, the move and the release. The release
  // ends the capture, so the next move goes to 2, and 3 is not told a second time that the pointer
  // left.
  std::vector<std::string> expected = {"3 down 5,5", "3 leave 50,5", "3 move 50,5", "3 up 50,5",
                                       "2 move 51,5"};
  std::vector<std::string> got(rig.log->lines.begin() + 3, rig.log->lines.end());
  EXPECT_EQ(got, expected);
}

// Runs the same drag twice, taking the control away from the mouse once by hiding it and once by
// disabling it.
TEST(MouseDispatch, HidingOrDisablingTheCapturerEndsTheCapture) {
  for (int property : {rt::kPropVisible, rt::kPropDisable}) {
    Rig rig(LayeredOptions);
    rig.log->onMouse = [](rt::Control& c, const rt::MouseEvent& e) {
      if (c.unit().control == 3 && e.kind == rt::MouseKind::ButtonDown) c.SetCapture();
    };
    ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
    rig.backend.ScheduleButton(10, {5, 5}, rt::MouseButton::Left, true);
    rig.backend.ScheduleMove(30, {40, 5}, 1);
    // Stops at tick 20, between the press at 10 and the move at 30, so the property changes while
    // the button is held.
    rig.runtime.Delay(20);
    rt::Control* three = rig.runtime.FindControl({kWindowId, 3});
    ASSERT_TRUE(three->HasCapture());
    // The two properties work in opposite senses: visible has to become 0, disable has to become
    // 1.
    rig.runtime.SetProperty(three->unit(), property,
                            rt::PropertyValue::Int(property == rt::kPropVisible ? 0 : 1));
    EXPECT_FALSE(three->HasCapture()) << property;
    rig.runtime.Delay(20);
    // The drag goes on over 4, which lets it through to 2: 2 gets it, no longer 3.
    std::vector<std::string> got(rig.log->lines.begin() + 3, rig.log->lines.end());
    EXPECT_EQ(got, (std::vector<std::string>{"3 down 5,5", "3 leave 40,5", "2 move 40,5"}))
        << property;
  }
}

// The second press counts as double within a 4 x 4 area around the first. For a first press at 5,5
// the columns and rows 3 to 6 are inside, while 2 and 7 are outside. A gap of exactly 500 ticks
// still counts.
TEST(MouseDispatch, DoubleClicksByTimeAndDistance) {
  struct Case {
    const char* what;
    std::uint32_t secondTick;
    rt::Point second;
    rt::Point at;  // where both presses go for the first one
    std::string secondKind;
  };
  const Case cases[] = {
      {"fast and near, opted in", 400, {5, 5}, {5, 5}, "double"},
      {"the area's top left corner", 400, {3, 3}, {5, 5}, "double"},
      {"the area's bottom right corner", 400, {6, 6}, {5, 5}, "double"},
      {"one column right of the area", 400, {7, 5}, {5, 5}, "down"},
      {"one row above the area", 400, {5, 2}, {5, 5}, "down"},
      {"three pixels left", 400, {2, 5}, {5, 5}, "down"},
      {"just in time", 500, {5, 5}, {5, 5}, "double"},
      {"too late", 520, {5, 5}, {5, 5}, "down"},
      {"too far", 400, {10, 5}, {5, 5}, "down"},
      {"control without double clicks", 400, {45, 5}, {45, 5}, "down"},
  };
  for (const Case& c : cases) {
    // A new rig for each case, so a press from the previous case cannot pair up with the first one
    // of this case.
    Rig rig(LayeredOptions);
    ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
    rig.backend.ScheduleClick(10, c.at);
    rig.backend.ScheduleClick(10 + c.secondTick, c.second);
    rig.runtime.Delay(1000);
    std::vector<std::string> kinds;
    for (const std::string& line : rig.log->lines) {
      if (line.find(" down ") != std::string::npos || line.find(" double ") != std::string::npos) {
        // Cuts out the word after the one-digit control number: in "3 down 5,5" the next space
        // from index 2 is at 6, so four characters are taken. Control numbers of two digits would
        // break this.
        kinds.push_back(line.substr(2, line.find(' ', 2) - 2));
      }
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"down", c.secondKind})) << c.what;
  }
  // A third fast press after a double click starts a new pair.
  Rig rig(LayeredOptions);
  ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
  // Each press follows the last by no more than 100 ticks, so time alone would make the third one
  // double too. The expected kinds are down, double, down.
  for (std::uint32_t t : {10u, 100u, 200u}) rig.backend.ScheduleClick(t, {5, 5});
  rig.runtime.Delay(300);
  int doubles = 0, downs = 0;
  for (const std::string& line : rig.log->lines) {
    doubles += line.find("double") != std::string::npos;
    downs += line.find("down") != std::string::npos;
  }
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(downs, 2);
}

TEST(MouseDispatch, HandlerDestroyingItsControlMidClick) {
  // The press destroys control 3 from inside its own callback; the release then goes to the
  // control now under the pointer, and nothing touches the destroyed one.
  Rig rig(LayeredOptions);
  rig.log->onMouse = [&](rt::Control& c, const rt::MouseEvent& e) {
    if (c.unit().control == 3 && e.kind == rt::MouseKind::ButtonDown) {
      // Captures first, so the test also shows that a capture ends with its control; otherwise the
      // release would still be aimed at 3.
      c.SetCapture();
      rig.runtime.DestroyControl(c.unit());
    }
  };
  ASSERT_NE(rig.runtime.LoadWindow(LayeredWindow()), nullptr);
  rig.backend.ScheduleClick(10, {5, 5});
  rig.runtime.Delay(20);
  std::vector<std::string> got(rig.log->lines.begin() + 3, rig.log->lines.end());
  // A scheduled click is a move, a press and a release, hence the move line first. The destroyed
  // control gets no leave line, and the release lands on 2, which lies beneath it.
  EXPECT_EQ(got, (std::vector<std::string>{"3 move 5,5", "3 down 5,5", "destroy 3", "2 up 5,5"}));
}

// Sends the same keys with the closing option off and on, because Escape is an ordinary key in one
// case and a command to the window in the other.
TEST(Keyboard, KeysGoToTheFocusControlAndEscClosesWhenAsked) {
  for (bool escCloses : {false, true}) {
    Rig rig;
    rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {0, 0, 10, 10})});
    d.escCloses = escCloses;
    ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
    rig.backend.ScheduleKey(10, rt::Key::Space);  // no focus yet: nobody gets it
    rig.runtime.Delay(20);
    rig.runtime.FindControl({kWindowId, 2})->TakeFocus();
    rig.backend.ScheduleKey(30, rt::Key::Escape);
    rig.runtime.Delay(20);
    // Skips the single create line. The earlier Space must have left no trace, so the lists below
    // contain the Escape only.
    std::vector<std::string> got(rig.log->lines.begin() + 1, rig.log->lines.end());
    if (escCloses) {
      // The control has the focus, yet no key line appears: an Escape that closes the window is
      // not handed to the control as well.
      EXPECT_EQ(got, (std::vector<std::string>{"destroy 2"}));
      EXPECT_TRUE(rig.runtime.windows().empty());
    } else {
      EXPECT_EQ(got, (std::vector<std::string>{"2 key down 1", "2 key up 1"}));
      EXPECT_EQ(rig.runtime.windows().size(), 1u);
    }
  }
}

TEST(Keyboard, TabMovesTheFocusAmongVisibleEnabledTabStopsInCreationOrder) {
  Rig rig;
  std::vector<rt::ControlDescription> controls;
  // All five share one rectangle, so position cannot influence the order; only the order of
  // creation can.
  for (std::uint32_t id : {2u, 3u, 4u, 5u, 6u}) controls.push_back(probe::ProbeAt(id, {0, 0, 4, 4}));
  controls[0].tabStop = true;  // 2: the first tab stop has the focus at once
  controls[2].tabStop = true;  // 4
  controls[3].tabStop = true;  // 5: hidden, skipped
  controls[3].visible = false;
  controls[4].tabStop = true;  // 6: disabled, skipped
  controls[4].disabled = true;
  rt::Window* w = rig.runtime.LoadWindow(probe::SmallWindow(controls));
  ASSERT_NE(w, nullptr);
  // Zero stands for no focus, which no control here uses as its number.
  auto focusId = [&] { return w->focus() != nullptr ? w->focus()->unit().control : 0u; };
  EXPECT_EQ(focusId(), 2u);
  struct Step {
    std::uint32_t modifiers;
    std::uint32_t expected;
  };
  // Only 2 and 4 qualify, so the focus wraps in both directions: 2 to 4, back round to 2, then
  // with Shift round to 4 and back to 2.
  const Step steps[] = {{0, 4}, {0, 2}, {rt::kModShift, 4}, {rt::kModShift, 2}};
  std::uint32_t tick = 10;
  for (const Step& s : steps) {
    // Ticks are absolute: each key is set for exactly the moment that the following Delay of 10
    // reaches.
    rig.backend.ScheduleKey(tick, rt::Key::Tab, s.modifiers);
    rig.runtime.Delay(10);
    tick += 10;
    EXPECT_EQ(focusId(), s.expected) << "after tick " << tick;
  }
  // Tab itself never reaches a control.
  for (const std::string& line : rig.log->lines) EXPECT_EQ(line.find("key"), std::string::npos) << line;
}

TEST(Cursor, PointerShowsTheMousePointerOfTheControlUnderIt) {
  Rig rig(LayeredOptions);
  rt::WindowDescription d = LayeredWindow();
  // Index 0 is control 2, the bottom one; 4 above it lets the mouse through and so must not decide
  // the pointer either.
  d.controls[0].mousePointer = rt::PropertyValue::Int(rt::kStandardHandId);
  ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
  rig.backend.ScheduleMove(10, {5, 5});    // over 3: arrow
  rig.backend.ScheduleMove(20, {40, 5});   // through 4 onto 2: hand
  // Ends between the two moves, at tick 15, so the arrow can be seen before the hand replaces it.
  rig.runtime.Delay(15);
  ASSERT_TRUE(rig.main().cursor.has_value());
  EXPECT_EQ(rig.main().cursor->standard, rt::StandardCursor::Arrow);
  rig.runtime.Delay(10);
  EXPECT_EQ(rig.main().cursor->standard, rt::StandardCursor::Hand);

  // A cursor file written while the pointer rests over the control shows at once.
  fixtures::IconEntry e;
  e.argb.assign(32 * 32, 0xFFFF0000u);
  e.hotspotX = e.hotspotY = 15;
  rig.runtime.SetProperty({kWindowId, 2}, rt::kPropMousePointer,
                          rt::PropertyValue::FromBytes(fixtures::EncodeIconFile(std::span(&e, 1), true)));
  ASSERT_NE(rig.main().cursor->image, nullptr);
  EXPECT_EQ(rig.main().cursor->image->hotspot, (rt::Point{15, 15}));
  // Nine bytes that are no cursor file: the pointer falls back to the plain arrow and keeps
  // neither the previous image nor the earlier hand.
  rig.runtime.SetProperty({kWindowId, 2}, rt::kPropMousePointer,
                          rt::PropertyValue::FromBytes(rt::Bytes(9, 0xEE)));
  EXPECT_EQ(rig.main().cursor->image, nullptr);
  EXPECT_EQ(rig.main().cursor->standard, rt::StandardCursor::Arrow);
}

TEST(Cursor, PointerResting) {
  // No motion yet, but the pointer rests over the window: a write still shows.
  Rig rig;
  // Placed before the window is loaded, so no move event ever reports the position; the runtime
  // has to ask the backend for it.
  rig.backend.SetPointer(1, {3, 3});
  ASSERT_NE(rig.runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 10, 10})})),
            nullptr);
  rig.runtime.SetProperty({kWindowId, 2}, rt::kPropMousePointer, rt::PropertyValue::Int(32649));
  ASSERT_TRUE(rig.main().cursor.has_value());
  EXPECT_EQ(rig.main().cursor->standard, rt::StandardCursor::Hand);
  rt::Runtime::PointerTarget t = rig.runtime.UnderPointer();
  ASSERT_NE(t.control, nullptr);
  EXPECT_EQ(t.control->unit().control, 2u);
}

TEST(Painting, OnlyInvalidAreasArePresentedAndUpdateNowPresentsAtOnce) {
  Rig rig([](std::uint32_t) { return probe::Options{0x00ABCDEF}; });
  rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {10, 10, 30, 20})});
  ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
  // Painting is not part of loading; the first present happens once the runtime gets to run.
  rig.runtime.Delay(1);
  ASSERT_EQ(rig.backend.presents().size(), 1u);  // the first paint: the whole window
  EXPECT_EQ(rig.backend.presents()[0].dirty, (std::vector<rt::Rect>{{0, 0, 64, 48}}));

  // What the window shows: the button face around the control's colour.
  std::vector<std::uint32_t> expected(64 * 48, rt::kButtonFaceColor);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) expected[static_cast<std::size_t>(y) * 64 + x] = 0x00ABCDEF;
  EXPECT_TRUE(testing_support::SamePixels(expected, rig.main().framebuffer, 64));

  rt::Control* c = rig.runtime.FindControl({kWindowId, 2});
  // Rectangles count from the control's own corner at 10,10: this one is {12, 12, 14, 14} in the
  // window, the next is {13, 13, 16, 15}, and the third, {25, 10, 50, 50}, is cut to {25, 10, 30,
  // 20}.
  c->Invalidate({2, 2, 4, 4});
  c->Invalidate({3, 3, 6, 5});  // overlaps the first: their union, no pixel twice
  c->Invalidate({15, 0, 40, 40});  // reaches outside the control: cut to it
  // Invalidate only marks an area; nothing is presented until a paint is due or UpdateNow asks for
  // one.
  EXPECT_EQ(rig.backend.presents().size(), 1u);
  c->UpdateNow();
  ASSERT_EQ(rig.backend.presents().size(), 2u);
  // How many presented rectangles cover each pixel, against the pixels invalidated.
  std::vector<int> cover(64 * 48, 0), asked(64 * 48, 0);
  const auto count = [](std::vector<int>& into, const rt::Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++into[static_cast<std::size_t>(y) * 64 + x];
  };
  for (const rt::Rect& r : rig.backend.presents()[1].dirty) count(cover, r);
  for (const rt::Rect& r : {rt::Rect{12, 12, 14, 14}, rt::Rect{13, 13, 16, 15}, rt::Rect{25, 10, 30, 20}})
    count(asked, r);
  // The first two areas overlap, so pixel 13,13 was counted twice; asked is reduced to 0 or 1,
  // while cover is left as it is so that a pixel presented twice would fail.
  for (int& a : asked) a = a > 0 ? 1 : 0;
  EXPECT_EQ(cover, asked);
  rig.runtime.Delay(100);
  EXPECT_EQ(rig.backend.presents().size(), 2u);  // nothing invalid: nothing presented

  // A hidden control's area is repainted with what lies beneath it.
  rig.runtime.SetProperty({kWindowId, 2}, rt::kPropVisible, rt::PropertyValue::Int(0));
  rig.runtime.Delay(1);
  std::vector<std::uint32_t> face(64 * 48, rt::kButtonFaceColor);
  EXPECT_TRUE(testing_support::SamePixels(face, rig.main().framebuffer, 64));
}

// With the backend's pixels lent the window composes straight into what is shown; without,
// into its own framebuffer that Present copies. Either way, pixels the backend lost are all
// composed again at the next paint, though nothing was invalidated.
TEST(Painting, ComposesIntoThePixelsShownAndAgainWholeWhenTheyAreLost) {
  for (const bool lend : {true, false}) {
    SCOPED_TRACE(lend ? "lent" : "own framebuffer");
    rt::HeadlessBackend::Options options;
    options.lendFramebuffers = lend;
    rt::HeadlessBackend backend(options);
    rt::Runtime runtime(backend);
    probe::RegisterProbe(runtime, std::make_shared<probe::Log>(),
                         [](std::uint32_t) { return probe::Options{0x00ABCDEF}; });
    rt::Window* window = runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {10, 10, 30, 20})}));
    ASSERT_NE(window, nullptr);
    runtime.Delay(1);
    std::vector<std::uint32_t> expected(64 * 48, rt::kButtonFaceColor);
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 30; ++x) expected[static_cast<std::size_t>(y) * 64 + x] = 0x00ABCDEF;
    // A reference, not a copy, so the comparison after the loss sees the pixels as they were
    // painted again.
    const std::vector<std::uint32_t>& shown = backend.window(1)->framebuffer;
    EXPECT_TRUE(testing_support::SamePixels(expected, shown, 64));
    // The same address means that composing writes directly into the shown pixels; a different one
    // means that Present copied them.
    EXPECT_EQ(window->framebuffer().data() == shown.data(), lend);

    // Counted just before the loss, so exactly one further present has to be due to it.
    const std::size_t presents = backend.presents().size();
    backend.DropContent(1);
    runtime.Delay(1);
    ASSERT_EQ(backend.presents().size(), presents + 1);
    EXPECT_EQ(backend.presents().back().dirty, (std::vector<rt::Rect>{{0, 0, 64, 48}}));
    EXPECT_TRUE(testing_support::SamePixels(expected, shown, 64));
  }
}

TEST(Painting, BackgroundColourAndStacking) {
  Rig rig(LayeredOptions);
  rt::WindowDescription d = probe::SmallWindow(
      {probe::ProbeAt(2, {0, 0, 8, 8}), probe::ProbeAt(3, {4, 0, 12, 8})});
  // Topmost first. The overlap covers columns 4 to 7, so column 5 shows which of the two was
  // painted last.
  d.stacking = {2, 3};  // 2 on top although created first
  d.backgroundColor = 0x00000080;
  ASSERT_NE(rig.runtime.LoadWindow(d), nullptr);
  rig.runtime.Delay(1);
  const auto& fb = rig.main().framebuffer;
  EXPECT_EQ(fb[5], 0x00200000u);        // the overlap shows 2
  EXPECT_EQ(fb[10], 0x00300000u);
  // The last pixel of the top row, beyond both controls, which end at column 12.
  EXPECT_EQ(fb[63], 0x00000080u);       // background
}

// Beneath an opaque control that covers an area nothing is painted, not even the background;
// where it covers only part of an area, everything is painted as usual.
TEST(Painting, NothingBeneathAnOpaqueControlIsPainted) {
  Rig rig([](std::uint32_t id) {
    probe::Options o;
    o.color = 0x00100000u * id;
    // Only 3 declares itself opaque; 2 lies beneath it and 4 above it.
    o.opaque = id == 3;
    return o;
  });
  rt::WindowDescription d = probe::SmallWindow(
      {probe::ProbeAt(2, {0, 0, 16, 8}), probe::ProbeAt(3, {0, 0, 8, 8}),
       probe::ProbeAt(4, {2, 2, 4, 4})});
  rt::Window* w = rig.runtime.LoadWindow(d);
  ASSERT_NE(w, nullptr);
  rig.runtime.Delay(1);
  // Forgets the first paint, which covered the whole window and would hide what the next one does.
  rig.log->painted.clear();
  w->Invalidate({1, 1, 7, 7});  // inside 3
  w->UpdateNow();
  // Painting starts at the covering control and goes upward, so 2 is skipped and 4, inside the
  // area, still follows.
  EXPECT_EQ(rig.log->painted, (std::vector<std::uint32_t>{3, 4}));
  rig.log->painted.clear();
  w->Invalidate({6, 0, 10, 8});  // 3 covers part of it only
  w->UpdateNow();
  // Control 3 ends at column 8 and the area runs to 10, so 2 is needed for the rest and comes
  // first. Control 4 ends at column 4 and is not touched.
  EXPECT_EQ(rig.log->painted, (std::vector<std::uint32_t>{2, 3}));
  const auto& fb = rig.main().framebuffer;
  // Rows are 64 pixels wide, so the index is y * 64 + x. These three pixels belong to 3 alone, to
  // 4 on top of 3, and to 2 beyond the edge of 3.
  EXPECT_EQ(fb[1 * 64 + 1], 0x00300000u);
  EXPECT_EQ(fb[2 * 64 + 2], 0x00400000u);
  EXPECT_EQ(fb[0 * 64 + 9], 0x00200000u);
}

}  // namespace
