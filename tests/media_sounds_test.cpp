// The two sounds: their exact WAV layout, the shape of the gunshot in time, and that the
// background track is quiet only at its ends, loops without a jump and is music, not a tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/music_score.h"
#include "media/music_synth.h"
#include "media/sounds.h"
#include "media/wav_writer.h"
#include "support/wav_reading.h"
#include "ui/embedded_media.h"

namespace {

using testing_support::ReadWav;
using testing_support::WavFile;

constexpr std::size_t kRate = 44'100;
constexpr std::size_t Frame(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// The sounds as the build embedded them.
ui::media::Bytes ShotBytes() { return ui::media::ShotSound(); }
ui::media::Bytes MusicBytes() { return ui::media::BackgroundMusic(); }

WavFile Parse(std::span<const std::uint8_t> bytes) {
  std::optional<WavFile> wav = ReadWav(bytes);
  if (!wav) throw std::runtime_error("not a readable WAV file");
  return *wav;
}

// RMS of both channels together over [from, to).
double Level(const WavFile& w, std::size_t from, std::size_t to) {
  return std::sqrt(
      (w.Rms(from, to, 0) * w.Rms(from, to, 0) + w.Rms(from, to, 1) * w.Rms(from, to, 1)) / 2);
}

struct LayoutCase {
  const char* name;
  ui::media::Bytes (*bytes)();
  std::uint32_t data_bytes;
  std::size_t file_bytes;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class SoundLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SoundLayout, ChunksFieldsAndSizesAreExact) {
  const LayoutCase& c = GetParam();
  const ui::media::Bytes bytes = c.bytes();
  ASSERT_EQ(bytes.size(), c.file_bytes);
  const WavFile w = Parse(bytes);
  EXPECT_EQ(w.riff_size, c.file_bytes - 8);
  ASSERT_EQ(w.chunks.size(), 3u);
  EXPECT_EQ(w.chunks[0].tag, "fmt ");
  EXPECT_EQ(w.chunks[0].size, 16u);
  EXPECT_EQ(w.chunks[1].tag, "LIST");
  EXPECT_EQ(w.chunks[1].size, 26u);
  EXPECT_EQ(w.chunks[2].tag, "data");
  EXPECT_EQ(w.chunks[2].size, c.data_bytes);
  EXPECT_EQ(w.format_tag, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44'100u);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.block_align, 4);
  EXPECT_EQ(w.bytes_per_second, 176'400u);

  // LIST: "INFO", then an "ISFT" sub-chunk whose NUL-padded text fills the payload exactly.
  const std::uint8_t* list = bytes.data() + w.chunks[1].offset;
  EXPECT_EQ(std::string(list, list + 8), "INFOISFT");
  EXPECT_EQ(testing_support::ReadLe32(bytes, w.chunks[1].offset + 8), 14u);
  const std::string text(list + 12, list + 26);
  EXPECT_EQ(text, std::string("birdshoot mix\0", 14));
}

INSTANTIATE_TEST_SUITE_P(BothSounds, SoundLayout,
                         ::testing::Values(LayoutCase{"Shot", &ShotBytes, 327'128, 327'206},
                                           LayoutCase{"Music", &MusicBytes, 25'265'664,
                                                      25'265'742}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The build embeds exactly what the generator makes, and the generator makes the same bytes
// every time.
TEST(EmbeddedSounds, AreWhatTheGeneratorMakes) {
  const std::vector<std::uint8_t> shot = media::MakeShotSound();
  EXPECT_TRUE(std::ranges::equal(shot, ShotBytes()));
  const std::vector<std::uint8_t> music = media::MakeBackgroundMusic();
  EXPECT_TRUE(std::ranges::equal(music, MusicBytes()));
}

TEST(WavWriter, RefusesHalfFramesAndWritesAnEmptyFileWhole) {
  const std::int16_t three[3] = {1, 2, 3};
  EXPECT_THROW(media::WriteWav(three), std::length_error);
  const std::vector<std::uint8_t> empty = media::WriteWav({});
  ASSERT_EQ(empty.size(), media::kWavHeaderBytes);
  const WavFile w = Parse(empty);
  EXPECT_EQ(w.riff_size, media::kWavHeaderBytes - 8);
  EXPECT_EQ(w.frames(), 0u);
  // Samples go out little-endian, left first.
  const std::int16_t frame[2] = {-2, 0x1234};
  const std::vector<std::uint8_t> one = media::WriteWav(frame);
  EXPECT_EQ(Parse(one).Sample(0, 0), -2);
  EXPECT_EQ(Parse(one).Sample(0, 1), 0x1234);
}

// 10 ms windows of the shot: the loudest, and the loudest near 0.5 s, compared with what
// comes just before it.
TEST(ShotSound, ReportPeaksEarlyThenEchoesNearHalfASecondThenFallsSilent) {
  const WavFile w = Parse(ShotBytes());
  ASSERT_EQ(w.frames(), 81'782u);
  const std::size_t win = Frame(0.010);
  std::vector<double> level;
  for (std::size_t at = 0; at + win <= w.frames(); at += win / 2)
    level.push_back(Level(w, at, at + win));
  const auto seconds = [&](std::size_t i) { return double(i * (win / 2)) / kRate; };

  const std::size_t loudest = std::max_element(level.begin(), level.end()) - level.begin();
  EXPECT_GE(seconds(loudest), 0.1);
  EXPECT_LE(seconds(loudest), 0.3);
  EXPECT_GT(level[loudest], 0.1) << "the report should be loud";

  std::size_t echo = 0, valley = 0;
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (seconds(i) >= 0.42 && seconds(i) <= 0.58 && level[i] > level[echo]) echo = i;
  }
  for (std::size_t i = 0; i < echo; ++i) {
    if (seconds(i) >= 0.35 && (valley == 0 || level[i] < level[valley])) valley = i;
  }
  ASSERT_GT(echo, 0u);
  EXPECT_LT(level[echo], 0.8 * level[loudest]) << "the echo is weaker than the report";
  EXPECT_GT(level[echo], 3.0 * level[valley])
      << "echo at " << seconds(echo) << " s, " << level[echo] << ", valley " << level[valley];

  EXPECT_LT(Level(w, Frame(1.85), w.frames()), 1e-4);
  EXPECT_LE(std::abs(w.Sample(w.frames() - 1, 0)) + std::abs(w.Sample(w.frames() - 1, 1)), 2);
  EXPECT_EQ(w.Sample(0, 0), 0);

  // The two ears hear the same shot, but not the same samples.
  std::size_t differing = 0;
  for (std::size_t f = Frame(0.1); f < Frame(0.6); ++f)
    differing += w.Sample(f, 0) != w.Sample(f, 1);
  EXPECT_GT(differing, Frame(0.25));
}

// The crack is heard on the click: the first sample above a small threshold comes within
// 10 ms of the start, and the first 10 ms carry a real part of the report's loudness.
TEST(ShotSound, CrackStartsWithinTenMilliseconds) {
  const WavFile w = Parse(ShotBytes());
  constexpr int kThreshold = 1000;  // about 3 % of full scale
  std::size_t onset = w.frames();
  for (std::size_t f = 0; f < w.frames() && onset == w.frames(); ++f) {
    if (std::abs(w.Sample(f, 0)) > kThreshold || std::abs(w.Sample(f, 1)) > kThreshold) onset = f;
  }
  std::printf("gunshot onset: %.2f ms\n", 1000.0 * double(onset) / kRate);
  EXPECT_LE(onset, Frame(0.010));
  double loudest = 0;
  for (std::size_t at = 0; at + Frame(0.010) <= w.frames(); at += Frame(0.005))
    loudest = std::max(loudest, Level(w, at, at + Frame(0.010)));
  EXPECT_GT(Level(w, 0, Frame(0.010)), 0.2 * loudest) << "a crack, not a murmur";
}

TEST(BackgroundMusic, QuietOnlyAtTheEndsAndNeverClips) {
  const WavFile w = Parse(MusicBytes());
  ASSERT_EQ(w.frames(), 6'316'416u);
  EXPECT_LT(Level(w, 0, Frame(0.1)), 0.005);
  EXPECT_LT(Level(w, w.frames() - Frame(0.1), w.frames()), 0.005);
  // Two-second windows, one second apart, through the body of the piece.
  for (double t = 3.0; t + 2.0 <= 140.0; t += 1.0) {
    EXPECT_GT(Level(w, Frame(t), Frame(t + 2.0)), 0.04) << "a near-silent gap at " << t << " s";
  }
  int peak = 0;
  for (std::size_t f = 0; f < w.frames(); ++f) {
    peak = std::max({peak, std::abs(int{w.Sample(f, 0)}), std::abs(int{w.Sample(f, 1)})});
  }
  EXPECT_LE(peak, 0.75 * 32767) << "at most about -2.5 dBFS";
  EXPECT_GE(peak, 0.35 * 32767) << "loud enough to hear";
}

TEST(BackgroundMusic, LoopsWithoutAJump) {
  const WavFile w = Parse(MusicBytes());
  const std::size_t last = w.frames() - 1;
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_LE(std::abs(w.Sample(last, ch) - w.Sample(0, ch)), 8) << "channel " << ch;
    // Across the seam, ten samples each side, the wave moves only by tiny steps.
    int step = 0;
    for (std::size_t i = 0; i < 20; ++i) {
      const std::size_t a = (last - 10 + i) % w.frames(), b = (a + 1) % w.frames();
      step = std::max(step, std::abs(w.Sample(b, ch) - w.Sample(a, ch)));
    }
    EXPECT_LE(step, 8) << "channel " << ch;
  }
}

// The strongest pitch class in a window, by Goertzel power at every semitone from C3 to B5.
int DominantPitchClass(const WavFile& w, std::size_t from, std::size_t n) {
  double chroma[12] = {};
  for (int midi = 48; midi < 84; ++midi) {
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / kRate);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = (double(w.Sample(from + i, 0)) + w.Sample(from + i, 1)) / 65536.0;
      const double s0 = x + coeff * s1 - s2;
      s2 = s1, s1 = s0;
    }
    chroma[midi % 12] += s1 * s1 + s2 * s2 - coeff * s1 * s2;
  }
  return static_cast<int>(std::max_element(chroma, chroma + 12) - chroma);
}

TEST(BackgroundMusic, IsMusicNotAToneTheDominantPitchMoves) {
  const WavFile w = Parse(MusicBytes());
  std::set<int> classes;
  int changes = 0, previous = -1;
  // Half-beat windows on the first beat of every other bar, from bar 3 to bar 63.
  for (int bar = 2; bar < 63; bar += 2) {
    const std::size_t at = static_cast<std::size_t>(bar * media::music::kBarFrames);
    const int pc = DominantPitchClass(w, at + 2000, 8192);
    classes.insert(pc);
    changes += previous >= 0 && pc != previous;
    previous = pc;
  }
  EXPECT_GE(classes.size(), 4u) << "the harmony should visit several pitches";
  EXPECT_GE(changes, 10) << "the dominant pitch should change often across the piece";
}

struct MelodyCase {
  const char* text;
  bool valid;
};

TEST(MusicScore, MelodyParserTakesWholeBarsAndRefusesSlips) {
  const MelodyCase cases[] = {
      {"D5/4 E5/2 F#5/2", true},   // one full bar
      {"r/8 | Bb4/8", true},       // a rest bar, then a flat
      {"D5/4 E5/2", false},        // a short bar
      {"D5/4 E5/2 F#5/4", false},  // a bar that overflows
      {"H4/8", false},             // no such note
      {"D/8", false},              // no octave
      {"D5/0 D5/8", false},        // zero length
      {"D5 D5/8", false},          // no length
      {"", false},                 // no bar at all
  };
  for (const MelodyCase& c : cases) {
    if (c.valid) {
      EXPECT_NO_THROW(media::music::ParseMelody(c.text)) << c.text;
    } else {
      EXPECT_THROW(media::music::ParseMelody(c.text), std::invalid_argument) << c.text;
    }
  }
  const std::vector<media::music::MelodyNote> tune =
      media::music::ParseMelody("C4/2 C#4/2 A4/2 r/2");
  ASSERT_EQ(tune.size(), 4u);
  EXPECT_EQ(tune[0].pitch, 60);
  EXPECT_EQ(tune[1].pitch, 61);
  EXPECT_EQ(tune[2].pitch, 69);
  EXPECT_EQ(tune[3].pitch, 0);
}

// One note of each instrument alone: it must rise from and fall back to silence, and be
// silent outside its own time, or the piece would click wherever that instrument plays.
TEST(MusicSynth, EveryVoiceStartsAndEndsInSilence) {
  using media::music::Voice;
  const Voice voices[] = {Voice::kLead, Voice::kHarmony, Voice::kBell,   Voice::kArp, Voice::kPad,
                          Voice::kBass, Voice::kKick,    Voice::kShaker, Voice::kRim};
  constexpr std::int64_t kStart = 100, kHeld = 4410;
  for (const Voice v : voices) {
    const std::int64_t sounding = (v == Voice::kKick || v == Voice::kShaker || v == Voice::kRim)
                                      ? media::music::ReleaseFrames(v)
                                      : kHeld + media::music::ReleaseFrames(v);
    const std::int64_t frames = kStart + sounding + 100;
    media::music::StereoBuffer dry(frames);
    std::vector<float> delay(static_cast<std::size_t>(frames)),
        reverb(static_cast<std::size_t>(frames));
    media::music::Buses buses{dry, delay, reverb};
    std::vector<float> scratch;
    media::music::RenderNote({v, kStart, kHeld, 69, 1.0f, 0.3f}, buses, scratch);

    const std::vector<float>& left = dry.left;
    float peak = 0.0f;
    for (const float x : left) peak = std::max(peak, std::abs(x));
    ASSERT_GT(peak, 0.01f) << "voice " << int(v) << " is silent";
    const std::size_t begin = kStart, end = static_cast<std::size_t>(kStart + sounding);
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (i < begin || i >= end) {
        ASSERT_EQ(left[i], 0.0f) << "voice " << int(v) << " sounds at frame " << i;
      } else if (i < begin + 4 || i + 4 >= end) {
        EXPECT_LE(std::abs(left[i]), 0.05f * peak)
            << "voice " << int(v) << " clicks at frame " << i;
      }
    }
  }
}

TEST(MusicScore, EveryNoteIsInsideThePieceAndEveryVoicePlays) {
  const std::vector<media::music::Note> notes = media::music::ComposeBackgroundPiece();
  std::set<media::music::Voice> voices;
  for (const media::music::Note& n : notes) {
    voices.insert(n.voice);
    EXPECT_GE(n.start, 0);
    EXPECT_GT(n.length, 0);
    EXPECT_LE(n.start + n.length, media::music::kBars * media::music::kBarFrames);
  }
  EXPECT_EQ(voices.size(), 9u);
  EXPECT_GT(notes.size(), 1000u);
}

}  // namespace
