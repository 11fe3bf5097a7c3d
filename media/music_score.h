// The background piece as notes: which instrument plays what, when and how loud.
//
// D major, 108 beats a minute in 4/4 (exactly 24,500 frames a beat), 64 bars in the form
// intro (4) A (16) A' (16) B (16) A'' (8) coda (4), then a second of ringing tail. A is a
// sixteen-bar tune, an eight-bar phrase over I-V-vi-iii-IV-I-ii-V and its answer; A' ornaments
// it and adds a line in thirds below; B moves to the subdominant with a new tune on a bell;
// A'' brings the tune back and the coda settles on D.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace media::music {

inline constexpr std::int64_t kBeatFrames = 24'500;
inline constexpr std::int64_t kBarFrames = 4 * kBeatFrames;
inline constexpr std::int64_t kEighthFrames = kBeatFrames / 2;
inline constexpr int kBars = 64;
inline constexpr std::int64_t kPieceFrames = 6'316'416;  // 143.229 s, the length of the file
static_assert(kBars * kBarFrames < kPieceFrames, "the tail must fit after the last bar");

// The instruments of the piece; each has one patch (see music_synth.h).
enum class Voice { kLead, kHarmony, kBell, kArp, kPad, kBass, kKick, kShaker, kRim };

struct Note {
  Voice voice;
  std::int64_t start;   // first frame
  std::int64_t length;  // frames until the key is released; the release tail follows
  int pitch;            // MIDI note number (drums: ignored)
  float velocity;       // 0..1
  float pan;            // -1 left .. 1 right
};

// One melody as written: notes "F#5/4" (name, octave, length in eighths), rests "r/2", bar
// lines "|" (every bar must hold exactly 8 eighths). Throws std::invalid_argument on a bad
// token or a bar of the wrong length, so a slip in the score fails loudly at build time.
struct MelodyNote {
  int pitch;    // MIDI, 0 for a rest
  int eighths;  // length
};
std::vector<MelodyNote> ParseMelody(std::string_view text);

// The whole piece, notes in no particular order. Every key is released by the end of the
// last bar, so every release and echo dies away in the tail before kPieceFrames.
std::vector<Note> ComposeBackgroundPiece();

}  // namespace media::music
