// Shots and escapes: the field's mouse and boundary events.
#include "animbox/box_commands.h"
#include "game/game.h"
#include "ui/embedded_media.h"
#include "ui/form_ids.h"

namespace game {

void Game::OnObjectLeftButtonDown(animbox::ObjectId id) {
  if (id <= 0) return;  // a press beside the birds
  // The cursor switches run as the main thread's next tasks, in the order they were asked
  // for, so a fast press and release always end on the aiming cursor.
  runtime_.PostTask([&runtime = runtime_] { WriteFieldPointer(runtime, ui::media::FireCursor()); });
  runtime_.PlaySoundBytes(ui::media::ShotSound(), false);
  const std::int32_t left = animbox::GetObjectLeft(runtime_, ui::kPlayField, id);
  const std::int32_t top = animbox::GetObjectTop(runtime_, ui::kPlayField, id);
  const animbox::ObjectId shot =
      animbox::CreateObject(runtime_, ui::kPlayField, ui::kShotBirdTemplate, left, top);
  const animbox::ObjectId hit[] = {id};
  animbox::DestroyObjects(runtime_, ui::kPlayField, hit);
  animbox::AdvanceRequest fall;
  fall.step = kFallStep;
  fall.interval = kFallInterval;
  fall.destroyWhenStopped = true;
  animbox::AutoAdvance(runtime_, ui::kPlayField, shot, fall);
  ++hitCount_;
  ShowScore();
}

void Game::OnObjectLeftButtonUp(animbox::ObjectId, animbox::ObjectId) {
  runtime_.PostTask([&runtime = runtime_] { WriteFieldPointer(runtime, ui::media::AimCursor()); });
}

void Game::OnObjectRightButtonUp(animbox::ObjectId) {}

void Game::OnObjectHitBoundary(animbox::ObjectId id, std::int32_t, std::int32_t,
                               std::int32_t bits) {
  if (id <= 0 || bits != kEscapeBits) return;
  const animbox::ObjectId escaped[] = {id};
  animbox::DestroyObjects(runtime_, ui::kPlayField, escaped);
  ++escapeCount_;
  ShowScore();
}

}  // namespace game
