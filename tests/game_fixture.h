// The whole game on the headless backend: the main window's form, a Game over it, the release
// thread's file reads logged, probes that look at the game at chosen virtual ticks, and helpers
// that read the field, the caption and the cursor.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "animbox/box_commands.h"
#include "animbox/cartoon_box.h"
#include "game/game.h"
#include "runtime/core/cursors.h"
#include "runtime/core/files.h"
#include "runtime/core/runtime.h"
#include "runtime/headless/headless_backend.h"
#include "support/pixel_compare.h"
#include "ui/embedded_media.h"
#include "ui/form_ids.h"
#include "ui/main_window_form.h"

namespace gametest {

// The main window is the first window the backend makes; the greeting box the second.
inline constexpr rt::WindowHandle kMainHandle = 1;
// A point of the field that no bird, button or label ever covers (birds keep above y 460).
inline constexpr rt::Point kEmptyFieldPoint{20, 585};
// The middle of the restart button.
inline constexpr rt::Point kRestartPoint{477, 518};

// One call of the game's readFile.
struct FileRead {
  std::string path;
  std::uint32_t tick = 0;
  std::thread::id thread;
};

// The frame number of a path ending in "/n<k>.png", or 0.
inline int FrameNumber(const std::string& path) {
  const std::size_t slash = path.rfind("/n");
  if (slash == std::string::npos || path.size() != slash + 7 || path.substr(slash + 3) != ".png")
    return 0;
  const char c = path[slash + 2];
  return c >= '1' && c <= '8' ? c - '0' : 0;
}

class GameRun {
 public:
  // The flight frames come from frameDirectory: by default the build's real n1.png .. n8.png.
  explicit GameRun(std::string frameDirectory = BIRDSHOOT_FRAME_DIR)
      : game(runtime, game::GameOptions{std::move(frameDirectory),
                                        [this](const std::string& p) { return Read(p); }}) {
    ui::RegisterFormControlTypes(runtime.controlTypes());
    handlers = game.Handlers();
    // The pointer rests over the field, so the backend records the cursor the field shows.
    backend.SetPointer(kMainHandle, {500, 200});
  }
  ~GameRun() {
    // Probes wait in the runtime; stop them before the state they would touch goes.
    for (rt::ThreadHandle h : probes_) runtime.StopThread(h);
  }

  // Loads the window with `handlers` (the game's own unless a test wrapped some); its Created
  // event greets and starts the first release.
  rt::Window* Load() { return runtime.LoadWindow(ui::MainWindowForm(handlers)); }
  // Loads the window and runs the loop until the window is gone.
  void LoadAndRun() {
    ASSERT_NE(Load(), nullptr);
    runtime.Run();
  }

  // Runs check on the main thread at virtual tick `tick` (after the loop's round for it began).
  // Start probes before Load: a probe's tick is absolute.
  void At(std::uint32_t tick, std::function<void()> check) {
    ++probesAsked_;
    probes_.push_back(runtime.StartThread([this, tick, check = std::move(check)](std::int32_t) {
      const std::int32_t wait = static_cast<std::int32_t>(tick - runtime.Now());
      if (wait > 0) runtime.Delay(wait);
      if (runtime.RunOnMainThread(check)) ++probesRun_;
    }));
  }
  // Whether every probe asked for has run: a probe that never ran checked nothing.
  bool AllProbesRan() const { return probesRun_.load() == probesAsked_; }

  // Called on the release thread before each read (with the path); may RunOnMainThread.
  std::function<void(const std::string&)> beforeRead;

  std::vector<FileRead> reads() const {
    std::lock_guard lock(readsMutex_);
    return reads_;
  }
  // The ticks of the reads of n1.png: one per bird set up.
  std::vector<std::uint32_t> FirstFrameTicks() const {
    std::vector<std::uint32_t> ticks;
    for (const FileRead& r : reads()) {
      if (FrameNumber(r.path) == 1) ticks.push_back(r.tick);
    }
    return ticks;
  }

  animbox::CartoonBox* Box() const { return animbox::FindCartoonBox(runtime, ui::kPlayField); }
  std::vector<animbox::ObjectId> ObjectIds() const {
    std::vector<animbox::ObjectId> ids;
    if (animbox::CartoonBox* box = Box()) {
      for (const auto& o : box->store().objects()) ids.push_back(o->id);
    }
    return ids;
  }
  std::string Caption() const {
    std::optional<rt::PropertyValue> v = runtime.GetProperty(ui::kScoreLabel, ui::kScoreLabelCaption);
    return v ? v->AsText() : std::string("<no caption>");
  }
  // A client point where the box's own hit test finds the object, or nothing.
  std::optional<rt::Point> PointOn(animbox::ObjectId id) const {
    animbox::CartoonBox* box = Box();
    const animbox::SpriteObject* o = box != nullptr ? box->store().FindObject(id) : nullptr;
    if (o == nullptr || o->look.display == nullptr) return std::nullopt;
    const int w = o->look.display->width(), h = o->look.display->height();
    // From the middle outwards, so the point lies well inside the solid part.
    for (int r = 0; r < std::max(w, h) / 2; r += 2) {
      for (const rt::Point d : {rt::Point{r, 0}, rt::Point{-r, 0}, rt::Point{0, r}, rt::Point{0, -r}}) {
        const int x = o->PixelLeft() + w / 2 + d.x, y = o->PixelTop() + h / 2 + d.y;
        if (box->ObjectAt(x, y) == id) return rt::Point{x, y};
      }
    }
    return std::nullopt;
  }

  // Whether the field's MousePointer holds exactly these cursor-file bytes and the backend shows
  // the cursor they decode to.
  ::testing::AssertionResult ShowsCursor(std::span<const std::uint8_t> file) const {
    std::optional<rt::PropertyValue> v = runtime.GetProperty(ui::kPlayField, rt::kPropMousePointer);
    if (!v || !std::ranges::equal(v->AsBytes(), file))
      return ::testing::AssertionFailure() << "the field's MousePointer holds other bytes";
    const rt::HeadlessBackend::WindowRecord* w = backend.window(kMainHandle);
    if (w == nullptr || !w->cursor || !w->cursor->image)
      return ::testing::AssertionFailure() << "no cursor image shown";
    const rt::CursorShape expected = rt::CursorFromPointerValue(rt::PropertyValue::FromBytes(file));
    if (!expected.image) return ::testing::AssertionFailure() << "the cursor file does not decode";
    if (!(w->cursor->image->hotspot == expected.image->hotspot))
      return ::testing::AssertionFailure() << "the hot spot differs";
    return testing_support::SamePixels(expected.image->image.pixels, w->cursor->image->image.pixels,
                                       expected.image->image.width);
  }

  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};

 private:
  rt::Bytes Read(const std::string& path) {
    if (beforeRead) beforeRead(path);
    {
      std::lock_guard lock(readsMutex_);
      reads_.push_back({path, runtime.Now(), std::this_thread::get_id()});
    }
    return rt::ReadFileBytes(path);
  }

  mutable std::mutex readsMutex_;
  std::vector<FileRead> reads_;
  std::vector<rt::ThreadHandle> probes_;
  int probesAsked_ = 0;
  std::atomic<int> probesRun_{0};

 public:
  game::Game game;  // after everything its readFile touches; destroyed before the runtime
  ui::FormHandlers handlers;
};

// Wraps one handler: `before` runs ahead of the game's handler, `after` behind it.
inline rt::EventHandler Wrap(rt::EventHandler inner, std::function<void(rt::EventRecord&)> before,
                             std::function<void(rt::EventRecord&)> after = nullptr) {
  return [inner = std::move(inner), before = std::move(before),
          after = std::move(after)](rt::EventRecord& r) {
    if (before) before(r);
    if (inner) inner(r);
    if (after) after(r);
  };
}

}  // namespace gametest
