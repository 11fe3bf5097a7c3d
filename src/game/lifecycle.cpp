// Start, restart and shutdown: the window's events and the restart button.
#include "animbox/box_commands.h"
#include "game/game.h"
#include "ui/form_ids.h"
#include "ui/main_window_form.h"

namespace game {

void Game::OnWindowCreated() {
  created_ = true;
  runtime_.ShowMessageBox(kGreeting, 0);
  if (closing_) return;  // closed while the greeting was up
  StartRelease();
  SetAimCursor();
}

void Game::OnWindowDestroying() {
  closing_ = true;
  if (releaseThread_ != 0) runtime_.StopThread(releaseThread_);
}

void Game::OnRestartClicked() {
  if (releaseThread_ == 0 || closing_) return;
  // The pause dispatches messages, so a second click lands here while the first restart
  // waits: it is ignored, and the pause under way ends in the one new release.
  if (restartPending_) return;
  runtime_.StopThread(releaseThread_);
  hitCount_ = 0;
  escapeCount_ = 0;
  runtime_.SetProperty(ui::kScoreLabel, ui::kScoreLabelCaption,
                       rt::PropertyValue::Text(ui::kResetCaption));
  animbox::DestroyAllObjects(runtime_, ui::kPlayField);
  restartPending_ = true;
  runtime_.Delay(kRestartPauseMs);
  restartPending_ = false;
  if (closing_) return;  // no release for a window that is gone
  StartRelease();
}

}  // namespace game
