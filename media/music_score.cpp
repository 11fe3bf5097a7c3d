/*
 * Turns short text scores of chords and tunes into a list of timed notes. Composer plays its
 * sections in order: Play parses the chords, places pad, bass and arpeggio notes one chord at a
 * time, then lays drums and tune over the whole section. The bar count, the last pad voicing and
 * one noise stream carry over between sections, so a change early in the piece can alter later
 * notes. Lengths are counted while parsing and again against the chords, and a mismatch throws
 * instead of drifting out of time.
 */
#include "media/music_score.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "media/synth_math.h"

namespace media::music {
namespace {

constexpr int kEighthsPerBar = 8;

// Pitch class (C = 0) of a note letter, with an optional sharp or flat after it.
int PitchClass(std::string_view token, std::size_t& at) {
  static constexpr int kLetter[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (at >= token.size() || token[at] < 'A' || token[at] > 'G') {
    throw std::invalid_argument("bad note name in \"" + std::string(token) + "\"");
  }
  int pc = kLetter[token[at] - 'A'];
  ++at;
  if (at < token.size() && (token[at] == '#' || token[at] == 'b')) {
    // A flat adds 11 instead of taking 1 away, so the sum stays non-negative for the % 12 below:
    // Ab is 9 + 11 = 20, which gives 8.
    pc += token[at] == '#' ? 1 : 11;
    ++at;
  }
  return pc % 12;
}

// Reads the rest of the token as a decimal number above 0. The test n > 64 runs before the next
// digit is added, so no result exceeds 649 and the int cannot overflow: "650" fails at its last
// digit, when n is already 65.
int ParseCount(std::string_view token, std::size_t at) {
  if (at >= token.size())
    throw std::invalid_argument("missing length in \"" + std::string(token) + "\"");
  int n = 0;
  for (; at < token.size(); ++at) {
    if (token[at] < '0' || token[at] > '9' || n > 64) {
      throw std::invalid_argument("bad length in \"" + std::string(token) + "\"");
    }
    n = n * 10 + (token[at] - '0');
  }
  if (n <= 0) throw std::invalid_argument("zero length in \"" + std::string(token) + "\"");
  return n;
}

template <typename F>
void ForEachToken(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    // Trailing spaces leave an empty token at the end, which must not reach f.
    if (j > i) f(text.substr(i, j - i));
    i = j;
  }
}

// A chord held for some beats: root pitch class and quality.
struct Chord {
  int root;
  bool minor;
  int beats;
};

// "D A Bm F#m Em:2 A:2": chord names, each four beats unless ":n" says otherwise.
std::vector<Chord> ParseChords(std::string_view text) {
  std::vector<Chord> chords;
  int beats_in_bar = 0;
  ForEachToken(text, [&](std::string_view token) {
    std::size_t at = 0;
    Chord c{PitchClass(token, at), false, 4};
    if (at < token.size() && token[at] == 'm') {
      c.minor = true;
      ++at;
    }
    if (at < token.size()) {
      if (token[at] != ':') throw std::invalid_argument("bad chord \"" + std::string(token) + "\"");
      c.beats = ParseCount(token, at + 1);
    }
    // Only the sum modulo 4 is kept, so the test after the loop checks the total and not each bar
    // line. "G A D:8" gives 16 beats, four bars; Play relies on this when it divides by 4.
    beats_in_bar = (beats_in_bar + c.beats) % 4;
    chords.push_back(c);
  });
  if (beats_in_bar != 0) throw std::invalid_argument("chords do not fill whole bars");
  return chords;
}

int Third(const Chord& c) { return c.minor ? 3 : 4; }

// The pitch of class `pc` closest to `near` (ties go down).
int Nearest(int pc, int near) {
  // Searches outwards a semitone at a time; a pitch of the class always lies within 6. For pc 11
  // near 62 it passes 61, 63, 60 and 64 and returns 59.
  for (int d = 0; d <= 6; ++d) {
    if (((near - d) % 12 + 12) % 12 == pc) return near - d;
    if (((near + d) % 12 + 12) % 12 == pc) return near + d;
  }
  return near;  // unreachable for pc in 0..11
}

// The D major scale, for moving a tune by scale steps.
constexpr int kScale[7] = {2, 4, 6, 7, 9, 11, 1};  // D E F# G A B C#

// The degree counted from 0 for D to 6 for C#, or -1 outside the key.
int ScaleIndex(int pitch) {
  for (int i = 0; i < 7; ++i) {
    if (((pitch % 12) + 12) % 12 == kScale[i]) return i;
  }
  return -1;
}

// `pitch` moved by `steps` degrees of D major (pitches outside the key move by semitones).
int ScaleStep(int pitch, int steps) {
  const int idx = ScaleIndex(pitch);
  if (idx < 0) return pitch + steps;
  int p = pitch;
  int i = idx;
  while (steps > 0) {
    const int next = (i + 1) % 7;
    // Modulo 12 keeps the step small where the class wraps: B to C# is 1 - 11 = -10, which becomes
    // 2 semitones up. Two steps down from F#5 go 78, 76, 74.
    p += ((kScale[next] - kScale[i]) % 12 + 12) % 12;
    i = next, --steps;
  }
  while (steps < 0) {
    const int prev = (i + 6) % 7;
    p -= ((kScale[i] - kScale[prev]) % 12 + 12) % 12;
    i = prev, ++steps;
  }
  return p;
}

// The tunes. Every bar is 8 eighths.
constexpr std::string_view kTuneA =
    "F#5/4 E5/2 D5/2 | C#5/4 E5/2 A4/2 | B4/3 C#5/1 D5/2 F#5/2 | C#5/6 r/2 | "
    "B4/2 D5/2 G5/3 F#5/1 | F#5/2 E5/2 D5/2 F#5/2 | G5/3 F#5/1 E5/2 D5/2 | E5/6 r/2 | "
    "F#5/4 E5/2 D5/2 | C#5/2 E5/2 A5/4 | F#5/3 G5/1 F#5/2 D5/2 | C#5/4 A4/2 C#5/2 | "
    "D5/2 B4/2 G4/2 B4/2 | E5/3 D5/1 E5/2 G5/2 | F#5/2 E5/2 C#5/2 E5/2 | D5/6 r/2";
constexpr std::string_view kChordsA =
    "D A Bm F#m G D Em A "
    "D A Bm F#m G Em A D";

constexpr std::string_view kTuneB =
    "D5/2 B4/2 D5/2 G5/2 | E5/6 C#5/2 | C#5/2 A4/2 C#5/2 F#5/2 | D5/6 B4/2 | "
    "B4/2 G4/2 B4/2 E5/2 | C#5/4 E5/2 G5/2 | F#5/6 E5/1 D5/1 | A4/6 r/2 | "
    "D5/2 B4/2 D5/2 G5/2 | A5/4 G5/2 E5/2 | F#5/2 C#5/2 A4/2 C#5/2 | D5/4 F#5/4 | "
    "G5/3 F#5/1 E5/2 B4/2 | D5/4 B4/2 D5/2 | C#5/2 E5/2 A5/2 G5/2 | E5/6 r/2";
constexpr std::string_view kChordsB =
    "G A F#m Bm Em A D D "
    "G A F#m Bm Em G A A";

constexpr std::string_view kTuneReturn =
    "F#5/4 E5/2 D5/2 | C#5/4 E5/2 A4/2 | B4/3 C#5/1 D5/2 F#5/2 | C#5/6 r/2 | "
    "B4/2 D5/2 G5/3 F#5/1 | F#5/2 E5/2 D5/2 F#5/2 | G5/2 F#5/2 E5/2 C#5/2 | D5/8";
constexpr std::string_view kChordsReturn = "D A Bm F#m G D Em:2 A:2 D";

constexpr std::string_view kChordsIntro = "D Bm G A";
// The bar of rest has to be written out, because Tune compares totals: the chords last 16 beats,
// which is 32 eighths.
constexpr std::string_view kTuneCoda = "D5/4 B4/4 | C#5/4 A4/4 | D5/8 | r/8";
constexpr std::string_view kChordsCoda = "G A D:8";  // the last chord rings for two bars

// How the accompaniment plays in a section.
enum class Feel { kIntro, kPlain, kFull, kBridge, kCoda };

struct Section {
  std::string_view chords;
  std::string_view tune;  // empty: no tune
  Voice tune_voice;
  bool ornament;      // turn long notes into small figures
  bool thirds_below;  // a second line a third below the tune
  Feel feel;
};

// Carries state through the piece, so an object composes only once: Compose moves notes_ out and
// leaves bar_ at 64, and a second call would fail the length check.
class Composer {
 public:
  std::vector<Note> Compose() {
    const Section sections[] = {
        {kChordsIntro, {}, Voice::kLead, false, false, Feel::kIntro},
        {kChordsA, kTuneA, Voice::kLead, false, false, Feel::kPlain},
        {kChordsA, kTuneA, Voice::kLead, true, true, Feel::kFull},
        {kChordsB, kTuneB, Voice::kBell, false, false, Feel::kBridge},
        {kChordsReturn, kTuneReturn, Voice::kLead, true, true, Feel::kFull},
        {kChordsCoda, kTuneCoda, Voice::kLead, false, false, Feel::kCoda},
    };
    for (const Section& s : sections) Play(s);
    if (bar_ != kBars) throw std::logic_error("the piece does not hold its 64 bars");
    return std::move(notes_);
  }

 private:
  // Notes enter the list only here, each taking one draw from noise_. Ornament draws from the same
  // stream, so adding or dropping a note changes later velocities and possibly which later notes
  // get a turn.
  void Add(Voice v, std::int64_t start, std::int64_t length, int pitch, float velocity, float pan) {
    // A whisper of variation so repeated notes do not sound stamped.
    const float human = 1.0f + 0.06f * noise_.Next();
    notes_.push_back({v, start, length, pitch, velocity * human, pan});
  }

  void Play(const Section& s) {
    const std::vector<Chord> chords = ParseChords(s.chords);
    const std::int64_t section_start = bar_ * kBarFrames;
    std::int64_t beat = 0;  // beats into the section
    int bars = 0;
    for (std::size_t i = 0; i < chords.size(); ++i) {
      const Chord& c = chords[i];
      // After the last chord this wraps to the section's own first chord, which keeps the index in
      // range. Only the bridge bass uses it.
      const Chord& next = chords[(i + 1) % chords.size()];
      const std::int64_t start = section_start + beat * kBeatFrames;
      const bool last = i + 1 == chords.size();
      Pad(c, start, c.beats, s.feel, last);
      Bass(c, next, start, c.beats, s.feel, last);
      Arpeggio(c, start, c.beats, s.feel);
      beat += c.beats;
    }
    bars = static_cast<int>(beat / 4);
    Drums(section_start, bars, s.feel);
    if (!s.tune.empty()) Tune(s, section_start, bars);
    bar_ += bars;
  }

  void Pad(const Chord& c, std::int64_t start, int beats, Feel feel, bool last) {
    // Close voicing led smoothly from the previous chord: each voice takes the nearest tone.
    const int tones[3] = {c.root, (c.root + Third(c)) % 12, (c.root + 7) % 12};
    int voiced[3];
    for (int v = 0; v < 3; ++v) {
      // Each voice moves from where it last sounded: after D at 62, 66, 69, a Bm chord gives 59,
      // 62, 66. The loops then fold the pitch into 57..74 by octaves. That range is wider than an
      // octave, so the second loop, which stops at 63 or higher, cannot undo the first.
      int p = Nearest(tones[v], pad_voices_[v]);
      while (p < 57) p += 12;
      while (p > 74) p -= 12;
      voiced[v] = p;
      pad_voices_[v] = p;
    }
    std::int64_t length = beats * kBeatFrames;
    if (feel == Feel::kCoda && last)
      length = (beats - 1) * kBeatFrames;  // released before the tail
    const float vel = feel == Feel::kIntro ? 0.75f : feel == Feel::kBridge ? 0.9f : 0.8f;
    static constexpr float kPans[3] = {-0.45f, 0.0f, 0.45f};
    for (int v = 0; v < 3; ++v) Add(Voice::kPad, start, length, voiced[v], vel, kPans[v]);
  }

  void Bass(const Chord& c, const Chord& next, std::int64_t start, int beats, Feel feel,
            bool last) {
    // Gives 37..48, for instance 38 for D and 45 for A. It starts from 43 each time and, unlike
    // the pad, does not depend on the chord before.
    const int root = Nearest(c.root, 43);  // G2 .. F#3 region
    const int fifth = root + 7;
    const std::int64_t e = kEighthFrames;
    // The patterns below fill eight eighths, so on a two-beat chord such as Em:2 their later notes
    // would sound over the next chord. One held note serves there instead, and also for the coda's
    // eight-beat chord.
    if (beats < 4 || feel == Feel::kIntro || feel == Feel::kCoda) {
      const std::int64_t len =
          (feel == Feel::kCoda && last) ? (beats - 1) * kBeatFrames : beats * 2 * e - e / 2;
      Add(Voice::kBass, start, len, root, 0.8f, 0.0f);
      return;
    }
    switch (feel) {
      case Feel::kPlain:
        Add(Voice::kBass, start, 6 * e - e / 4, root, 0.85f, 0.0f);
        Add(Voice::kBass, start + 6 * e, 2 * e - e / 4, fifth, 0.7f, 0.0f);
        break;
      case Feel::kFull:
        Add(Voice::kBass, start, 3 * e - e / 4, root, 0.9f, 0.0f);
        Add(Voice::kBass, start + 3 * e, e - e / 4, root, 0.6f, 0.0f);
        Add(Voice::kBass, start + 4 * e, 2 * e - e / 4, fifth, 0.75f, 0.0f);
        Add(Voice::kBass, start + 6 * e, 2 * e - e / 4, root + 12, 0.7f, 0.0f);
        break;
      default: {  // kBridge: a walking line that leans into the next root by a scale step
        const int next_root = Nearest(next.root, root);
        // A next root at or above this one is approached from below, a lower one from above. F#m
        // before Bm plays 42, 45, 49 and then 45, a scale step under the B at 47.
        const int approach = ScaleStep(next_root, next_root >= root ? -1 : 1);
        Add(Voice::kBass, start, 2 * e - e / 4, root, 0.9f, 0.0f);
        Add(Voice::kBass, start + 2 * e, 2 * e - e / 4, root + Third(c), 0.7f, 0.0f);
        Add(Voice::kBass, start + 4 * e, 2 * e - e / 4, fifth, 0.75f, 0.0f);
        Add(Voice::kBass, start + 6 * e, 2 * e - e / 4, approach, 0.7f, 0.0f);
        break;
      }
    }
  }

  void Arpeggio(const Chord& c, std::int64_t start, int beats, Feel feel) {
    // Leaving here also keeps the table indexes in range: the patterns cover at most 4 beats, and
    // the coda's last chord has 8.
    if (feel == Feel::kCoda) return;
    int root = Nearest(c.root, 60);
    // Chord tones from low to high, indexed by the tables below. For D they are 62, 66, 69, 74, 78
    // and 81, so kRolling begins 62, 69, 74, 69.
    const int tones[6] = {root,      root + Third(c),      root + 7,
                          root + 12, root + 12 + Third(c), root + 19};
    static constexpr int kRolling[8] = {0, 2, 3, 2, 4, 2, 3, 2};
    static constexpr int kRising[8] = {0, 2, 4, 5, 4, 2, 3, 1};
    static constexpr int kQuarters[4] = {0, 2, 3, 4};
    const std::int64_t e = kEighthFrames;
    const int eighths = beats * 2;
    if (feel == Feel::kBridge) {
      for (int q = 0; q < eighths / 2; ++q) {
        Add(Voice::kArp, start + 2 * q * e, 2 * e - e / 3, tones[kQuarters[q]], 0.7f, 0.35f);
      }
      return;
    }
    const int* pattern = feel == Feel::kFull ? kRising : kRolling;
    for (int k = 0; k < eighths; ++k) {
      const float accent = (k % 2 == 0) ? 0.75f : 0.55f;
      const float pan = (k % 2 == 0) ? 0.3f : -0.3f;
      // A length of one and a half eighths lets each note ring over the start of the next.
      Add(Voice::kArp, start + k * e, e + e / 2, tones[pattern[k]], accent, pan);
    }
  }

  void Drums(std::int64_t start, int bars, Feel feel) {
    const std::int64_t e = kEighthFrames;
    for (int b = 0; b < bars; ++b) {
      const std::int64_t bar = start + b * kBarFrames;
      const bool kick_one = feel != Feel::kIntro && (feel != Feel::kCoda || b == 0);
      const bool kick_three = feel == Feel::kFull || feel == Feel::kBridge;
      if (kick_one) Add(Voice::kKick, bar, e, 0, 0.9f, 0.0f);
      if (kick_three) Add(Voice::kKick, bar + 4 * e, e, 0, 0.75f, 0.0f);
      if (feel == Feel::kBridge) Add(Voice::kKick, bar + 3 * e, e, 0, 0.5f, 0.0f);
      const bool shaker = (feel == Feel::kIntro && b >= 2) || feel == Feel::kPlain ||
                          feel == Feel::kFull || feel == Feel::kBridge ||
                          (feel == Feel::kCoda && b < 2);
      if (shaker) {
        for (int k = 0; k < 8; ++k) {
          const float v = (k % 2 == 1 ? 0.8f : 0.45f) * (feel == Feel::kIntro ? 0.6f : 1.0f);
          Add(Voice::kShaker, bar + k * e, e / 2, 0, v, 0.25f);
        }
      }
      if (feel == Feel::kBridge) {
        Add(Voice::kRim, bar + 2 * e, e / 2, 0, 0.6f, -0.2f);
        Add(Voice::kRim, bar + 6 * e, e / 2, 0, 0.6f, -0.2f);
      }
    }
  }

  void Tune(const Section& s, std::int64_t start, int bars) {
    std::vector<MelodyNote> tune = ParseMelody(s.tune);
    int total = 0;
    for (const MelodyNote& n : tune) total += n.eighths;
    // Catches a tune and a chord line that each parse but differ in length; 16 bars need 128
    // eighths. Ornament can follow this test because a turn keeps the length: 2 + 1 + 1 = 4.
    if (total != bars * kEighthsPerBar) throw std::logic_error("a tune does not fit its chords");
    if (s.ornament) tune = Ornament(tune);
    const std::int64_t e = kEighthFrames;
    std::int64_t at = start;
    for (std::size_t i = 0; i < tune.size(); ++i) {
      const MelodyNote& n = tune[i];
      if (n.pitch != 0) {
        // Legato: each note holds to just short of the next one's start.
        const std::int64_t len = n.eighths * e - e / 6;
        const float vel = 0.8f + (n.eighths >= 4 ? 0.1f : 0.0f);
        Add(s.tune_voice, at, len, n.pitch, vel, -0.1f);
        // The one-eighth notes of a turn are too short to be doubled. Two scale steps down make
        // the third, major or minor as the key has it: F#5 (78) gets 74, G5 (79) gets 76.
        if (s.thirds_below && n.eighths >= 2) {
          Add(Voice::kHarmony, at, len, ScaleStep(n.pitch, -2), 0.6f, 0.4f);
        }
      }
      at += n.eighths * e;
    }
  }

  // Long notes become a note, its upper neighbour and the note again: a small turn.
  std::vector<MelodyNote> Ornament(const std::vector<MelodyNote>& tune) {
    std::vector<MelodyNote> out;
    for (std::size_t i = 0; i < tune.size(); ++i) {
      const MelodyNote& n = tune[i];
      // A note before a rest or at the end closes a phrase and stays plain.
      const bool final_note = i + 1 == tune.size() || tune[i + 1].pitch == 0;
      // The draw stands last, so only notes that could take a turn use one up. F#5/4 becomes 78
      // for 2 eighths, 79 for 1 and 78 for 1, unless Below(3) gives 0.
      if (n.pitch != 0 && n.eighths == 4 && !final_note && noise_.Below(3) != 0) {
        out.push_back({n.pitch, 2});
        out.push_back({ScaleStep(n.pitch, 1), 1});
        out.push_back({n.pitch, 1});
      } else {
        out.push_back(n);
      }
    }
    return out;
  }

  std::vector<Note> notes_;
  int bar_ = 0;
  int pad_voices_[3] = {62, 66, 69};  // D4 F#4 A4
  synth::Noise noise_{20240607u};
};

}  // namespace

std::vector<MelodyNote> ParseMelody(std::string_view text) {
  std::vector<MelodyNote> tune;
  int in_bar = 0;
  ForEachToken(text, [&](std::string_view token) {
    if (token == "|") {
      // A leading or doubled bar line fails here too, since in_bar is then 0.
      if (in_bar != kEighthsPerBar) throw std::invalid_argument("a bar does not hold 8 eighths");
      in_bar = 0;
      return;
    }
    const std::size_t slash = token.find('/');
    if (slash == std::string_view::npos) {
      throw std::invalid_argument("missing length in \"" + std::string(token) + "\"");
    }
    MelodyNote n{0, ParseCount(token, slash + 1)};
    if (token.substr(0, slash) != "r") {
      std::size_t at = 0;
      const int pc = PitchClass(token.substr(0, slash), at);
      // Exactly one octave digit must stand between the name and the slash. In "F#5/4" at is 2 and
      // slash is 3, and the pitch is (5 + 1) * 12 + 6 = 78. The lowest possible pitch is 12, which
      // leaves 0 free to mean a rest.
      if (at + 1 != slash || token[at] < '0' || token[at] > '8') {
        throw std::invalid_argument("bad octave in \"" + std::string(token) + "\"");
      }
      // MIDI: C4 = 60. B#/Cb are not used, so the class stays in the written octave.
      n.pitch = (token[at] - '0' + 1) * 12 + pc;
    }
    in_bar += n.eighths;
    if (in_bar > kEighthsPerBar) throw std::invalid_argument("a bar holds more than 8 eighths");
    tune.push_back(n);
  });
  // A closing "|" would reset in_bar to 0 and fail here, so the last bar is written without one.
  // Empty text fails as well.
  if (in_bar != kEighthsPerBar) throw std::invalid_argument("the last bar does not hold 8 eighths");
  return tune;
}

// A new Composer for each call starts again from bar 0, the same pad voicing and the same noise
// seed.
std::vector<Note> ComposeBackgroundPiece() { return Composer().Compose(); }

}  // namespace media::music
