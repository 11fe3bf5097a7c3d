// The SDL2 backend on a real X server (a private Xvfb), checked from the outside with Xlib:
// what the window system shows, not what the backend believes.
#include "runtime/sdl/sdl_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "sdl_test_support.h"
#include "support/patterns.h"
#include "support/pixel_compare.h"
#include "support/xvfb_server.h"

// Last: X11's headers define macros (CursorShape, None) that would break ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace {

using rt::InputEvent;
using rt::InputKind;
using rt::Point;
using rt::Rect;
using rt::Size;
using testing_support::XvfbServer;

using sdl_test::Pattern;

// Drives the SDL backend on a private X server and checks the result through a second connection,
// x_, that the backend knows nothing of. Output is tested one way: the backend opens, presents or
// sets something, and the test reads geometry, pixels, cursor, properties or focus back from the
// server. Input runs the other way: XTest injects an event on x_, XSync has the server process it,
// and WaitFor pumps the backend until the matching InputEvent comes out. The server lives for a
// whole suite while backend and connection are new for each test, so keys and buttons pressed by a
// test must be released again.
class SdlBackendTest : public ::testing::Test {
 protected:
  // Leaves server_ null both when Xvfb is missing and when it fails to start; SetUp tells the two
  // apart and skips for the first but fails for the second. The depth is a parameter so that a
  // derived suite can run on another screen format.
  static void StartServer(int depth) {
    if (XvfbServer::Available()) server_ = XvfbServer::Start(1024, 768, depth);
  }
  static void SetUpTestSuite() { StartServer(24); }
  static void TearDownTestSuite() { server_.reset(); }

  // GTEST_SKIP and the ASSERT macros return from here and the test body is then not run, but
  // TearDown still is, so it can meet a null x_ or backend_.
  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    // SDL chooses its drivers from the environment when it initialises, so these have to be in
    // place before Create.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed, nothing heard
    unsetenv("GDK_SCALE");  // a scaled desktop's windows are sdl_scale_test's
    unsetenv("BIRDSHOOT_SCALE");
    backend_ = rt::SdlBackend::Create();
    ASSERT_TRUE(backend_) << SDL_GetError();
    x_ = XOpenDisplay(server_->display().c_str());
    ASSERT_TRUE(x_);
  }
  // Has to cope with a SetUp that stopped early and with a test that already reset the backend
  // itself; resetting an empty pointer does nothing.
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    backend_.reset();
  }

  // Opens and shows a window, and waits until the X server has it on screen.
  rt::WindowHandle Open(Size size, std::optional<Point> at, rt::WindowHandle owner = 0) {
    // EXPECT rather than ASSERT below, because gtest's ASSERT macros can only be used in functions
    // that return void. A failed open therefore goes on with handle 0.
    const rt::WindowHandle w = sdl_test::OpenShown(*backend_, size, at, owner);
    EXPECT_NE(w, 0u);
    return w;
  }
  std::optional<InputEvent> WaitFor(const std::function<bool(const InputEvent&)>& match) {
    return sdl_test::WaitFor(*backend_, match);
  }
  ::Window XWindowOf(rt::WindowHandle w) const {
    return static_cast<::Window>(backend_->NativeWindow(w));
  }
  Point ScreenOrigin(rt::WindowHandle w) const {
    int x = 0, y = 0;
    ::Window child;
    // Translating the window's own (0, 0) to the root gives the client corner on the screen even
    // if the window has been put inside another one, where the x and y of its attributes would be
    // relative to that parent.
    XTranslateCoordinates(x_, XWindowOf(w), DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  // The screen's pixels in a rectangle, as 0x00RRGGBB.
  std::vector<std::uint32_t> ReadScreen(Rect r) const {
    // Reading the root window includes the windows on top of it, so this is what a viewer would
    // see. The rectangle must lie wholly on the screen: XGetImage answers anything else with
    // BadMatch.
    XImage* image = XGetImage(x_, DefaultRootWindow(x_), r.left, r.top,
                              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()),
                              AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    // An empty result cannot equal a frame, so a failed read makes the comparing test fail.
    if (!image) return out;
    // Pixels go out row by row from the top, the layout of the frames they are compared with. The
    // top byte means nothing at depth 24 and is masked off.
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x)
        out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0x00FFFFFFu);
    XDestroyImage(image);
    return out;
  }
  // The cursor the X server shows, once it satisfies `settled` or after a second: SDL's
  // connection and ours reach the server independently, so a cursor just set may not be shown
  // yet. The caller frees the image.
  XFixesCursorImage* ShownCursor(const std::function<bool(const XFixesCursorImage&)>& settled) {
    // After 100 tries 10 ms apart the last image is returned even if it never satisfied the
    // condition, and it can be null. Callers therefore assert on the pointer and then check the
    // properties they waited for again.
    XFixesCursorImage* shown = nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // Each query allocates a new image, so the one from the previous try is freed first.
      if (shown) XFree(shown);
      XSync(x_, False);
      shown = XFixesGetCursorImage(x_);
      if (shown && settled(*shown)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shown;
  }
  void MovePointer(Point screen) {
    // The coordinates are screen pixels. After the XSync the server has moved the pointer, but the
    // backend only learns of it when it next reads its own connection.
    XTestFakeMotionEvent(x_, 0, screen.x, screen.y, 0);
    XSync(x_, False);
  }

  // One variable serves this suite and the 16-bit one derived from it. That works because gtest
  // runs suites one after another and TearDownTestSuite drops the first server before the next is
  // started.
  static inline std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<rt::SdlBackend> backend_;
  // Separate from SDL's connection, so requests on the two have no common order: something the
  // backend just asked for may not have happened yet when a query on x_ is answered.
  Display* x_ = nullptr;
};

TEST_F(SdlBackendTest, WindowsOpenAtTheirClientSizeAndPlace) {
  EXPECT_EQ(backend_->ScreenSize(), (Size{1024, 768}));
  // Without a position the window is centred: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234 for
  // the second case. The last case starts off the screen at (-30, -20) and must stay there, not be
  // pulled back into view.
  struct Case {
    Size size;
    std::optional<Point> at;
    Point expected;  // no window manager, no frame: outer = client
  };
  for (const Case& c : {Case{{320, 200}, Point{100, 50}, {100, 50}},
                        Case{{400, 300}, std::nullopt, {312, 234}},
                        Case{{952, 600}, std::nullopt, {36, 84}},
                        Case{{200, 100}, Point{-30, -20}, {-30, -20}}}) {
    SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
    const auto w = Open(c.size, c.at);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x_, XWindowOf(w), &attributes));
    EXPECT_EQ(attributes.width, c.size.width);
    EXPECT_EQ(attributes.height, c.size.height);
    EXPECT_EQ(ScreenOrigin(w), c.expected);
    // The backend's own answer has to agree with the server's.
    EXPECT_EQ(backend_->WindowPosition(w), c.expected);
    backend_->DestroyWindow(w);
  }
}

TEST_F(SdlBackendTest, APresentedFrameReachesTheScreen) {
  const Size size{120, 80};
  const auto w = Open(size, Point{40, 30});
  const auto frame = Pattern(size);
  // Rectangles are left, top, right, bottom with the last two exclusive, so this one covers the
  // whole frame.
  const Rect all{0, 0, size.width, size.height};
  backend_->Present(w, {frame, size.width, size.height}, {&all, 1});
  EXPECT_TRUE(testing_support::SamePixels(frame, ReadScreen(Rect::FromSize(40, 30, 120, 80)), 120));
}

TEST_F(SdlBackendTest, PresentingADirtyRectangleChangesOnlyThatPart) {
  const Size size{120, 80};
  const auto w = Open(size, Point{40, 30});
  const auto first = Pattern(size);
  const auto second = Pattern(size, 0x00FF00FFu);  // differs from first in every pixel
  const Rect all{0, 0, size.width, size.height};
  backend_->Present(w, {first, size.width, size.height}, {&all, 1});
  // Clipped to the 120 x 80 frame, the second rectangle leaves columns 100 to 119 and rows 70 to
  // 79.
  const Rect dirty[] = {{10, 20, 60, 50}, {100, 70, 130, 90}};  // the second runs off the edge
  // The whole second frame is handed over although only parts are dirty. Since it differs
  // everywhere, a present that copied too much would show up outside the rectangles.
  backend_->Present(w, {second, size.width, size.height}, dirty);
  const auto expected = sdl_test::Overlaid(first, second, size, dirty);
  EXPECT_TRUE(testing_support::SamePixels(expected, ReadScreen(Rect::FromSize(40, 30, 120, 80)), 120));
}

// At 24 bits the window surface itself is lent: pixels composed in it show with no copy, only
// the dirty part, and a resize (SDL makes a new surface) changes the epoch.
TEST_F(SdlBackendTest, TheLentSurfaceShowsWhatIsComposedInItAndAResizeReplacesIt) {
  const Size size{120, 80};
  const auto w = Open(size, Point{40, 30});
  // The view in lent points into the window's surface and holds only while the epoch stays the
  // same; after the resize below it must not be written through again.
  rt::Backend::PaintBuffer lent = backend_->PresentBuffer(w);
  ASSERT_EQ(lent.pixels.size(), size);
  const auto first = Pattern(size);
  const auto second = Pattern(size, 0x00FF00FFu);
  // Copies row by row through Row(y), because a surface's rows may be further apart in memory than
  // the frame is wide.
  const auto compose = [&](const std::vector<std::uint32_t>& from) {
    for (int y = 0; y < size.height; ++y)
      std::copy_n(from.begin() + y * size.width, size.width, lent.pixels.Row(y).begin());
  };
  compose(first);
  const Rect all{0, 0, size.width, size.height};
  backend_->Present(w, lent.pixels, {&all, 1});
  const Rect dirty[] = {{10, 20, 60, 50}};
  // The surface now holds the second frame everywhere, but only the dirty rectangle is presented,
  // so the screen must still show the first frame around it.
  compose(second);
  backend_->Present(w, lent.pixels, dirty);
  EXPECT_TRUE(testing_support::SamePixels(sdl_test::Overlaid(first, second, size, dirty),
                                          ReadScreen(Rect::FromSize(40, 30, 120, 80)), 120));
  EXPECT_EQ(backend_->PresentBuffer(w).epoch, lent.epoch) << "nothing happened to the surface";

  // Resized over the test's connection, so the backend hears of it only as an event from the
  // server.
  XResizeWindow(x_, XWindowOf(w), 200, 100);
  XSync(x_, False);
  // WaitEvent returns nothing once its deadline passes, so this loop reads events until 100 ms go
  // by without one. SDL has then seen the new size.
  while (backend_->WaitEvent(backend_->clock().Now() + 100)) {}
  const rt::Backend::PaintBuffer after = backend_->PresentBuffer(w);
  EXPECT_NE(after.epoch, lent.epoch) << "what was composed is gone";
  // The window's client size was not changed through the backend, so 120 x 80 is lent out of the
  // 200 x 100 surface.
  EXPECT_EQ(after.pixels.size(), size) << "a larger surface still lends the client size";
}

TEST_F(SdlBackendTest, AnUnknownWindowLendsNothing) {
  EXPECT_TRUE(backend_->PresentBuffer(12345).pixels.empty());
}

TEST_F(SdlBackendTest, FramesOfTheWrongSizeAreNotShown) {
  const Size size{60, 40};
  const auto w = Open(size, Point{10, 10});
  const auto frame = Pattern(size);
  const Rect all{0, 0, size.width, size.height};
  // A good frame goes first, so that a rejected one can be recognised by this one still being on
  // screen.
  backend_->Present(w, {frame, size.width, size.height}, {&all, 1});
  // Holds 60 x 40 = 2400 pixels, more than the 59 x 40 announced with it: only the width that does
  // not match the window can be the reason to refuse it.
  const std::vector<std::uint32_t> other(frame.size(), 0x123456);
  backend_->Present(w, {other, size.width - 1, size.height}, {&all, 1});
  // Here the announced size is right but the buffer has 2399 pixels for 2400; copying it would
  // read past its end.
  const std::vector<std::uint32_t> tooShort(frame.size() - 1, 0x123456);
  backend_->Present(w, {tooShort, size.width, size.height}, {&all, 1});
  EXPECT_TRUE(testing_support::SamePixels(frame, ReadScreen(Rect::FromSize(10, 10, 60, 40)), 60));
}

TEST_F(SdlBackendTest, ARealClickArrivesAtItsClientPosition) {
  const auto w = Open({300, 200}, Point{200, 100});
  const std::uint32_t before = backend_->clock().Now();
  MovePointer({200 + 37, 100 + 21});
  // All three events are queued before the backend reads any. They must come out in this order,
  // which is why the second wait for a ButtonDown finds the right button and not the left.
  XTestFakeButtonEvent(x_, 1, True, 0);
  XTestFakeButtonEvent(x_, 1, False, 0);
  XTestFakeButtonEvent(x_, 3, True, 0);
  XSync(x_, False);

  const auto down = WaitFor([](const InputEvent& e) { return e.kind == InputKind::ButtonDown; });
  ASSERT_TRUE(down);
  EXPECT_EQ(down->window, w);
  EXPECT_EQ(down->position, (Point{37, 21}));
  EXPECT_EQ(down->button, rt::MouseButton::Left);
  // The event's tick must lie between the time taken before the click, with one tick of slack, and
  // now. TickReached is used instead of a plain comparison because the 32-bit tick counter wraps
  // round.
  EXPECT_TRUE(rt::TickReached(down->tick, before - 1));
  EXPECT_TRUE(rt::TickReached(backend_->clock().Now(), down->tick));
  const auto up = WaitFor([](const InputEvent& e) { return e.kind == InputKind::ButtonUp; });
  ASSERT_TRUE(up);
  EXPECT_EQ(up->position, (Point{37, 21}));
  const auto right = WaitFor([](const InputEvent& e) { return e.kind == InputKind::ButtonDown; });
  ASSERT_TRUE(right);
  EXPECT_EQ(right->button, rt::MouseButton::Right);
  // The server outlives the test, and a button left down would still be held in the next one.
  XTestFakeButtonEvent(x_, 3, False, 0);
  XSync(x_, False);
}

TEST_F(SdlBackendTest, RealKeysArriveWithTheirKeyAndModifiers) {
  const auto w = Open({300, 200}, Point{200, 100});
  MovePointer({250, 150});  // no window manager: keys go to the window under the pointer
  struct Case {
    KeySym sym;
    bool shift;
    rt::Key key;
  };
  for (const Case c : {Case{XK_Escape, false, rt::Key::Escape}, Case{XK_Return, false, rt::Key::Return},
                       Case{XK_space, false, rt::Key::Space}, Case{XK_Tab, true, rt::Key::Tab},
                       Case{XK_F1, false, rt::Key::F1}, Case{XK_F4, false, rt::Key::F4},
                       Case{XK_a, true, rt::Key::Other}}) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    // XTest presses physical keys, so each symbol is first looked up in the server's keyboard map.
    const KeyCode shift = XKeysymToKeycode(x_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(x_, c.sym);
    // Shift goes down before the key and up after it, so it is held at the moment of the KeyDown
    // being checked.
    if (c.shift) XTestFakeKeyEvent(x_, shift, True, 0);
    XTestFakeKeyEvent(x_, code, True, 0);
    XTestFakeKeyEvent(x_, code, False, 0);
    if (c.shift) XTestFakeKeyEvent(x_, shift, False, 0);
    XSync(x_, False);
    // In the Shift cases the press of Shift itself arrives first. The condition passes over keys
    // reported as Other unless their code is 'a', which is also the code expected for A while
    // Shift is held.
    const auto down = WaitFor([&](const InputEvent& e) {
      return e.kind == InputKind::KeyDown && e.window == w && (e.key != rt::Key::Other || e.code == 'a');
    });
    ASSERT_TRUE(down);
    EXPECT_EQ(down->key, c.key);
    EXPECT_EQ(down->modifiers, c.shift ? rt::kModShift : 0u);
    EXPECT_TRUE(WaitFor([&](const InputEvent& e) { return e.kind == InputKind::KeyUp && e.key == c.key; }));
  }
}

TEST_F(SdlBackendTest, HeldKeysFollowTheRealKeyboardByVirtualKeyCode) {
  const auto w = Open({300, 200}, Point{200, 100});
  MovePointer({250, 150});
  struct Case {
    KeySym sym;
    rt::VirtualKey key;
    rt::VirtualKey generic;  // also held with it (0: none)
  };
  // Letters, digits, function keys and keypad digits have consecutive codes, so an offset names
  // the key: kVkA + 25 is Z and kVkF1 + 4 is F5. A left or right modifier must also report its
  // generic code as held.
  for (const Case c : {Case{XK_Left, rt::kVkLeft, 0}, Case{XK_Up, rt::kVkUp, 0},
                       Case{XK_z, rt::kVkA + 25, 0}, Case{XK_7, rt::kVk0 + 7, 0},
                       Case{XK_F5, rt::kVkF1 + 4, 0}, Case{XK_KP_3, rt::kVkNumpad0 + 3, 0},
                       Case{XK_Control_R, rt::kVkRControl, rt::kVkControl},
                       Case{XK_Shift_L, rt::kVkLShift, rt::kVkShift},
                       Case{XK_Alt_L, rt::kVkLMenu, rt::kVkMenu}}) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    const KeyCode code = XKeysymToKeycode(x_, c.sym);
    // Keycode 0 means the server's keyboard has no key for this symbol, so there would be nothing
    // to press.
    ASSERT_NE(code, 0);
    XTestFakeKeyEvent(x_, code, True, 0);
    XSync(x_, False);
    // The backend knows of a key only after reading its event, so KeyHeld is asked after the
    // KeyDown has come out, and after the KeyUp further down.
    ASSERT_TRUE(WaitFor([&](const InputEvent& e) { return e.kind == InputKind::KeyDown; }));
    EXPECT_TRUE(backend_->KeyHeld(c.key));
    if (c.generic != 0) {
      EXPECT_TRUE(backend_->KeyHeld(c.generic));
    }
    // A key that is not pressed in any case here; it catches an answer that is true for
    // everything.
    EXPECT_FALSE(backend_->KeyHeld(rt::kVkDown));
    XTestFakeKeyEvent(x_, code, False, 0);
    XSync(x_, False);
    ASSERT_TRUE(WaitFor([&](const InputEvent& e) { return e.kind == InputKind::KeyUp; }));
    EXPECT_FALSE(backend_->KeyHeld(c.key));
    if (c.generic != 0) {
      EXPECT_FALSE(backend_->KeyHeld(c.generic));
    }
  }
  // Codes just outside the valid range on both sides must read as not held.
  EXPECT_FALSE(backend_->KeyHeld(0));
  EXPECT_FALSE(backend_->KeyHeld(rt::kMaxVirtualKey + 1));
  (void)w;
}

TEST_F(SdlBackendTest, LostContentIsReportedAsExposed) {
  const auto w = Open({100, 80}, Point{10, 10});
  // Showing the window causes Exposed events of its own. Unless they are drained first, one of
  // them would satisfy the wait below.
  while (backend_->WaitEvent(backend_->clock().Now() + 50)) {}
  // The last argument asks the server to send an Expose event for the cleared 20 x 20 area.
  XClearArea(x_, XWindowOf(w), 5, 5, 20, 20, True);  // as if another window had covered it
  XSync(x_, False);
  EXPECT_TRUE(WaitFor([&](const InputEvent& e) { return e.kind == InputKind::Exposed && e.window == w; }));
}

TEST_F(SdlBackendTest, PointerQueriesAndLeavingFollowTheRealPointer) {
  const auto w = Open({300, 200}, Point{200, 100});
  MovePointer({250, 130});
  // The match includes the position, since other moves may come first: 250 - 200 = 50 and 130 -
  // 100 = 30.
  const auto move = WaitFor([](const InputEvent& e) {
    return e.kind == InputKind::MouseMove && e.position == Point{50, 30};
  });
  ASSERT_TRUE(move) << "no move to (50, 30)";
  EXPECT_EQ(move->window, w);
  auto state = backend_->QueryPointer();
  EXPECT_EQ(state.window, w);
  EXPECT_EQ(state.position, (Point{50, 30}));

  // Well outside the window, which covers columns 200 to 499 and rows 100 to 299.
  MovePointer({700, 600});
  EXPECT_TRUE(WaitFor([&](const InputEvent& e) { return e.kind == InputKind::PointerLeft && e.window == w; }));
  EXPECT_EQ(backend_->QueryPointer().window, 0u);
}

TEST_F(SdlBackendTest, TheCursorSetForAWindowIsTheOneShown) {
  const auto w = Open({300, 200}, Point{200, 100});
  // The server shows a window's cursor only while the pointer is in it, so the pointer goes there
  // first and the move is awaited before a cursor is set.
  MovePointer({260, 160});
  ASSERT_TRUE(WaitFor([](const InputEvent& e) { return e.kind == InputKind::MouseMove; }));

  // A 32 x 32 picture: an opaque band of colours, clear elsewhere.
  auto image = std::make_shared<rt::CursorImage>();
  image->image.width = image->image.height = 32;
  image->hotspot = {15, 15};
  // Rows 8 to 23 get opaque pixels with red 8x and blue 8y, so no two in the band are alike and a
  // shifted or transposed picture is noticed.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      image->image.pixels.push_back(y >= 8 && y < 24 ? 0xFF000000u | (x * 8u << 16) | (y * 8u) : 0u);
  image->image.pixels[0] = 0x80FF8040u;  // half transparent: X shows it premultiplied
  auto expected = image->image.pixels;
  // Each colour times alpha 0x80 / 0xFF: 0xFF becomes 0x80, 0x80 becomes 0x40 and 0x40 becomes
  // 0x20.
  expected[0] = 0x80804020u;
  backend_->SetCursor(w, {rt::StandardCursor::Arrow, image});

  XFixesCursorImage* shown =
      ShownCursor([](const XFixesCursorImage& c) { return c.width == 32 && c.height == 32; });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 32);
  EXPECT_EQ(shown->height, 32);
  EXPECT_EQ(shown->xhot, 15);
  EXPECT_EQ(shown->yhot, 15);
  int differing = 0;
  // The size is tested again in the loop because a failed EXPECT does not stop the test, and a
  // smaller image would be read past its end. XFixes stores each 32-bit pixel in an unsigned long,
  // hence the cast.
  for (int i = 0; i < 32 * 32 && shown->width == 32 && shown->height == 32; ++i)
    if (static_cast<std::uint32_t>(shown->pixels[i]) != expected[i]) ++differing;
  EXPECT_EQ(differing, 0);
  XFree(shown);

  backend_->SetCursor(w, {rt::StandardCursor::Hand, nullptr});
  // Which shape the theme has for the hand is not known, so the wait ends as soon as the cursor
  // differs from the image in width or hot spot.
  shown = ShownCursor([](const XFixesCursorImage& c) { return c.width != 32 || c.xhot != 15; });
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->width == 32 && shown->height == 32 && shown->xhot == 15 && shown->yhot == 15)
      << "the image cursor is still shown";
  XFree(shown);
  // With the test's share of the image given up and another cursor set, the backend's cache must
  // not hold a cursor made from it.
  image.reset();
  backend_->SetCursor(w, {rt::StandardCursor::Arrow, nullptr});
  EXPECT_EQ(backend_->cachedImageCursors(), 0u) << "a cursor nobody uses was kept";

  // A hot spot outside the image is moved to its nearest pixel, not refused.
  auto offside = std::make_shared<rt::CursorImage>();
  offside->image = {8, 6, std::vector<std::uint32_t>(48, 0xFF00FF00u)};
  // Clamped to columns 0 to 7 and rows 0 to 5, (40, -3) becomes (7, 0).
  offside->hotspot = {40, -3};
  backend_->SetCursor(w, {rt::StandardCursor::Arrow, offside});
  shown = ShownCursor([](const XFixesCursorImage& c) { return c.width == 8 && c.height == 6; });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 8);
  EXPECT_EQ(shown->xhot, 7);
  EXPECT_EQ(shown->yhot, 0);
  XFree(shown);
}

TEST_F(SdlBackendTest, TheWindowIconIsSet) {
  const auto w = Open({100, 100}, Point{0, 0});
  rt::Bitmap icon;
  // Width and height differ so that swapping them would be noticed.
  icon.width = 16;
  icon.height = 8;
  icon.pixels = fixtures::GradientArgb(16, 8);
  backend_->SetWindowIcon(w, icon);
  XSync(x_, False);

  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, and 1 << 16 is far more than the 130 needed, so the
  // property comes back in one piece.
  ASSERT_EQ(XGetWindowProperty(x_, XWindowOf(w), XInternAtom(x_, "_NET_WM_ICON", False), 0, 1 << 16,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_TRUE(data) << "no _NET_WM_ICON";
  // Xlib hands out format-32 data as an array of long, which has 64 bits on most 64-bit systems;
  // reading it as 32-bit values would be wrong there. The layout is width, height, then the ARGB
  // pixels.
  const auto* longs = reinterpret_cast<const unsigned long*>(data);
  ASSERT_EQ(count, 2u + 16u * 8u);
  EXPECT_EQ(longs[0], 16u);
  EXPECT_EQ(longs[1], 8u);
  std::vector<std::uint32_t> got;
  for (unsigned long i = 2; i < count; ++i) got.push_back(static_cast<std::uint32_t>(longs[i]));
  EXPECT_TRUE(testing_support::SamePixels(icon.pixels, got, 16));
  XFree(data);
}

TEST_F(SdlBackendTest, WakeFromAnotherThreadEndsAWaitAndDeadlinesEndOne) {
  EXPECT_EQ(backend_->virtualTime(), nullptr);  // real time: no clock for workers to hold
  Open({100, 100}, Point{0, 0});
  while (backend_->WaitEvent(backend_->clock().Now() + 50)) {}  // drain what showing caused

  const std::uint32_t start = backend_->clock().Now();
  // The pause gives the main thread time to enter WaitEvent, so that Wake has to end a wait
  // already under way.
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    backend_->Wake();
  });
  // The result is empty whether Wake or the deadline ended the wait. Only the elapsed time tells
  // them apart: well under 5 s against the full 10 s.
  EXPECT_FALSE(backend_->WaitEvent(start + 10000));
  waker.join();
  EXPECT_LT(rt::TickDiff(backend_->clock().Now(), start), 5000) << "Wake did not end the wait";

  const std::uint32_t deadline = backend_->clock().Now() + 40;
  EXPECT_FALSE(backend_->WaitEvent(deadline));
  EXPECT_TRUE(rt::TickReached(backend_->clock().Now(), deadline)) << "returned before the deadline";
}

// SDL wakes a waiting loop by sending a message to one of the program's windows, which may be
// gone by the time it arrives. That BadWindow must not end the program as Xlib's own handler
// would (it exits); the connection stays usable afterwards.
// The same after the backend has ended: SDL closes its connections then (the errors of its last
// wake messages arrive at that close) and puts back the handler it found at its start.
TEST_F(SdlBackendTest, AMessageToAWindowAlreadyGoneDoesNotEndTheProgram) {
  // Uses the test's connection, yet still exercises the backend's handler, because Xlib has one
  // error handler for the whole process and not one per connection.
  const auto sendToAGoneWindow = [&] {
    const ::Window gone = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 10, 10, 0, 0, 0);
    // The id stays in gone but names nothing any more, so the XSendEvent below fails with
    // BadWindow.
    XDestroyWindow(x_, gone);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = gone;
    message.xclient.format = 32;
    XSendEvent(x_, gone, False, NoEventMask, &message);
    XSync(x_, False);  // the error arrives here; without the handler the process has exited
    XWindowAttributes root{};
    // Needs a reply from the server, so it succeeds only if the connection survived the error.
    EXPECT_TRUE(XGetWindowAttributes(x_, DefaultRootWindow(x_), &root));
  };
  sendToAGoneWindow();
  backend_.reset();
  sendToAGoneWindow();
}

TEST_F(SdlBackendTest, AnOwnedWindowIsKeptAboveItsOwner) {
  const auto owner = Open({300, 200}, Point{100, 100});
  const auto box = Open({100, 60}, Point{150, 150}, owner);
  ::Window transientFor = 0;
  // The owner is recorded as the WM_TRANSIENT_FOR property, which is what a window manager goes by
  // to keep the box above it.
  ASSERT_TRUE(XGetTransientForHint(x_, XWindowOf(box), &transientFor));
  EXPECT_EQ(transientFor, XWindowOf(owner));
  MovePointer({160, 160});  // over both: the box is the one under the pointer
  EXPECT_EQ(backend_->QueryPointer().window, box);
}

TEST_F(SdlBackendTest, ClosingTheFocusedWindowGivesTheFocusToTheWindowShownBefore) {
  // With no window manager nobody else would: keys typed after a message box closes were lost.
  const auto main = Open({300, 200}, Point{100, 100});
  const auto box = Open({100, 60}, Point{150, 150});
  ::Window focus = 0;
  int revert = 0;
  // RevertToParent would send the focus to the root when the box is destroyed, so finding it on
  // the main window afterwards means that the backend put it there.
  XSetInputFocus(x_, XWindowOf(box), RevertToParent, CurrentTime);
  XSync(x_, False);
  while (backend_->WaitEvent(backend_->clock().Now() + 50)) {}  // SDL learns of the focus
  backend_->DestroyWindow(box);
  XSync(x_, False);
  while (backend_->WaitEvent(backend_->clock().Now() + 50)) {}
  XGetInputFocus(x_, &focus, &revert);
  EXPECT_EQ(focus, XWindowOf(main));
}

// The same on a 16-bit screen: the window surface is RGB565, so every present converts.
class SdlBackend16BitTest : public SdlBackendTest {
 protected:
  // Hides the base's static function of the same name; gtest calls the one it finds through this
  // suite's fixture class.
  static void SetUpTestSuite() { StartServer(16); }
};

TEST_F(SdlBackend16BitTest, FramesAreConvertedToTheScreenFormat) {
  const Size size{64, 48};
  // Confirms the server really runs at 16 bits; at another depth the conversion would not be
  // tested.
  ASSERT_EQ(DefaultDepth(x_, DefaultScreen(x_)), 16);
  const auto w = Open(size, Point{20, 20});
  const auto frame = Pattern(size);
  const Rect dirty{8, 8, 40, 30};
  backend_->Present(w, {frame, size.width, size.height}, {&dirty, 1});  // a new surface: the whole frame goes

  XImage* image = XGetImage(x_, DefaultRootWindow(x_), 20, 20, 64, 48, AllPlanes, ZPixmap);
  ASSERT_TRUE(image);
  std::vector<std::uint32_t> expected, got;
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const std::uint32_t p = frame[y * size.width + x];
      // Keeps the top 5, 6 and 5 bits of red, green and blue without rounding: 0x00FF8040 becomes
      // 0xF800 | 0x0400 | 0x0008 = 0xFC08.
      expected.push_back(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
      got.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
  }
  XDestroyImage(image);
  EXPECT_TRUE(testing_support::SamePixels(expected, got, size.width));
}

TEST_F(SdlBackend16BitTest, AForeignSurfaceFormatIsNotLent) {
  const auto w = Open({64, 48}, Point{20, 20});
  // A lent buffer is a view of 32-bit pixels, which a surface with 16-bit pixels cannot provide.
  EXPECT_TRUE(backend_->PresentBuffer(w).pixels.empty());
}

}  // namespace
