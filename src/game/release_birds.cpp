// The release thread: 50 birds, one a second.
#include <cstdint>

#include "animbox/box_commands.h"
#include "game/game.h"
#include "runtime/core/random.h"
#include "ui/form_ids.h"

namespace game {

// Each pass readies one bird completely, pictures first and then animation and flight, before it
// pauses; a requested stop ends the whole release.
void Game::ReleaseBirds() {
  for (std::int32_t pass = 0; pass < kBirdsPerRelease; ++pass) {
    // A stopped thread's commands do nothing anyway; returning spares the file reads.
    if (runtime_.StopRequested()) return;
    runtime_.SeedRandom();
    const std::int32_t x = rt::RandomInt(kStartLeftMin, kStartLeftMax);
    const std::int32_t y = rt::RandomInt(kStartTopMin, kStartTopMax);
    const animbox::ObjectId bird =
        animbox::CreateObject(runtime_, ui::kPlayField, ui::kLiveBirdTemplate, x, y, true);
    // Stored before the pictures load, so the id can already name a bird with no frames.
    currentBird_.store(bird);
    // Frame numbers start at 1; checking before each read means a stop waits for at most one file.
    for (std::int32_t k = 1; k <= kFramesPerBird; ++k) {
      if (runtime_.StopRequested()) return;
      const rt::Bytes bytes = options_.readFile(FramePath(k));
      animbox::AddObjectPicture(runtime_, ui::kPlayField, bird, bytes);
    }
    animbox::PlayAnimation(runtime_, ui::kPlayField, bird, 0, false, kFrameExtraMs);
    // Drawn anew for each bird: the step is fixed, so the interval alone varies the flight.
    const std::int32_t interval = rt::RandomInt(kFlightIntervalMin, kFlightIntervalMax);
    animbox::AdvanceRequest flight;
    flight.step = kFlightStep;
    flight.interval = interval;
    animbox::AutoAdvance(runtime_, ui::kPlayField, bird, flight);
    runtime_.Delay(kPauseAfterBirdMs);
  }
}

}  // namespace game
