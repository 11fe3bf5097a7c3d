// The instruments: soft FM and additive voices with smooth envelopes, and three quiet drums.
//
// Every note is rendered straight into the mix buses with plain loops over phase
// accumulators and wave tables; each envelope starts at exactly 0 and returns to exactly 0,
// so no note can click.
#pragma once

#include <cstdint>
#include <vector>

#include "media/music_score.h"
#include "media/synth_math.h"

namespace media::music {

// A stereo signal of float samples at 44,100 Hz, nominally within [-1, 1].
struct StereoBuffer {
  explicit StereoBuffer(std::int64_t frames)
      : left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames)) {}
  std::int64_t frames() const { return static_cast<std::int64_t>(left.size()); }
  std::vector<float> left;
  std::vector<float> right;
};

// Where a voice's output goes: the dry stereo mix and two mono effect sends, all of the
// same length.
struct Buses {
  StereoBuffer& dry;
  std::vector<float>& delay_send;
  std::vector<float>& reverb_send;
};

// Attack (a smooth rise), then a fall towards `sustain` with time constant `decay_s` while the
// key is held, then a smooth fall to 0 over `release_s` after it is released.
struct Envelope {
  float attack_s;
  float decay_s;
  float sustain;
  float release_s;
};

// A two-operator FM voice over a carrier wave table: the modulator runs at `ratio` times the
// note, its index falls from `index_start` to `index_end` with time constant `index_decay_s`.
// `unison_cents` > 0 adds a second carrier detuned by that much, for a gentle chorus.
struct Patch {
  const synth::WaveTable* carrier;
  float ratio;
  float index_start;
  float index_end;
  float index_decay_s;
  Envelope envelope;
  float unison_cents;
  float vibrato_cents;  // depth, reached after `vibrato_delay_s`
  float vibrato_delay_s;
  float gain;         // level in the dry mix
  float delay_send;   // level into the echo
  float reverb_send;  // level into the reverb
};

// The patch each pitched voice plays with (drums have none: see RenderDrum).
const Patch& PatchFor(Voice voice);

// Frames a note may sound after its key is released (a drum: its whole sound).
std::int64_t ReleaseFrames(Voice voice);

// Adds one note to the buses; the parts that fall outside the buffers are dropped.
// `scratch` is working space, reused from note to note.
void RenderNote(const Note& note, Buses& out, std::vector<float>& scratch);

}  // namespace media::music
