// Timers: when a control's timer fires.
//
// Timers are served on the 64 Hz beat of the runtime: beat k lies at start + floor(k * 15.625)
// ms, start being the tick at which the runtime was made. A timer of period P set at tick t is
// due at t + P and fires on the first beat at or after that; once it has fired at tick f it is
// due again at f + P. A loop that falls behind fires a timer once, never a burst of catch-ups.
#pragma once

#include <cstdint>

namespace rt {

// Beats per second and the beat length in 1/8 ms (15.625 ms = 125 / 8).
inline constexpr int kBeatsPerSecond = 64;

// The first beat at or after `tick`, for beats counted from `start` (wrap-safe within ~24 days
// of elapsed time from start).
std::uint32_t BeatAtOrAfter(std::uint32_t start, std::uint32_t tick);

}  // namespace rt
