// The game's state, its handlers' wiring, the caption and cursor writes, and the program.
#include "game/game.h"

#include <chrono>
#include <thread>

#include "game/score_caption.h"
#include "runtime/base/decimal_text.h"
#include "runtime/core/files.h"
#include "ui/embedded_media.h"
#include "ui/form_ids.h"

namespace game {

Game::Game(rt::Runtime& runtime, GameOptions options)
    : runtime_(runtime), options_(std::move(options)) {
  // The parameter has been moved from by now, so the body reads the member options_.
  frameDirectory_ =
      options_.frameDirectory.empty() ? rt::GetRunDirectory() : options_.frameDirectory;
  if (!options_.readFile) options_.readFile = [](const std::string& p) {
    return rt::ReadFileBytes(p);
  };
}

Game::~Game() {
  // A stopped release thread ends quickly (its commands and waits return at once); it must be
  // gone before the state it reads is.
  for (rt::ThreadHandle h : started_) runtime_.StopThread(h);
  // Waiting starts only after every thread was told to stop, so they wind down side by side rather
  // than one after another.
  for (rt::ThreadHandle h : started_) {
    while (!runtime_.ThreadFinished(h)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

ui::FormHandlers Game::Handlers() {
  // An argument the event does not carry reads as 0, which is no object's id to the press and
  // boundary handlers.
  auto arg = [](const rt::EventRecord& r, int i) { return i < r.argCount ? r.args[i] : 0; };
  ui::FormHandlers h;
  // The handlers capture this game's address, so it must stay alive and in place while the form
  // can still raise events.
  h.windowCreated = [this](rt::EventRecord&) { OnWindowCreated(); };
  h.windowDestroying = [this](rt::EventRecord&) { OnWindowDestroying(); };
  h.restartClicked = [this](rt::EventRecord&) { OnRestartClicked(); };
  h.objectLeftButtonDown = [this, arg](rt::EventRecord& r) { OnObjectLeftButtonDown(arg(r, 0)); };
  h.objectLeftButtonUp = [this, arg](rt::EventRecord& r) {
    OnObjectLeftButtonUp(arg(r, 0), arg(r, 1));
  };
  h.objectRightButtonUp = [this, arg](rt::EventRecord& r) { OnObjectRightButtonUp(arg(r, 0)); };
  h.objectHitBoundary = [this, arg](rt::EventRecord& r) {
    OnObjectHitBoundary(arg(r, 0), arg(r, 1), arg(r, 2), arg(r, 3));
  };
  return h;
}

// With the directory "birds", frame 3 gives "birds/n3.png".
std::string Game::FramePath(std::int32_t k) const {
  return frameDirectory_ + "/n" + rt::IntToText(k) + ".png";
}

void Game::ShowScore() {
  runtime_.SetProperty(ui::kScoreLabel, ui::kScoreLabelCaption,
                       rt::PropertyValue::Text(ScoreCaption(hitCount_, escapeCount_)));
}

void WriteFieldPointer(rt::Runtime& runtime, std::span<const std::uint8_t> cursorFile) {
  runtime.SetProperty(ui::kPlayField, rt::kPropMousePointer,
                      rt::PropertyValue::FromBytes(cursorFile));
}

void Game::SetAimCursor() { WriteFieldPointer(runtime_, ui::media::AimCursor()); }

void Game::StartRelease() {
  releaseThread_ = runtime_.StartThread([this](std::int32_t) { ReleaseBirds(); });
  // A restart overwrites releaseThread_, so the list keeps the earlier handles for the destructor.
  // A handle of 0 means no thread started and is left out.
  if (releaseThread_ != 0) started_.push_back(releaseThread_);
}

bool RunGame(rt::Runtime& runtime, GameOptions options) {
  ui::RegisterFormControlTypes(runtime.controlTypes());
  // Made before the window loads, because the Created handler already runs inside LoadWindow and
  // needs it. As a local it is destroyed on return, after the loop has ended, and so waits for its
  // release threads while the runtime still exists.
  Game game(runtime, std::move(options));
  rt::Window* window = runtime.LoadWindow(ui::MainWindowForm(game.Handlers()));
  // A window closed while its Created handler ran was loaded all the same.
  if (window == nullptr && !game.created()) return false;
  runtime.Run();
  return true;
}

}  // namespace game
