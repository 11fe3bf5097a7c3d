// The real birdshoot program, end to end, on a private Xvfb: started as a child process,
// watched and driven from outside through the X server (what the screen shows, real keys and
// clicks), with SDL's dummy audio driver so the music and gunshots really play into a null
// device. Every screenshot of a run is kept as a PNG in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sprite/sprite_picture.h"
#include "support/child_process.h"
#include "support/game_screen.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"
#include "ui/embedded_media.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::CompareImages;
using testing_support::FieldBackgroundRender;
using testing_support::kButton;
using testing_support::kField;
using testing_support::kFieldHeight;
using testing_support::kFieldWidth;
using testing_support::kLabel;
using testing_support::LabelRender;
using testing_support::PixelRect;
using testing_support::ScreenImage;
using testing_support::X11Driver;
using testing_support::XvfbServer;
using testing_support::XWindowId;

constexpr const char* kGameTitle = "打鸟";
constexpr const char* kGreetingTitle = "信息：";
constexpr const char* kResetCaption = "共有：50 只，打中：0 只，跑了：0 只";
// Birds start with their top between these rows and fly straight to the right.
constexpr int kBirdTopMin = 50, kBirdTopMax = 300;
// Screen values may differ from our own rendering by rounding only.
constexpr int kTolerance = 2;
// The screen's pixels settle a moment after the game has drawn them; polls wait this long.
constexpr auto kSettle = 5s;

bool InsideRows(const PixelRect& r, int top, int bottom) {
  return r.top >= top && r.top + r.height <= bottom;
}

// The restart button at rest: its normal picture, opaque, filling the button.
ScreenImage ButtonRender() {
  sprite::SpritePicture picture;
  if (!picture.LoadFromBytes(ui::media::RestartPictureNormal(), sprite::kNoColorKey, false)) return {};
  ScreenImage out{picture.width(), picture.height(), picture.frame(0).pixels};
  for (auto& p : out.pixels) p &= 0x00FFFFFFu;  // the transparency byte is 0 (opaque) anyway
  return out;
}

// The height of the flight frames the game reads from beside its program.
int FrameHeight() {
  const auto path = std::filesystem::path(BIRDSHOOT_GAME_EXE).parent_path() / "n1.png";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::vector<std::uint8_t> bytes(1 << 20);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  sprite::SpritePicture picture;
  return picture.LoadFromBytes(bytes, sprite::kNoColorKey, false) ? picture.height() : 0;
}

class GameE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (XvfbServer::Available()) server_ = XvfbServer::Start(1024, 768, 24);
    background_ = FieldBackgroundRender();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_) << "Xvfb did not start";
    ASSERT_FALSE(background_.empty()) << "the field's background did not render";
    x_ = X11Driver::Open(server_->display());
    ASSERT_TRUE(x_) << "cannot connect to " << server_->display();
    std::filesystem::create_directories(BIRDSHOOT_E2E_SHOTS_DIR);
  }
  void TearDown() override {
    if (game_ && game_->running()) {
      ADD_FAILURE() << "the game still ran at the end of the test: killed";
      game_->Kill();
    }
  }

  // Starts the game and waits for its window and the greeting above it.
  void StartGame() {
    game_ = ChildProcess::Start(BIRDSHOOT_GAME_EXE, {{"DISPLAY", server_->display()},
                                                     {"SDL_VIDEODRIVER", "x11"},
                                                     {"SDL_AUDIODRIVER", "dummy"},
                                                     {"WAYLAND_DISPLAY", std::nullopt},
                                                     {"GDK_SCALE", std::nullopt},
                                                     {"BIRDSHOOT_SCALE", std::nullopt}});
    ASSERT_TRUE(game_) << "cannot start " << BIRDSHOOT_GAME_EXE;
    const auto window = x_->WaitForWindow(kGameTitle, game_->pid(), 20s);
    ASSERT_TRUE(window) << "no window titled " << kGameTitle << " appeared";
    window_ = *window;
    const auto client = x_->ClientRect(window_);
    ASSERT_TRUE(client);
    ASSERT_EQ(client->width, kFieldWidth);
    ASSERT_EQ(client->height, kFieldHeight);
    // Centred by its outer size 955 x 626; no window manager, so no frame around the client.
    EXPECT_EQ(client->left, (1024 - 955) / 2);
    EXPECT_EQ(client->top, (768 - 626) / 2);
    const auto greeting = x_->WaitForWindow(kGreetingTitle, game_->pid(), 20s);
    ASSERT_TRUE(greeting) << "the greeting box (" << kGreetingTitle << ") did not appear";
    greeting_ = *greeting;
  }

  // The greeting's rectangle in the field's client pixels.
  PixelRect GreetingInField() const {
    const auto box = x_->ClientRect(greeting_);
    const auto client = x_->ClientRect(window_);
    if (!box || !client) return {};
    return {box->left - client->left, box->top - client->top, box->width, box->height};
  }

  ScreenImage Field() const { return x_->GrabClient(window_, kField); }

  // Keeps a screenshot in the build folder and says where.
  void Keep(const std::string& name, const ScreenImage& image) const {
    const std::string path = std::string(BIRDSHOOT_E2E_SHOTS_DIR) + "/" + name + ".png";
    EXPECT_TRUE(testing_support::WriteScreenshot(path, image)) << "cannot write " << path;
    std::printf("screenshot: %s\n", path.c_str());
  }

  // The field as soon as `good` holds for it, or the last one grabbed once `timeout` passed.
  ScreenImage FieldWhen(const std::function<bool(const ScreenImage&)>& good,
                        std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    ScreenImage field = Field();
    while (!good(field) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
      field = Field();
    }
    return field;
  }

  testing_support::ImageDifference FromBackground(const ScreenImage& field,
                                                  std::vector<PixelRect> ignore) const {
    return CompareImages(background_, field, kTolerance, ignore);
  }

  // Success when `shown` is `expected` within the tolerance outside `ignore`; otherwise both
  // pictures are kept as <name>-expected and <name>-shown.
  ::testing::AssertionResult Matches(const std::string& name, const ScreenImage& expected,
                                     const ScreenImage& shown,
                                     const std::vector<PixelRect>& ignore = {}) const {
    const auto d = CompareImages(expected, shown, kTolerance, ignore);
    if (d.count == 0) return ::testing::AssertionSuccess();
    Keep(name + "-expected", expected);
    Keep(name + "-shown", shown);
    return ::testing::AssertionFailure()
           << name << ": " << testing_support::Describe(d, shown, kTolerance);
  }

  // Enter on the greeting; returns once the field is repainted where the greeting was (until
  // then the screen keeps the greeting's pixels, which would pass for a bird).
  void DismissGreeting() {
    const auto box = x_->ClientRect(greeting_);
    ASSERT_TRUE(box);
    const PixelRect inField = GreetingInField();
    x_->MovePointer(box->left + box->width / 2, box->top + box->height / 4);
    ASSERT_TRUE(x_->TapKey(greeting_, "Return"));
    EXPECT_TRUE(x_->WaitUntilGone(kGreetingTitle, game_->pid(), 5s)) << "Enter left the greeting up";
    const auto repainted = [&](const ScreenImage& f) {
      return CompareImages(background_.Crop(inField), f.Crop(inField), kTolerance).count == 0;
    };
    ASSERT_TRUE(repainted(FieldWhen(repainted, kSettle)))
        << "the field was not repainted where the greeting was";
  }

  // Esc over the field: the program must end by itself with status 0.
  void CloseWithEsc() {
    const auto client = x_->ClientRect(window_);
    ASSERT_TRUE(client);
    x_->MovePointer(client->left + 40, client->top + 560);
    ASSERT_TRUE(x_->TapKey(window_, "Escape"));
    const auto status = game_->WaitExit(15s);
    if (!status) {
      game_->Kill();
      FAIL() << "the game did not end within 15 s of Esc: killed";
    }
    EXPECT_EQ(testing_support::DescribeWaitStatus(*status), "exited with status 0")
        << "after Esc";
  }

  void ExpectCaption(const std::string& name, const ScreenImage& field,
                     const std::string& caption) const {
    const ScreenImage expected = LabelRender(background_, caption);
    ASSERT_GT(CompareImages(background_.Crop(kLabel), expected, kTolerance).count, 100u)
        << "the caption renders as almost nothing";
    EXPECT_TRUE(Matches(name, expected, field.Crop(kLabel)));
  }

  static inline std::unique_ptr<XvfbServer> server_;
  static inline ScreenImage background_;
  std::unique_ptr<X11Driver> x_;
  std::unique_ptr<ChildProcess> game_;
  XWindowId window_ = 0;
  XWindowId greeting_ = 0;
};

TEST_F(GameE2eTest, GreetsUnderTheResetCaptionThenBirdsFlyInTheirRows) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  // Started from the tests' folder, the game works in its own folder, beside its frames.
  std::error_code error;
  const auto workingDirectory =
      std::filesystem::read_symlink("/proc/" + std::to_string(game_->pid()) + "/cwd", error);
  EXPECT_EQ(workingDirectory,
            std::filesystem::canonical(BIRDSHOOT_GAME_EXE).parent_path()) << error.message();
  const PixelRect box = GreetingInField();
  // While the greeting is up no bird exists: the field is its background, except under the
  // greeting, the label and the button.
  const ScreenImage greeted = FieldWhen(
      [&](const ScreenImage& f) { return FromBackground(f, {box, kLabel, kButton}).count == 0; },
      kSettle);
  Keep("1-greeting", x_->Grab({0, 0, 1024, 768}));
  EXPECT_TRUE(Matches("field-under-greeting", background_, greeted, {box, kLabel, kButton}));
  ExpectCaption("label-at-start", greeted, kResetCaption);
  EXPECT_TRUE(Matches("button-at-rest", ButtonRender(), greeted.Crop(kButton)));

  ASSERT_NO_FATAL_FAILURE(DismissGreeting());
  const auto birdSeen = [&](const ScreenImage& f) {
    return FromBackground(f, {kLabel, kButton}).count > 0;
  };
  const ScreenImage first = FieldWhen(birdSeen, kSettle);
  ASSERT_TRUE(birdSeen(first)) << "no bird appeared within 5 s of the greeting's dismissal";
  std::this_thread::sleep_for(200ms);
  const ScreenImage second = Field();
  Keep("2-birds", first);
  Keep("3-birds-200ms-later", second);

  // The birds moved, and everything that differs lies in the rows birds fly in.
  const int bottom = kBirdTopMax + FrameHeight();
  ASSERT_GT(bottom, kBirdTopMax) << "cannot read the flight frames beside the game";
  const auto moved = CompareImages(first, second, kTolerance, {kLabel, kButton});
  EXPECT_GT(moved.count, 0u) << "the field did not change in 200 ms";
  for (const ScreenImage* f : {&first, &second}) {
    const auto birds = FromBackground(*f, {kLabel, kButton});
    EXPECT_TRUE(birds.count == 0 || InsideRows(birds.bounds, kBirdTopMin, bottom))
        << "birds outside rows " << kBirdTopMin << ".." << bottom << ": "
        << testing_support::Describe(birds, *f, kTolerance);
  }
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
}

TEST_F(GameE2eTest, RestartEmptiesTheFieldForItsPauseThenReleasesAgain) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(DismissGreeting());
  const auto birdSeen = [&](const ScreenImage& f) {
    return FromBackground(f, {kLabel, kButton}).count > 0;
  };
  ASSERT_TRUE(birdSeen(FieldWhen(birdSeen, kSettle))) << "no bird appeared";
  // Let a few birds be out at once, and click while one is seen, so that an empty field
  // afterwards is the restart's doing.
  std::this_thread::sleep_for(1500ms);
  const ScreenImage before = FieldWhen(birdSeen, kSettle);
  Keep("4-before-restart", before);
  ASSERT_TRUE(birdSeen(before)) << "no bird was out before the restart";

  const auto client = x_->ClientRect(window_);
  ASSERT_TRUE(client);
  x_->Click(client->left + kButton.left + kButton.width / 2,
            client->top + kButton.top + kButton.height / 2);
  const auto clicked = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1500ms);
  const ScreenImage emptied = Field();
  Keep("5-after-restart", emptied);
  EXPECT_TRUE(Matches("field-after-restart", background_, emptied, {kLabel, kButton}));
  ExpectCaption("label-after-restart", emptied, kResetCaption);

  // The pause lasts five seconds; then the new release brings birds again.
  const ScreenImage again = FieldWhen(birdSeen, 10s);
  const auto waited = std::chrono::steady_clock::now() - clicked;
  Keep("6-new-release", again);
  EXPECT_TRUE(birdSeen(again)) << "no bird came back after the restart's pause";
  EXPECT_GE(waited, 4500ms) << "a bird came back "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                            << " ms after the click";
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
}

// The centre column of the pixels that differ from the background by more than 40 levels in
// one of red, green or blue, over the columns [x0, x1); -1 when there are none. `keep` picks
// which of them count.
double CentreColumn(const ScreenImage& background, const ScreenImage& field, int x0, int x1,
                    bool (*keep)(std::uint32_t)) {
  double sum = 0;
  int n = 0;
  for (int y = 0; y < field.height; ++y) {
    for (int x = std::max(0, x0); x < std::min(field.width, x1); ++x) {
      const std::uint32_t a = field.at(x, y), b = background.at(x, y);
      bool differs = false;
      for (int shift : {0, 8, 16}) differs = differs || std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40;
      if (differs && keep(a)) sum += x, ++n;
    }
  }
  return n > 0 ? sum / n : -1;
}

TEST_F(GameE2eTest, AShotBirdBurnsWhereTheBirdFlew) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_NO_FATAL_FAILURE(DismissGreeting());
  const auto client = x_->ClientRect(window_);
  ASSERT_TRUE(client);
  // One hit, and however many birds have escaped meanwhile.
  std::vector<ScreenImage> hitCaptions;
  for (int escaped = 0; escaped <= 20; ++escaped) {
    hitCaptions.push_back(LabelRender(
        background_, "共有：50 只，打中：1 只，跑了：" + std::to_string(escaped) + " 只"));
  }
  const auto hit = [&](const ScreenImage& f) {
    return std::any_of(hitCaptions.begin(), hitCaptions.end(), [&](const ScreenImage& caption) {
      return CompareImages(caption, f.Crop(kLabel), kTolerance).count == 0;
    });
  };
  const auto differs = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return true;
    }
    return false;
  };
  // A hunter's shot: one bird alone in the field, the sight laid a little ahead of its head in
  // its path, and the press the moment the bird reaches it (birds fly straight to the right).
  // The sight waits in the bottom strip, below the rows birds fly in, between tries; the screen
  // there is not looked at.
  const PixelRect strip{0, 460, kFieldWidth, kFieldHeight - 460};
  const auto until = std::chrono::steady_clock::now() + 30s;
  bool shot = false;
  while (!shot && std::chrono::steady_clock::now() < until) {
    x_->MovePointer(client->left + 40, client->top + 560);
    x_->Sync();
    const ScreenImage before = Field();
    const auto bird = FromBackground(before, {kLabel, kButton, strip});
    if (bird.count == 0 || bird.bounds.width > 200 || bird.bounds.left < 20 ||
        bird.bounds.left + bird.bounds.width > 560) {
      std::this_thread::sleep_for(5ms);
      continue;
    }
    // The beak's tip: the rightmost column, and its top row, that stand out from the sky (the
    // bird's outermost columns differ from it only by their anti-aliasing).
    int beak = -1, beakRow = -1;
    for (int x = bird.bounds.left + bird.bounds.width - 1; x >= bird.bounds.left && beak < 0; --x) {
      for (int y = bird.bounds.top; y < bird.bounds.top + bird.bounds.height && beak < 0; ++y) {
        if (differs(before.at(x, y), background_.at(x, y))) beak = x, beakRow = y;
      }
    }
    if (beak < 0) continue;
    // The head: just above the beak's tip, 70 pixels on along its row.
    const PixelRect sight{beak + 70, beakRow - 4, 1, 1};
    x_->MovePointer(client->left + sight.left, client->top + sight.top);
    x_->Sync();
    const ScreenImage empty = x_->GrabClient(window_, sight);
    if (empty.empty()) continue;
    const auto wait = std::chrono::steady_clock::now() + 1s;
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < wait) {
      const ScreenImage now = x_->GrabClient(window_, sight);
      arrived = !now.empty() && differs(now.at(0, 0), empty.at(0, 0));
    }
    if (!arrived) continue;
    x_->Button(1, true);
    x_->Button(1, false);
    x_->Sync();
    const ScreenImage after = FieldWhen(hit, 400ms);
    if (!hit(after)) continue;  // missed: the bird flew on; wait for the next one
    shot = true;
    Keep("7-before-shot", before);
    Keep("8-after-shot", after);
    // The burning bird (charred and fiery, not blue) stands within the columns the bird covered
    // at the press: from its tail to its beak once the beak had reached the sight, give or take
    // the beats between that and the press.
    const int tail = bird.bounds.left + (sight.left - beak);
    const double burning = CentreColumn(background_, after, bird.bounds.left - 30, sight.left + 80,
                                        [](std::uint32_t p) { return (p & 0xFF) < ((p >> 16) & 0xFF); });
    ASSERT_GE(burning, 0) << "no burning bird where the bird was shot";
    EXPECT_GE(burning, tail) << "the bird spanned columns " << tail << " to " << sight.left;
    EXPECT_LE(burning, sight.left + 40) << "the bird spanned columns " << tail << " to " << sight.left;
  }
  EXPECT_TRUE(shot) << "no press hit a bird within 30 s";
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
}

}  // namespace
