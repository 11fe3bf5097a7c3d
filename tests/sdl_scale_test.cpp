// Scaled desktops. The factor the desktop's hints ask for; the enlarged copy into a window
// surface; and, on a private Xvfb whose X resources say "Xft.dpi: 192", the SDL backend, the
// runtime on it and the real game shown at twice their size with the pointer mapped back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/score_caption.h"
#include "runtime/core/message_box.h"
#include "runtime/core/runtime.h"
#include "runtime/sdl/desktop_scale.h"
#include "runtime/sdl/sdl_backend.h"
#include "runtime/sdl/sdl_present.h"
#include "runtime_probe.h"
#include "sdl_test_support.h"
#include "support/child_process.h"
#include "support/game_screen.h"
#include "support/patterns.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"

// Last: X11's headers define macros (CursorShape, None) that would break ours.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

using namespace std::chrono_literals;
using rt::InputEvent;
using rt::InputKind;
using rt::Point;
using rt::Rect;
using rt::Size;
using testing_support::CompareImages;
using testing_support::Describe;
using testing_support::Enlarged;
using testing_support::PixelRect;
using testing_support::Reduced;
using testing_support::ScreenImage;
using testing_support::X11Driver;
using testing_support::XvfbServer;
using testing_support::XWindowId;

// --- The factor ------------------------------------------------------------------------------

TEST(ScaleFactor, FollowsTheFirstHintThatReadsAsValid) {
  using H = rt::sdl::ScaleHints;
  // Stands for a hint that is absent. The fields of H are, in order, the override, GDK_SCALE and
  // Xft.dpi.
  const std::nullopt_t no = std::nullopt;
  struct Case {
    const char* why;
    H hints;
    int factor;
  };
  // A dpi counts 96 per step and is rounded down, so 144 and 191.9 give 1 and 192 gives 2. A hint
  // that does not read as a plain positive number is treated as absent and the next one is asked;
  // one that is too large is cut to kMaxScale.
  const Case cases[] = {
      {"no hint", H{}, 1},
      {"dpi 96", H{no, no, "96"}, 1},
      {"dpi 144 is not a whole step", H{no, no, "144"}, 1},
      {"dpi 191.9", H{no, no, "191.9"}, 1},
      {"dpi 192", H{no, no, "192"}, 2},
      {"dpi 192 as xrdb may write it", H{no, no, " 192.0\n"}, 2},
      {"dpi 288", H{no, no, "288"}, 3},
      {"a huge dpi stops at the largest factor", H{no, no, "99999999999"}, rt::sdl::kMaxScale},
      {"dpi garbage", H{no, no, "192dpi"}, 1},
      {"dpi negative", H{no, no, "-192"}, 1},
      {"dpi in exponent form", H{no, no, "1.92e2"}, 1},
      {"dpi empty", H{no, no, ""}, 1},
      {"GDK_SCALE 2", H{no, "2", no}, 2},
      {"GDK_SCALE before Xft.dpi", H{no, "2", "288"}, 2},
      {"GDK_SCALE garbage is passed over", H{no, "two", "192"}, 2},
      {"GDK_SCALE 0 is passed over", H{no, "0", no}, 1},
      {"GDK_SCALE is whole", H{no, "1.5", no}, 1},
      {"GDK_SCALE 9 stops at the largest factor", H{no, "9", no}, rt::sdl::kMaxScale},
      {"the override before everything", H{"3", "2", "192"}, 3},
      {"the override 1 turns scaling off", H{"1", "2", "192"}, 1},
      {"an override of garbage is passed over", H{"big", no, "192"}, 2},
      {"a hint longer than any number", H{std::string(40, '2'), no, no}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::sdl::ScaleFactor(c.hints), c.factor) << c.why;
}

// --- The enlarged copy -----------------------------------------------------------------------

struct SurfaceFree {
  // SDL surfaces have to be released by SDL_FreeSurface, so the default delete of unique_ptr would
  // not do.
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Every byte, padding included, is set to 0xA5 so that places the copy did not write can be
// recognised later. Returns null if SDL cannot make the surface.
OwnedSurface FilledSurface(int w, int h, std::uint32_t format) {
  OwnedSurface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
  if (s) SDL_memset(s->pixels, 0xA5, static_cast<std::size_t>(s->pitch) * s->h);
  return s;
}

// The rows of a surface as bytes, for comparing two surfaces of one format.
std::vector<std::uint8_t> Bytes(const SDL_Surface& s) {
  const auto* p = static_cast<const std::uint8_t*>(s.pixels);
  std::vector<std::uint8_t> out;
  // Takes only the w pixels of each row. The padding up to the pitch is left out, as it is not
  // part of the picture.
  for (int y = 0; y < s.h; ++y)
    out.insert(out.end(), p + y * s.pitch, p + y * s.pitch + s.w * s.format->BytesPerPixel);
  return out;
}

// For each case two equally filled surfaces are prepared: the function under test writes to one,
// and SDL_ConvertPixels writes the expected blocks of an already enlarged frame to the other. The
// bytes of both must then agree, inside the rectangles and outside.
TEST(CopyRectsScaled, WritesEachPixelAsABlockWhereTheSurfaceHoldsIt) {
  const Size frame{23, 17};
  const std::vector<std::uint32_t> pixels = sdl_test::Pattern(frame);
  const ScreenImage enlarged2 = Enlarged({frame.width, frame.height, pixels}, 2);
  const ScreenImage enlarged3 = Enlarged({frame.width, frame.height, pixels}, 3);
  struct Case {
    const char* why;
    std::uint32_t format;
    int factor;
    Size surface;
    std::vector<Rect> rects;
    // Clipping comes before enlarging: {20, 10, 40, 30} is cut to the 23 x 17 frame as {20, 10,
    // 23, 17}, which at factor 2 becomes x 40, y 20, 6 wide and 14 high. A 31 x 20 surface has
    // room for 15 x 10 whole blocks, so 30 x 20 pixels are written and column 30 stays as it was.
    std::vector<SDL_Rect> copied;  // in surface pixels
  };
  const Case cases[] = {
      {"x2, two rectangles, one running off the frame", SDL_PIXELFORMAT_RGB888, 2, {46, 34},
       {{1, 2, 9, 7}, {20, 10, 40, 30}}, {{2, 4, 16, 10}, {40, 20, 6, 14}}},
      {"x3 into ARGB", SDL_PIXELFORMAT_ARGB8888, 3, {69, 51}, {{0, 0, 23, 17}}, {{0, 0, 69, 51}}},
      {"x2 into RGB565: each row is converted", SDL_PIXELFORMAT_RGB565, 2, {46, 34},
       {{3, 3, 12, 5}}, {{6, 6, 18, 4}}},
      {"a surface too small for the whole frame: only whole blocks", SDL_PIXELFORMAT_RGB888, 2,
       {31, 20}, {{0, 0, 23, 17}}, {{0, 0, 30, 20}}},
      {"an empty rectangle is dropped", SDL_PIXELFORMAT_RGB888, 2, {46, 34}, {{5, 5, 5, 9}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    OwnedSurface got = FilledSurface(c.surface.width, c.surface.height, c.format);
    OwnedSurface want = FilledSurface(c.surface.width, c.surface.height, c.format);
    ASSERT_TRUE(got && want) << SDL_GetError();
    const auto copied = rt::sdl::CopyRectsScaled(*got, {pixels, frame.width, frame.height},
                                                 c.rects, c.factor);
    // The loop below indexes both lists with one counter, so a difference in length has to end the
    // test here.
    ASSERT_EQ(copied.size(), c.copied.size());
    // What it must be: the enlarged frame converted to the surface's format inside each
    // rectangle copied (into either 32-bit layout as it is: the top byte is not looked at),
    // the surface's old bytes everywhere else.
    const ScreenImage& big = c.factor == 2 ? enlarged2 : enlarged3;
    // For an ARGB surface the source is declared ARGB too, so SDL carries the top byte over
    // unchanged. Declared as RGB888 it would be replaced by full opacity.
    const std::uint32_t from =
        c.format == SDL_PIXELFORMAT_ARGB8888 ? c.format : std::uint32_t{SDL_PIXELFORMAT_RGB888};
    for (std::size_t i = 0; i < copied.size(); ++i) {
      const SDL_Rect& r = c.copied[i];
      EXPECT_TRUE(copied[i].x == r.x && copied[i].y == r.y && copied[i].w == r.w && copied[i].h == r.h)
          << "rectangle " << i << " is (" << copied[i].x << ", " << copied[i].y << ") " << copied[i].w
          << " x " << copied[i].h;
      // Byte address of the rectangle's top left pixel: whole rows by pitch, then columns by pixel
      // size, which is 2 for RGB565 and 4 for the others.
      auto* dst = static_cast<std::uint8_t*>(want->pixels) + r.y * want->pitch + r.x * want->format->BytesPerPixel;
      // The enlarged frame and the surface share one coordinate system, so the same r.x and r.y
      // find the source pixel.
      ASSERT_EQ(SDL_ConvertPixels(r.w, r.h, from, &big.pixels[r.y * big.width + r.x],
                                  big.width * 4, c.format, dst, want->pitch),
                0);
    }
    // Covers all visible pixels of the surface, so a write outside the reported rectangles fails
    // as well.
    EXPECT_EQ(Bytes(*got), Bytes(*want));
  }

  OwnedSurface s = FilledSurface(46, 34, SDL_PIXELFORMAT_RGB888);
  const Rect all{0, 0, frame.width, frame.height};
  EXPECT_TRUE(rt::sdl::CopyRectsScaled(*s, {pixels, frame.width, frame.height}, {&all, 1}, 0)
                  .empty())
      << "factor 0";
  // One pixel less than the 23 x 17 = 391 the announced size needs. Such a frame, like factor 0
  // above, must yield no copied rectangles.
  const std::vector<std::uint32_t> tooShort(pixels.size() - 1);
  EXPECT_TRUE(rt::sdl::CopyRectsScaled(*s, {tooShort, frame.width, frame.height}, {&all, 1}, 2)
                  .empty())
      << "short frame";
}

// --- On a display that says it is scaled -----------------------------------------------------

// Loads X resources into the server's resource database, as a desktop session does.
bool LoadXResources(const std::string& display, const std::string& resources) {
  // With -nocpp the text is loaded as it stands, without a C preprocessor having to be installed.
  const std::string command = "xrdb -display " + display + " -nocpp -load";
  FILE* xrdb = popen(command.c_str(), "w");
  if (!xrdb) return false;
  std::fputs(resources.c_str(), xrdb);
  // pclose waits for xrdb to finish, so the resources are on the server when this returns true.
  // Xlib reads them when a display is opened, so clients that should see them have to connect
  // afterwards.
  return pclose(xrdb) == 0;
}

// A 2048 x 1536 screen whose resources say Xft.dpi: 192.
class ScaledDisplayTest : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 2048, kScreenHeight = 1536;

  // The resources must be loaded before any test opens its backend. The outcome is kept in a flag
  // because a failure is better reported by SetUp, in each test it affects.
  static void SetUpTestSuite() {
    if (!XvfbServer::Available()) return;
    server_ = XvfbServer::Start(kScreenWidth, kScreenHeight, 24);
    if (server_) resourcesLoaded_ = LoadXResources(server_->display(), "Xft.dpi: 192\n");
  }
  static void TearDownTestSuite() { server_.reset(); }

  // A missing Xvfb only skips the test, while a server that did not start or a failed xrdb fails
  // it: without Xft.dpi the expected factor of 2 would not come about.
  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    ASSERT_TRUE(resourcesLoaded_) << "xrdb could not set Xft.dpi (scripts/install-deps.sh installs it)";
    x_ = X11Driver::Open(server_->display());
    ASSERT_TRUE(x_);
    // Only the display's own word counts here.
    unsetenv("GDK_SCALE");
    unsetenv("BIRDSHOOT_SCALE");
  }

  static inline std::unique_ptr<XvfbServer> server_;
  static inline bool resourcesLoaded_ = false;
  std::unique_ptr<X11Driver> x_;
};

class ScaledBackendTest : public ScaledDisplayTest {
 protected:
  // A fatal failure or a skip in the base's SetUp ends only that function, not this one. Both are
  // checked here, as otherwise a backend would be created without its server.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScaledDisplayTest::SetUp());
    if (IsSkipped()) return;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend_ = rt::SdlBackend::Create();
    ASSERT_TRUE(backend_) << SDL_GetError();
  }
  // The runtime goes first because it was built on a reference to the backend. The driver in x_ is
  // left to the fixture's destructor.
  void TearDown() override {
    runtime_.reset();
    backend_.reset();
  }

  rt::WindowHandle Open(Size size, std::optional<Point> at) {
    const rt::WindowHandle w = sdl_test::OpenShown(*backend_, size, at);
    EXPECT_NE(w, 0u);
    return w;
  }
  std::optional<InputEvent> WaitFor(const std::function<bool(const InputEvent&)>& match) {
    return sdl_test::WaitFor(*backend_, match);
  }
  PixelRect ClientOf(rt::WindowHandle w) const {
    // A window that cannot be found gives an all-zero rectangle, which then fails the comparison
    // of sizes in the caller.
    return x_->ClientRect(backend_->NativeWindow(w)).value_or(PixelRect{});
  }

  std::unique_ptr<rt::SdlBackend> backend_;
  std::unique_ptr<rt::Runtime> runtime_;
};

TEST_F(ScaledBackendTest, WindowsOpenAtTwiceTheirSizeOnAScreenThatLooksHalfAsLarge) {
  EXPECT_EQ(backend_->scale(), 2);
  EXPECT_EQ(backend_->ScreenSize(), (Size{kScreenWidth / 2, kScreenHeight / 2}));
  // Sizes and positions are given in frame pixels and come out doubled. Centring is done on the
  // halved screen: (1024 - 400) / 2 = 312, shown at 624.
  struct Case {
    Size size;
    std::optional<Point> at;
    PixelRect shown;  // no window manager, no frame: outer = client
  };
  for (const Case& c : {Case{{400, 300}, std::nullopt, {624, 468, 800, 600}},
                        Case{{320, 200}, Point{100, 50}, {200, 100, 640, 400}},
                        Case{{200, 100}, Point{-30, -20}, {-60, -40, 400, 200}}}) {
    SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
    const auto w = Open(c.size, c.at);
    const PixelRect shown = ClientOf(w);
    EXPECT_EQ(shown.left, c.shown.left);
    EXPECT_EQ(shown.top, c.shown.top);
    EXPECT_EQ(shown.width, c.shown.width);
    EXPECT_EQ(shown.height, c.shown.height);
    // Reported in frame pixels again. All expected positions are even, so halving them loses
    // nothing, also for the negative ones.
    EXPECT_EQ(backend_->WindowPosition(w), (Point{c.shown.left / 2, c.shown.top / 2}));
    backend_->DestroyWindow(w);
  }
}

TEST_F(ScaledBackendTest, TheScreenShowsTheFrameEnlargedAndDirtyRectanglesAsTheirBlocks) {
  const Size size{120, 80};
  const auto w = Open(size, Point{40, 30});
  const auto first = sdl_test::Pattern(size);
  const auto second = sdl_test::Pattern(size, 0x00FF00FFu);  // differs from first in every pixel
  const Rect all{0, 0, size.width, size.height};
  backend_->Present(w, {first, size.width, size.height}, {&all, 1});
  // The window at (40, 30) of 120 x 80, with all four numbers doubled.
  const PixelRect window{80, 60, 240, 160};
  // A tolerance of 0: enlarging repeats pixels and must not blend them.
  const auto d1 = CompareImages(Enlarged({size.width, size.height, first}, 2), x_->Grab(window), 0);
  EXPECT_EQ(d1.count, 0u) << Describe(d1, x_->Grab(window), 0);

  const Rect dirty[] = {{10, 20, 60, 50}, {100, 70, 130, 90}};  // the second runs off the edge
  // The whole second frame is passed, so blocks outside the two rectangles would change visibly if
  // they were copied too.
  backend_->Present(w, {second, size.width, size.height}, dirty);
  const auto expected = sdl_test::Overlaid(first, second, size, dirty);
  const ScreenImage shown = x_->Grab(window);
  const auto d2 = CompareImages(Enlarged({size.width, size.height, expected}, 2), shown, 0);
  EXPECT_EQ(d2.count, 0u) << Describe(d2, shown, 0);
}

TEST_F(ScaledBackendTest, AnEnlargedWindowLendsNoPixels) {
  // The surface holds the enlarged frame: the window composes into its own and Present enlarges.
  EXPECT_TRUE(backend_->PresentBuffer(Open({120, 80}, Point{40, 30})).pixels.empty());
}

TEST_F(ScaledBackendTest, PointerPositionsAreDividedBackToFramePixels) {
  const auto w = Open({300, 200}, Point{200, 100});  // on the screen at (400, 200)
  // Odd offsets hit the second screen pixel of a block and are rounded down: 75 / 2 = 37 and 43 /
  // 2 = 21.
  x_->MovePointer(400 + 75, 200 + 43);
  const auto move = WaitFor([](const InputEvent& e) {
    return e.kind == InputKind::MouseMove && e.position == Point{37, 21};
  });
  ASSERT_TRUE(move) << "no move to (37, 21)";
  EXPECT_EQ(move->window, w);
  EXPECT_EQ(backend_->QueryPointer().position, (Point{37, 21}));
  x_->Click(400 + 599, 200 + 399);  // the last screen pixel of the last frame pixel
  const auto down = WaitFor([](const InputEvent& e) { return e.kind == InputKind::ButtonDown; });
  ASSERT_TRUE(down);
  EXPECT_EQ(down->position, (Point{299, 199}));

  // The offset from the window's edge is -1 here. A division that rounds towards zero would turn
  // that into column 0 and count the pointer as inside.
  x_->MovePointer(399, 300);  // one screen pixel left of the window
  x_->Sync();
  EXPECT_EQ(backend_->QueryPointer().window, 0u);
}

TEST_F(ScaledBackendTest, ImageCursorsAreEnlargedWithTheHotSpotInTheMiddleOfItsBlock) {
  const auto w = Open({300, 200}, Point{200, 100});
  x_->MovePointer(500, 300);
  ASSERT_TRUE(WaitFor([](const InputEvent& e) { return e.kind == InputKind::MouseMove; }));
  auto image = std::make_shared<rt::CursorImage>();
  image->image = {12, 10, fixtures::GradientArgb(12, 10)};
  for (auto& p : image->image.pixels) p |= 0xFF000000u;  // opaque: X shows it as it is
  image->hotspot = {5, 20};  // below the image: moved onto its last row
  backend_->SetCursor(w, {rt::StandardCursor::Arrow, image});

  // Opened beside the driver because the cursor is read with XFixes directly.
  Display* x = XOpenDisplay(server_->display().c_str());
  ASSERT_TRUE(x);
  XFixesCursorImage* shown = nullptr;
  // Waits up to about a second for a cursor 24 wide, twice the image's 12. If none comes, the last
  // one seen is checked and fails below.
  for (int attempt = 0; attempt < 100 && !(shown && shown->width == 24); ++attempt) {
    if (shown) XFree(shown);
    std::this_thread::sleep_for(10ms);
    shown = XFixesGetCursorImage(x);
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 24);
  EXPECT_EQ(shown->height, 20);
  // Each pixel becomes a 2 x 2 block and the hot spot goes to its middle: column 5 gives 2 * 5 + 1
  // = 11. Row 20 is first clamped to 9 and then gives 19.
  EXPECT_EQ(shown->xhot, 2 * 5 + 1);
  EXPECT_EQ(shown->yhot, 2 * 9 + 1);
  ScreenImage got{shown->width, shown->height, {}};
  // Alpha is stripped here and from the expected image, so that colours alone are compared.
  for (int i = 0; i < shown->width * shown->height; ++i)
    got.pixels.push_back(static_cast<std::uint32_t>(shown->pixels[i]) & 0x00FFFFFFu);
  XFree(shown);
  XCloseDisplay(x);
  ScreenImage want = Enlarged({12, 10, image->image.pixels}, 2);
  for (auto& p : want.pixels) p &= 0x00FFFFFFu;
  const auto d = CompareImages(want, got, 0);
  EXPECT_EQ(d.count, 0u) << Describe(d, got, 0);
}

TEST_F(ScaledBackendTest, AClickAtTwiceAPlaceReachesTheControlAtThatPlace) {
  runtime_ = std::make_unique<rt::Runtime>(*backend_);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(*runtime_, log);
  auto description = probe::SmallWindow({probe::ProbeAt(1, {0, 0, 80, 80}), probe::ProbeAt(2, {80, 0, 160, 80})});
  description.clientSize = {160, 80};
  description.outerPosition = Point{100, 100};  // on the screen at (200, 200)
  ASSERT_TRUE(runtime_->LoadWindow(description));
  runtime_->Delay(100);
  // The log keeps growing over the cases, which works because each of them expects a line of its
  // own.
  const auto logged = [&](const std::string& line) {
    return std::find(log->lines.begin(), log->lines.end(), line) != log->lines.end();
  };
  // The clicks sit on both sides of the border between the controls. Offset 2 * 79 + 1 = 159 is
  // still column 79 of the first, and 2 * 80 = 160 is column 0 of the second; the positions logged
  // are relative to the control.
  struct Case {
    Point screen;
    const char* line;
  };
  for (const Case& c : {Case{{200 + 2 * 90, 200 + 2 * 30}, "2 down 10,30"},
                        Case{{200 + 2 * 79 + 1, 200 + 2 * 30}, "1 down 79,30"},
                        Case{{200 + 2 * 80, 200 + 2 * 79 + 1}, "2 down 0,79"}}) {
    x_->Click(c.screen.x, c.screen.y);
    // The click has only reached the X server so far; the runtime has to run its loop to pick it
    // up and log it.
    runtime_->Delay(150);
    EXPECT_TRUE(logged(c.line)) << "no \"" << c.line << "\" after a click at " << c.screen.x << ", " << c.screen.y;
  }
}

TEST_F(ScaledBackendTest, AMessageBoxOpensScaledAndCentred) {
  runtime_ = std::make_unique<rt::Runtime>(*backend_);
  const std::string text = "A box on a scaled desktop.";
  // Written by the answering thread and read only after it has been joined, so no lock is needed.
  std::optional<PixelRect> seen;
  std::optional<ScreenImage> pixels;
  // ShowMessageBox does not return until the box is answered, so the key press has to come from a
  // second thread.
  std::thread answer([&] {
    // Its own connection: one driver per thread.
    auto x = X11Driver::Open(server_->display());
    const auto box = x ? x->WaitForWindow("信息：", getpid(), 5s) : std::nullopt;
    if (!box) {
      SDL_Event quit{};  // ends the box all the same, so that the test fails instead of hanging
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      return;
    }
    std::this_thread::sleep_for(200ms);  // painted
    seen = x->ClientRect(*box);
    if (seen) pixels = x->Grab(*seen);
    x->TapKey(*box, "Return");
  });
  runtime_->ShowMessageBox(text);
  answer.join();
  ASSERT_TRUE(seen) << "no message box appeared";
  // The layout gives the box's size in frame pixels, independent of the scale.
  const Size size = rt::LayoutMessageBox(text).clientSize;
  EXPECT_EQ(seen->width, 2 * size.width);
  EXPECT_EQ(seen->height, 2 * size.height);
  // The halving is done in frame pixels and the result doubled, so the position is even. A width
  // of 301 would give (1024 - 301) / 2 = 361 and thus 722, where centring in screen pixels would
  // give 723.
  EXPECT_EQ(seen->left, 2 * ((kScreenWidth / 2 - size.width) / 2));
  EXPECT_EQ(seen->top, 2 * ((kScreenHeight / 2 - size.height) / 2));
  ASSERT_TRUE(pixels && !pixels->empty());
  // Enlarging yields only blocks of a single colour, so the grab can equal its reduced and
  // enlarged self only if it was made of such blocks.
  const auto d = CompareImages(Enlarged(Reduced(*pixels, 2), 2), *pixels, 0);
  EXPECT_EQ(d.count, 0u) << "not drawn as 2 x 2 blocks: " << Describe(d, *pixels, 0);
}

TEST_F(ScaledBackendTest, TheToolkitScaleAndTheOverrideComeBeforeTheDisplaysDpi) {
  // Junk in the override is passed over, and with GDK_SCALE unset the display's 192 dpi decides
  // again, giving 2.
  struct Case {
    const char* variable;
    const char* value;
    int factor;
  };
  for (const Case& c : {Case{"GDK_SCALE", "3", 3}, Case{"BIRDSHOOT_SCALE", "1", 1},
                        Case{"BIRDSHOOT_SCALE", "junk", 2}}) {
    SCOPED_TRACE(testing::Message() << c.variable << "=" << c.value);
    // The old backend is shut down before the next is made, so that two do not exist at once.
    backend_.reset();
    setenv(c.variable, c.value, 1);
    backend_ = rt::SdlBackend::Create();
    // Removed before any assertion can leave the test, or the variable would change the factor for
    // whatever runs next in this process.
    unsetenv(c.variable);
    ASSERT_TRUE(backend_);
    EXPECT_EQ(backend_->scale(), c.factor);
  }
}

// --- The real game on the scaled display -------------------------------------------------------

class ScaledGameTest : public ScaledDisplayTest {
 protected:
  // What the server's 192 dpi comes to. Grabs are divided by it to get field pixels, and places in
  // the field multiplied by it to get screen pixels.
  static constexpr int kFactor = 2;

  // Reached also when an assertion ended the test early. The game is a separate process and would
  // otherwise go on running.
  void TearDown() override {
    if (game_ && game_->running()) {
      ADD_FAILURE() << "the game still ran at the end of the test: killed";
      game_->Kill();
    }
  }
  void Keep(const std::string& name, const ScreenImage& image) const {
    std::filesystem::create_directories(BIRDSHOOT_E2E_SHOTS_DIR);
    const std::string path = std::string(BIRDSHOOT_E2E_SHOTS_DIR) + "/" + name + ".png";
    EXPECT_TRUE(testing_support::WriteScreenshot(path, image)) << "cannot write " << path;
    std::printf("screenshot: %s\n", path.c_str());
  }

  std::unique_ptr<testing_support::ChildProcess> game_;
};

// The bounds of the leftmost bird (the newest one) in `band`, field rows `top` on, or nothing
// when none is seen there.
std::optional<PixelRect> LeftmostBird(const ScreenImage& background, const ScreenImage& band, int top) {
  constexpr int kBirdWidth = 110;
  // The label's text differs from the plain background and would be taken for a bird, so it is
  // left out. Its rectangle is moved up by top because the band's first row is field row top.
  const PixelRect label{testing_support::kLabel.left, testing_support::kLabel.top - top,
                        testing_support::kLabel.width, testing_support::kLabel.height};
  const ScreenImage under = background.Crop({0, top, band.width, band.height});
  // The first comparison covers all birds in the band and serves only to find where the leftmost
  // one begins.
  const auto all = CompareImages(under, band, 2, {label});
  if (all.count == 0) return std::nullopt;
  // The second one masks everything from 110 pixels right of that edge. With differences starting
  // at column 40, columns 150 onwards are ignored, and the bounds are those of one bird. Part of
  // another bird flying closer than that would be counted in.
  const auto bird = CompareImages(under, band, 2, {label, {all.bounds.left + kBirdWidth, 0, band.width, band.height}});
  // Adding top turns the band's row back into a field row.
  return PixelRect{bird.bounds.left, bird.bounds.top + top, bird.bounds.width, bird.bounds.height};
}

TEST_F(ScaledGameTest, TheGameOpensAtTwiceItsSizeAndAClickOnABirdShootsIt) {
  const ScreenImage background = testing_support::FieldBackgroundRender();
  // The scale variables are given no value for the child, so that the factor has to come from the
  // display's resources.
  game_ = testing_support::ChildProcess::Start(
      BIRDSHOOT_GAME_EXE, {{"DISPLAY", server_->display()}, {"SDL_VIDEODRIVER", "x11"},
                           {"SDL_AUDIODRIVER", "dummy"}, {"WAYLAND_DISPLAY", std::nullopt},
                           {"GDK_SCALE", std::nullopt}, {"BIRDSHOOT_SCALE", std::nullopt}});
  ASSERT_TRUE(game_);
  const auto window = x_->WaitForWindow("打鸟", game_->pid(), 20s);
  ASSERT_TRUE(window) << "no game window appeared";
  const auto client = x_->ClientRect(*window);
  ASSERT_TRUE(client);
  EXPECT_EQ(client->width, kFactor * testing_support::kFieldWidth);
  EXPECT_EQ(client->height, kFactor * testing_support::kFieldHeight);
  // Centred by its outer size 955 x 626 on the screen as the game sees it.
  EXPECT_EQ(client->left, kFactor * ((kScreenWidth / kFactor - 955) / 2));
  // Whole-number division in frame pixels: (1024 - 955) / 2 = 34 gives 68 on the screen, and (768
  // - 626) / 2 = 71 gives 142.
  EXPECT_EQ(client->top, kFactor * ((kScreenHeight / kFactor - 626) / 2));

  const auto greeting = x_->WaitForWindow("信息：", game_->pid(), 20s);
  ASSERT_TRUE(greeting) << "no greeting appeared";
  const auto box = x_->ClientRect(*greeting);
  ASSERT_TRUE(box);
  const Size boxSize = rt::LayoutMessageBox(game::kGreeting).clientSize;
  EXPECT_EQ(box->width, kFactor * boxSize.width);
  EXPECT_EQ(box->height, kFactor * boxSize.height);

  // Under the greeting the field is its background, in exact 2 x 2 blocks.
  const PixelRect boxInField{(box->left - client->left) / kFactor, (box->top - client->top) / kFactor,
                             boxSize.width, boxSize.height};
  // The greeting, the label and the button cover the background, so these areas are left out of
  // the comparison, all in field pixels.
  const std::vector<PixelRect> notField{boxInField, testing_support::kLabel, testing_support::kButton};
  ScreenImage shown = x_->Grab(*client);
  // A window can be on the screen before it has been painted, so the grab is repeated until the
  // field matches or 5 s have passed. The checks below then report any remaining difference.
  for (auto until = std::chrono::steady_clock::now() + 5s;
       CompareImages(background, Reduced(shown, kFactor), 2, notField).count != 0 &&
       std::chrono::steady_clock::now() < until;
       shown = x_->Grab(*client)) {
    std::this_thread::sleep_for(20ms);
  }
  // Saved before the checks, so that there is a picture to look at when one of them fails.
  Keep("scaled-1-greeting", x_->Grab({0, 0, kScreenWidth, kScreenHeight}));
  const auto field = CompareImages(background, Reduced(shown, kFactor), 2, notField);
  EXPECT_EQ(field.count, 0u) << Describe(field, Reduced(shown, kFactor), 2);
  // Taken over the whole client area with the box in it. The box lies an even number of pixels
  // from the field's corner, so its blocks line up with the field's.
  const auto blocks = CompareImages(Enlarged(Reduced(shown, kFactor), kFactor), shown, 0);
  EXPECT_EQ(blocks.count, 0u) << "not 2 x 2 blocks: " << Describe(blocks, shown, 0);

  // With no window manager, typed keys go to the window under the pointer, so the pointer is put
  // on the box before Return.
  x_->MovePointer(box->left + box->width / 2, box->top + box->height / 4);
  ASSERT_TRUE(x_->TapKey(*greeting, "Return"));
  // The box has to be gone before the shooting starts.
  ASSERT_TRUE(x_->WaitUntilGone("信息：", game_->pid(), 5s));

  // Shoot at the newest bird until a hit shows in the caption. Birds fly straight to the right
  // at 500 to 640 field pixels a second: see one twice, then aim where it will be.
  std::vector<ScreenImage> hitCaptions;
  // The number of birds that escape before the first hit is not known, so a caption is rendered
  // for 1 to 3 hits with 0 to 12 escapes each, 39 in all. Captions without a hit are not among
  // them and so never match.
  for (int hits = 1; hits <= 3; ++hits)
    for (int escapes = 0; escapes <= 12; ++escapes)
      hitCaptions.push_back(testing_support::LabelRender(background, game::ScoreCaption(hits, escapes)));
  const auto showsAHit = [&] {
    const PixelRect l = testing_support::kLabel;
    const ScreenImage label = Reduced(x_->Grab({client->left + kFactor * l.left, client->top + kFactor * l.top,
                                                kFactor * l.width, kFactor * l.height}),
                                      kFactor);
    for (const ScreenImage& caption : hitCaptions)
      if (CompareImages(caption, label, 2).count == 0) return true;
    return false;
  };
  using Clock = std::chrono::steady_clock;
  struct Sighting {
    PixelRect bird;
    Clock::time_point at;  // when the screen showed it
  };
  // The newest bird in field rows top .. bottom.
  const auto see = [&](int top, int bottom) -> std::optional<Sighting> {
    // The second look asks for 4 rows more than the bird on both sides, which can reach past the
    // field's edge.
    top = std::max(top, 0);
    bottom = std::min(bottom, testing_support::kFieldHeight);
    const auto before = Clock::now();
    const ScreenImage band = Reduced(
        x_->Grab({client->left, client->top + kFactor * top, client->width, kFactor * (bottom - top)}), kFactor);
    // The grab shows the screen at some moment between its start and end. Taking the middle keeps
    // the error within half the grab's duration.
    const auto at = before + (Clock::now() - before) / 2;
    const auto bird = LeftmostBird(background, band, top);
    if (!bird) return std::nullopt;
    return Sighting{*bird, at};
  };
  constexpr int kFlightTop = 50, kFlightBottom = 300 + 90;  // the rows birds fly in
  bool hit = false;
  int shots = 0;
  for (auto until = Clock::now() + 15s; !hit && Clock::now() < until;) {
    const auto first = see(kFlightTop, kFlightBottom);
    if (!first) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    const PixelRect& b = first->bird;
    // Birds keep their height, so only the bird's own rows and a small margin are grabbed. That is
    // quicker than the whole flight band, and less time passes before the shot.
    const auto second = see(b.top - 4, b.top + b.height + 4);
    if (!second) continue;
    const double seconds = std::chrono::duration<double>(second->at - first->at).count();
    const double moved = second->bird.left + second->bird.width / 2.0 - (b.left + b.width / 2.0);
    // Moving 12 pixels in 0.02 s makes 600 a second. Timing errors on so short a way are limited
    // by the clamp. If the bird seems not to have advanced, as when a newer one has appeared
    // further left, 570 is used, the middle of 500 and 640.
    const double speed = seconds > 0 && moved > 0 ? std::clamp(moved / seconds, 450.0, 700.0) : 570.0;
    // The way flown since the second sighting: at 600 a second, 10 ms later the bird is 6 pixels
    // further on. The time is read as late as possible before the click.
    const double ahead = speed * std::chrono::duration<double>(Clock::now() - second->at).count();
    const PixelRect& s = second->bird;
    // The aim is worked out in field pixels at the bird's centre, then multiplied by the factor
    // and moved by the window's corner.
    x_->Click(client->left + kFactor * static_cast<int>(s.left + s.width / 2.0 + ahead),
              client->top + kFactor * (s.top + s.height / 2));
    ++shots;
    // The game needs time to handle the click and redraw the caption. The loop stops at the first
    // hit and otherwise goes for the next bird after 400 ms.
    for (auto settle = Clock::now() + 400ms; !hit && Clock::now() < settle;) hit = showsAHit();
  }
  Keep("scaled-2-after-shot", x_->Grab({0, 0, kScreenWidth, kScreenHeight}));
  EXPECT_TRUE(hit) << "no hit shown in the caption after " << shots << " shots";

  // Puts the pointer over the game window, at field pixel (40, 560), for the Escape that follows.
  x_->MovePointer(client->left + 80, client->top + 1120);
  ASSERT_TRUE(x_->TapKey(*window, "Escape"));
  const auto status = game_->WaitExit(15s);
  if (!status) {
    // Killed before FAIL returns, so TearDown finds no running game and does not report the same
    // failure twice.
    game_->Kill();
    FAIL() << "the game did not end within 15 s of Esc: killed";
  }
  EXPECT_EQ(testing_support::DescribeWaitStatus(*status), "exited with status 0");
}

}  // namespace
