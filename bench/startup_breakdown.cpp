// startup_breakdown: where the game's start-up goes, up to its first presented frame.
//
// Runs the game's own start (the SDL backend, then game::RunGame) in this process, with the
// backend wrapped in one that notes the moment of each step the runtime takes on the way to the
// main window's first present, and ends the process right after that present (the greeting is
// never dismissed). Written on standard error, one line per step: its name, a tab, the
// milliseconds it took (from just before exec when BIRDSHOOT_EXEC_NS holds that moment in
// steady-clock nanoseconds, as game_figures passes it, else from main):
//
//   exec to main       loading the program and its libraries
//   backend start      SDL's video subsystem and the window system's connection, the cursors,
//                      the audio device and the mixer (and beside it, on a thread of its own,
//                      the font service, as the game does)
//   form               the control types, the game, the form's settings and stored data (up
//                      to the runtime's first question to the backend)
//   window             the main window made (hidden)
//   icon               the icon read and set
//   music              the music's playback started
//   <type> <id>        each of the five controls made, in the order the form makes them (the
//                      field's background, the templates' pictures, the label's font, the
//                      button's pictures decoded)
//   stacking           the controls stacked, the events bound
//   show               the window mapped
//   first paint        from the show to the first present (the Created event, the greeting's
//                      window, composing the main window's frame)
//   first present      the main window's first present itself
//
// It needs a display; game_figures runs it under its private Xvfb (--breakdown).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "runtime/core/units.h"
#include "ui/main_window_form.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/backend.h"
#include "runtime/sdl/sdl_backend.h"
#include "runtime/text/font.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
  const char* name;
  Clock::time_point at;
};

std::vector<Step> g_steps;
std::vector<std::string> g_names;  // the steps' names that are made up as they come

void Note(const char* name) { g_steps.push_back({name, Clock::now()}); }

[[noreturn]] void PrintAndEnd(Clock::time_point origin, bool fromExec) {
  Clock::time_point before = origin;
  for (const Step& s : g_steps) {
    const double took = std::chrono::duration<double, std::milli>(s.at - before).count();
    std::fprintf(stderr, "%s\t%.3f\n", s.name, took);
    before = s.at;
  }
  if (!fromExec) std::fprintf(stderr, "(from main)\n");
  std::fflush(stderr);
  std::_Exit(0);  // the first frame is all this program is for
}

// Forwards every call to the real backend and notes the steps of the start.
class TimedBackend final : public rt::Backend {
 public:
  TimedBackend(rt::Backend& real, Clock::time_point origin, bool fromExec)
      : real_(real), origin_(origin), fromExec_(fromExec), sound_(*this) {}

  rt::Clock& clock() override { return real_.clock(); }
  rt::VirtualTime* virtualTime() override { return real_.virtualTime(); }
  rt::SoundOutput& sound() override { return sound_; }
  // The window loader's first question: the form is ready.
  rt::Size ScreenSize() override {
    if (main_ == 0 && !formNoted_) {
      formNoted_ = true;
      Note("form");
    }
    return real_.ScreenSize();
  }
  rt::WindowHandle CreateWindow(const rt::WindowSpec& spec) override {
    const rt::WindowHandle h = real_.CreateWindow(spec);
    if (main_ == 0) {
      main_ = h;
      Note("window");
    }
    return h;
  }
  void ShowWindow(rt::WindowHandle window) override {
    if (window == main_ && !shown_) Note("stacking");
    real_.ShowWindow(window);
    if (window == main_ && !shown_) {
      shown_ = true;
      Note("show");
    }
  }
  void DestroyWindow(rt::WindowHandle window) override { real_.DestroyWindow(window); }
  void SetWindowIcon(rt::WindowHandle window, const rt::Bitmap& icon) override {
    real_.SetWindowIcon(window, icon);
    if (window == main_) Note("icon");
  }
  rt::Point WindowPosition(rt::WindowHandle window) override {
    return real_.WindowPosition(window);
  }
  PaintBuffer PresentBuffer(rt::WindowHandle window) override {
    return real_.PresentBuffer(window);
  }
  void Present(rt::WindowHandle window, const rt::ConstXrgbView& frame,
               std::span<const rt::Rect> dirty) override {
    if (window == main_) Note("first paint");
    real_.Present(window, frame, dirty);
    if (window == main_) {
      Note("first present");
      PrintAndEnd(origin_, fromExec_);
    }
  }
  void SetCursor(rt::WindowHandle window, const rt::CursorShape& shape) override {
    real_.SetCursor(window, shape);
  }
  PointerState QueryPointer() override { return real_.QueryPointer(); }
  bool KeyHeld(rt::VirtualKey key) override { return real_.KeyHeld(key); }
  std::optional<rt::InputEvent> WaitEvent(std::optional<std::uint32_t> deadline) override {
    return real_.WaitEvent(deadline);
  }
  void Wake() override { real_.Wake(); }

 private:
  // Notes when the music's playback has been started.
  class TimedSound final : public rt::SoundOutput {
   public:
    explicit TimedSound(TimedBackend& owner) : owner_(owner) {}
    bool Play(std::span<const std::uint8_t> wav, bool loop) override {
      return owner_.real_.sound().Play(wav, loop);
    }
    bool PlayLasting(std::span<const std::uint8_t> wav, bool loop) override {
      const bool started = owner_.real_.sound().PlayLasting(wav, loop);
      Note("music");
      return started;
    }
    void StopAll() override { owner_.real_.sound().StopAll(); }

   private:
    TimedBackend& owner_;
  };

  rt::Backend& real_;
  Clock::time_point origin_;
  bool fromExec_;
  TimedSound sound_;
  rt::WindowHandle main_ = 0;
  bool shown_ = false;
  bool formNoted_ = false;
};

}  // namespace

int main() {
  const Clock::time_point atMain = Clock::now();
  Clock::time_point origin = atMain;
  bool fromExec = false;
  g_steps.reserve(16);
  if (const char* ns = std::getenv("BIRDSHOOT_EXEC_NS")) {
    origin = Clock::time_point(std::chrono::nanoseconds(std::strtoll(ns, nullptr, 10)));
    fromExec = true;
    g_steps.push_back({"exec to main", atMain});
  }
  // As the game's main: the font service starts beside the window system's connection.
  std::thread fonts(rt::Font::StartFontService);
  std::unique_ptr<rt::SdlBackend> sdl = rt::SdlBackend::Create();
  fonts.join();
  if (!sdl) {
    std::fprintf(stderr, "the SDL backend did not start (no display?)\n");
    return 1;
  }
  Note("backend start");
  TimedBackend timed(*sdl, origin, fromExec);
  rt::Runtime runtime(timed);
  // game::RunGame, with each control type's creation noted.
  ui::RegisterFormControlTypes(runtime.controlTypes());
  g_names.reserve(16);
  for (const char* name : {"CartoonBox", "CartoonObject", "PicBtn", "TransLabel"}) {
    const rt::ControlType* type = runtime.controlTypes().Find(name);
    if (type == nullptr) continue;
    rt::ControlType timedType = *type;
    timedType.create = [create = type->create](const rt::ControlInit& init) {
      auto control = create(init);
      char label[64];
      std::snprintf(label, sizeof label, "%s %x", control ? "made" : "failed",
                    static_cast<unsigned>(init.unit.control));
      g_names.emplace_back(label);
      Note(g_names.back().c_str());
      return control;
    };
    runtime.controlTypes().Register(std::move(timedType));
  }
  game::Game game(runtime);
  if (runtime.LoadWindow(ui::MainWindowForm(game.Handlers())) != nullptr) runtime.Run();
  std::fprintf(stderr, "the game ended before its first present\n");
  return 1;
}
