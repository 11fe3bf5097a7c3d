#include "runtime/core/timers.h"

#include "runtime/platform/clock.h"

namespace rt {

std::uint32_t BeatAtOrAfter(std::uint32_t start, std::uint32_t tick) {
  // Elapsed time as a signed difference: a tick just before start maps to the first beat.
  std::int64_t elapsed = TickDiff(tick, start);
  if (elapsed <= 0) return start;
  // Beat k lies at floor(k * 125 / 8); the first k with that >= elapsed is ceil(elapsed*8/125).
  std::int64_t k = (elapsed * 8 + 124) / 125;
  return start + static_cast<std::uint32_t>(k * 125 / 8);
}

}  // namespace rt
