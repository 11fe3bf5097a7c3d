// The runtime on the SDL2 backend and a private Xvfb: real pointer input reaches the right
// control, and the pointer shows the cursor the control's MousePointer names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/sdl/sdl_backend.h"
#include "runtime_probe.h"
#include "support/dib_fixtures.h"
#include "support/xvfb_server.h"

// Last: X11's headers define macros (CursorShape, None) that would break ours.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace {

using testing_support::XvfbServer;

// What XFixes says the pointer looks like now.
struct ShownCursor {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<std::uint32_t> pixels;  // ARGB
  bool operator==(const ShownCursor&) const = default;
};

class SdlRuntimeTest : public ::testing::Test {
 protected:
  static constexpr rt::Point kWindowAt{100, 100};

  static void SetUpTestSuite() {
    if (XvfbServer::Available()) server_ = XvfbServer::Start();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("GDK_SCALE");  // at factor 1 whatever the desktop running the tests says
    unsetenv("BIRDSHOOT_SCALE");
    backend_ = rt::SdlBackend::Create();
    ASSERT_TRUE(backend_);
    runtime_ = std::make_unique<rt::Runtime>(*backend_);
    x_ = XOpenDisplay(server_->display().c_str());
    ASSERT_TRUE(x_);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    runtime_.reset();
    backend_.reset();
  }

  // Moves the real pointer to client (x, y) of the window, then lets the loop run a while.
  void PointAt(int x, int y) {
    XTestFakeMotionEvent(x_, 0, kWindowAt.x + x, kWindowAt.y + y, 0);
    XSync(x_, False);
    runtime_->Delay(150);
  }
  void Click(unsigned button) {
    XTestFakeButtonEvent(x_, button, True, 0);
    XTestFakeButtonEvent(x_, button, False, 0);
    XSync(x_, False);
    runtime_->Delay(150);
  }
  ShownCursor Shown() const {
    ShownCursor out;
    XFixesCursorImage* image = XFixesGetCursorImage(x_);
    if (!image) return out;
    out = {image->width, image->height, image->xhot, image->yhot, {}};
    for (int i = 0; i < image->width * image->height; ++i)
      out.pixels.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return out;
  }
  bool Logged(const std::string& line) const {
    return std::find(log_->lines.begin(), log_->lines.end(), line) != log_->lines.end();
  }

  static inline std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<rt::SdlBackend> backend_;
  std::unique_ptr<rt::Runtime> runtime_;
  std::shared_ptr<probe::Log> log_ = std::make_shared<probe::Log>();
  Display* x_ = nullptr;
};

TEST_F(SdlRuntimeTest, PointerInputAndCursorsFollowTheControlUnderThePointer) {
  // A 32 x 32 cursor file, hot spot (15, 15): opaque colour in a band, clear elsewhere.
  fixtures::IconEntry entry;
  entry.hotspotX = entry.hotspotY = 15;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      entry.argb.push_back(y >= 10 && y < 20 ? 0xFF000000u | (x * 8u << 8) | (255 - y) : 0u);
  const auto cursorFile = fixtures::EncodeIconFile({&entry, 1}, true);

  // Three probes side by side: a cursor file, the standard hand (32649), the default arrow.
  probe::RegisterProbe(*runtime_, log_);
  auto sight = probe::ProbeAt(1, {0, 0, 80, 80});
  sight.mousePointer = rt::PropertyValue::FromBytes(cursorFile);
  auto hand = probe::ProbeAt(2, {80, 0, 160, 80});
  hand.mousePointer = rt::PropertyValue::Int(32649);
  auto plain = probe::ProbeAt(3, {160, 0, 240, 80});
  auto description = probe::SmallWindow({sight, hand, plain});
  description.clientSize = {240, 80};
  description.outerPosition = kWindowAt;
  ASSERT_TRUE(runtime_->LoadWindow(description));
  runtime_->Delay(100);

  PointAt(120, 30);
  Click(1);
  EXPECT_TRUE(Logged("2 down 40,30")) << "no press on the middle control";
  EXPECT_TRUE(Logged("2 up 40,30"));
  EXPECT_FALSE(Logged("1 down 120,30") || Logged("3 down -40,30"));
  const ShownCursor handShape = Shown();

  PointAt(20, 40);
  Click(3);
  EXPECT_TRUE(Logged("1 down 20,40")) << "no right press on the left control";
  const ShownCursor sightShape = Shown();
  EXPECT_EQ(sightShape.width, 32);
  EXPECT_EQ(sightShape.height, 32);
  EXPECT_EQ(sightShape.xhot, 15);
  EXPECT_EQ(sightShape.yhot, 15);
  ASSERT_EQ(sightShape.pixels.size(), entry.argb.size());
  int differing = 0;
  for (std::size_t i = 0; i < entry.argb.size(); ++i) {
    const std::uint32_t want = entry.argb[i];
    const std::uint32_t got = sightShape.pixels[i];
    if (want >> 24 == 0xFF ? got != want : got >> 24 != 0) ++differing;
  }
  EXPECT_EQ(differing, 0) << "the cursor shown is not the cursor file's image";

  PointAt(200, 40);
  const ShownCursor arrowShape = Shown();
  EXPECT_NE(arrowShape, handShape) << "the hand is the arrow";
  EXPECT_NE(arrowShape, sightShape);
  EXPECT_NE(handShape, sightShape);

  PointAt(100, 40);  // back onto the hand control
  EXPECT_EQ(Shown(), handShape);
}

}  // namespace
