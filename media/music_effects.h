// The room around the instruments, and the last steps to 16-bit samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/music_synth.h"

namespace media::music {

// A ping-pong echo of the mono `send`: the first repeat comes `delay_frames` later on the
// right, the next on the left, and so on, each `feedback` times the last and a little darker
// (a low-pass at `darken_hz` in the loop). Adds `wet` times the echo to `out`, and
// `reverb_wet` times it (both sides summed) to `reverb_send`.
void AddPingPongEcho(std::span<const float> send, std::int64_t delay_frames, float feedback,
                     double darken_hz, float wet, StereoBuffer& out, float reverb_wet,
                     std::span<float> reverb_send);

// A small, soft hall (parallel damped combs into all-passes, tuned apart for the two sides)
// fed by the mono `send`; adds `wet` times its output to `out`.
void AddReverb(std::span<const float> send, float wet, StereoBuffer& out);

// The final 16-bit stereo samples: `mix` scaled so its loudest sample is `peak` (of full
// scale), faded in from exactly 0 over `fade_in_frames` and out to exactly 0 over the last
// `fade_out_frames`, rounded to nearest.
std::vector<std::int16_t> MasterToPcm(const StereoBuffer& mix, float peak,
                                      std::int64_t fade_in_frames, std::int64_t fade_out_frames);

}  // namespace media::music
