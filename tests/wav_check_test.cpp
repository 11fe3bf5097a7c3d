// Which WAV bytes play: the shared rule, the headless recording and the real mixer (on SDL's
// dummy audio driver) must give the same answer for every file of one table.
#include "runtime/sound/wav_check.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/headless/headless_backend.h"
#include "runtime/base/limits.h"
#include "runtime/sound/mixer_output.h"
#include "support/refusal_print.h"
#include "support/wav_fixtures.h"

namespace {

using fixtures::EncodeWav;
using fixtures::EncodeWavChunks;
using fixtures::FmtBody;
using rt::Refusal;
using Bytes = std::vector<std::uint8_t>;

// A repeatable byte pattern: 1, 8, 15 and so on, wrapping at 256. As 7 is odd, all 256 values
// occur before the pattern repeats.
Bytes Ramp(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return out;
}

// One row of the shared table. The single reason is checked against both judgements, so a row
// cannot describe a file that Play and PlayLasting refuse for different reasons. Rows that play
// leave it out.
struct Case {
  std::string what;
  Bytes bytes;
  bool plays;          // through Play
  bool playsLasting;   // through PlayLasting: in place when in the device format, else as Play
  std::optional<Refusal> why = std::nullopt;  // why neither plays; nothing when both do
};

// Builds the files afresh on each call. Most of the refused ones differ from a playable file in
// one respect, so the expected reason can only come from that change.
std::vector<Case> Table() {
  const Bytes pcm = FmtBody(1, 2, 44100, 16);
  // 400 bytes are 100 frames of 4 bytes. Rows below cut this file at 11 bytes, one short of the
  // 12-byte RIFF header, and at 30, which is 12 + 8 + 10 and so ten bytes into the fmt body.
  const Bytes good = EncodeWav(2, 44100, 16, Ramp(400));
  // Puts a given fmt body before the same samples. In the chunk lists a third value replaces the
  // size written in the chunk header, so a chunk can claim more bytes than it holds.
  auto withFmt = [](Bytes fmt) { return EncodeWavChunks({{"fmt ", fmt}, {"data", Ramp(400)}}); };
  Bytes notWave = good;
  // Bytes 8 to 11 hold "WAVE" and bytes 0 to 3 hold "RIFF"; one changed letter is enough for a
  // refusal.
  notWave[8] = 'A';
  Bytes notRiff = good;
  notRiff[0] = 'X';
  Bytes tooLarge = good;
  tooLarge.resize(rt::kMaxFileBytes + 1);  // trailing zeros: readable, but too large
  // A 1 MiB chunk before "fmt ": the whole file is a WAV, its first MiB is not.
  const Bytes lateSamples =
      EncodeWavChunks({{"junk", Bytes(rt::kLastingJudgeBytes, 0)}, {"fmt ", pcm}, {"data", Ramp(400)}});
  // Length is judged after conversion to the device format, 44,100 frames a second of 4 bytes
  // each. 4000 frames at 1 Hz last 4000 seconds and become 4000 x 44,100 x 4 = 705,600,000 bytes,
  // so a tiny file can be too long. At the other end, 3 frames at 699,460 Hz come to 3 x 44,100 /
  // 699,460 = 0.19 of a device frame, so nothing is left to play.
  return {
      {"8-bit mono 8000 Hz", EncodeWav(1, 8000, 8, Ramp(400)), true, true},
      {"8-bit stereo 44100 Hz", EncodeWav(2, 44100, 8, Ramp(400)), true, true},
      {"16-bit mono 22050 Hz", EncodeWav(1, 22050, 16, Ramp(400)), true, true},
      {"16-bit stereo 44100 Hz (the game's own)", good, true, true},
      {"16-bit stereo 192000 Hz", EncodeWav(2, 192000, 16, Ramp(1600)), true, true},
      {"24-bit stereo", withFmt(FmtBody(1, 2, 44100, 24)), true, true},
      {"32-bit float", withFmt(FmtBody(3, 2, 44100, 32)), true, true},
      {"odd chunks before and between", EncodeWavChunks({{"junk", Ramp(3)}, {"fmt ", pcm},
                                                         {"odd!", Ramp(5)}, {"data", Ramp(400)}}),
       true, true},
      {"data cut short by the end", EncodeWavChunks({{"fmt ", pcm}, {"data", Ramp(202), 1000u}}),
       true, true},
      {"data size 0xFFFFFFFF (a streaming writer's)",
       EncodeWavChunks({{"fmt ", pcm}, {"data", Ramp(400), 0xFFFFFFFFu}}), true, true},
      {"RIFF size larger than the file",
       [&] { Bytes b = good; b[7] = 0x7F; return b; }(), true, true},
      {"less than one frame", EncodeWav(2, 44100, 16, Ramp(3)), false, false,
       Refusal::kWavTooShort},
      {"31 frames: too short to play", EncodeWav(2, 44100, 16, Ramp(124)), false, false,
       Refusal::kWavTooShort},
      {"3 channels, 33 frames (SDL converts them to 32.25)", EncodeWav(3, 44100, 16, Ramp(198)),
       true, true},
      {"3 channels, 8 kHz, one frame (SDL converts it to none)", EncodeWav(3, 8000, 8, Ramp(3)),
       false, false, Refusal::kWavTooShort},
      {"7 channels, 100 frames", EncodeWav(7, 44100, 8, Ramp(700)), true, true},
      {"8 channels", EncodeWav(8, 44100, 16, Ramp(1600)), true, true},
      {"3 frames at 699,460 Hz: no whole device frame", EncodeWav(2, 699460, 16, Ramp(12)), false,
       false, Refusal::kWavTooShort},
      {"no samples", EncodeWav(2, 44100, 16, {}), false, false, Refusal::kWavTooShort},
      {"1 Hz: 705 MB once converted", EncodeWav(1, 1, 8, Ramp(4000)), false, false,
       Refusal::kWavTooLong},
      {"100 Hz: 70.6 MB once converted, past the limit", EncodeWav(1, 100, 8, Ramp(40000)), false,
       false, Refusal::kWavTooLong},
      {"samples beyond the in-place judgement's reach: copied", lateSamples, true, true},
      {"empty", {}, false, false, Refusal::kEmptyInput},
      {"header cut short", Bytes(good.begin(), good.begin() + 11), false, false,
       Refusal::kWavRefusedBySdl},
      {"not RIFF", notRiff, false, false, Refusal::kWavRefusedBySdl},
      {"not WAVE", notWave, false, false, Refusal::kWavRefusedBySdl},
      {"text", Bytes(200, 'x'), false, false, Refusal::kWavRefusedBySdl},
      {"no fmt chunk", EncodeWavChunks({{"data", Ramp(400)}}), false, false,
       Refusal::kWavRefusedBySdl},
      {"no data chunk", EncodeWavChunks({{"fmt ", pcm}}), false, false, Refusal::kWavRefusedBySdl},
      {"fmt after data", EncodeWavChunks({{"data", Ramp(400)}, {"fmt ", pcm}}), false, false,
       Refusal::kWavRefusedBySdl},
      {"fmt cut in the middle", Bytes(good.begin(), good.begin() + 30), false, false,
       Refusal::kWavRefusedBySdl},
      {"fmt shorter than 16 bytes", withFmt(Bytes(pcm.begin(), pcm.begin() + 14)), false, false,
       Refusal::kWavRefusedBySdl},
      {"MPEG format tag", withFmt(FmtBody(0x55, 2, 44100, 16)), false, false,
       Refusal::kWavRefusedBySdl},
      {"zero channels", withFmt(FmtBody(1, 0, 44100, 16)), false, false, Refusal::kWavRefusedBySdl},
      {"9 channels: SDL cannot convert them", EncodeWav(9, 44100, 16, Ramp(1800)), false, false,
       Refusal::kWavNoConversion},
      {"rate 0", withFmt(FmtBody(1, 2, 0, 16)), false, false, Refusal::kWavRefusedBySdl},
      {"larger than the file limit", tooLarge, false, false, Refusal::kFileTooLarge},
  };
}

TEST(WavCheck, WhatSdlReadsIsWhatPlays) {
  struct Expect {
    Bytes bytes;
    // Filled by position: rate, channels, SDL format, whole frames, the bytes of those frames in
    // the file, and their bytes once converted. For 10 frames at 8000 Hz the last is worked out
    // from left to right in integers: 441,000 / 8000 = 55 whole frames, times 4 = 220.
    rt::WavInfo info;
  };
  // A data chunk of 7 bytes of 16-bit stereo holds one whole frame.
  const std::vector<Expect> expects = {
      {EncodeWav(1, 8000, 8, Ramp(10)), {8000, 1, AUDIO_U8, 10, 10, 10 * 44100 / 8000 * 4}},
      {EncodeWav(2, 44100, 16, Ramp(7)), {44100, 2, AUDIO_S16LSB, 1, 4, 4}},
      {EncodeWav(1, 22050, 16, Ramp(400)), {22050, 1, AUDIO_S16LSB, 200, 400, 1600}},
      // A streaming writer's data size: the 10 bytes there, 5 frames.
      {EncodeWavChunks({{"fmt ", FmtBody(1, 1, 44100, 16)}, {"data", Ramp(10), 0xFFFFFFFFu}}),
       {44100, 1, AUDIO_S16LSB, 5, 10, 20}},
  };
  for (const Expect& e : expects) {
    const auto info = rt::ReadWavInfo(e.bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rate, e.info.rate);
    EXPECT_EQ(info->channels, e.info.channels);
    EXPECT_EQ(info->sdlFormat, e.info.sdlFormat);
    EXPECT_EQ(info->frames, e.info.frames);
    EXPECT_EQ(info->sampleBytes, e.info.sampleBytes);
    EXPECT_EQ(info->deviceBytes, e.info.deviceBytes);
  }
}

TEST(WavCheck, OnlySamplesAlreadyInTheDeviceFormatAreFoundInPlace) {
  // The game's layout: RIFF header 12, fmt 8 + 16, LIST 8 + 26, data header 8.
  const Bytes device = EncodeWav(2, 44100, 16, Ramp(402));  // 100 frames and a broken rest
  const auto samples = rt::DeviceFormatSamples(device);
  ASSERT_TRUE(samples);
  // The address shows that the result is a view into the file, at offset 78. Its size leaves out
  // the 2 bytes after the last whole frame.
  EXPECT_EQ(samples->data(), device.data() + 12 + 24 + 34 + 8);
  EXPECT_EQ(samples->size(), 400u);

  // The chunk claims almost 4 GiB; the view has to stop at the end of the file.
  const Bytes cutShort = EncodeWavChunks({{"fmt ", FmtBody(1, 2, 44100, 16)},
                                          {"data", Ramp(400), 0xFFFFFFFFu}});
  ASSERT_TRUE(rt::DeviceFormatSamples(cutShort));
  EXPECT_EQ(rt::DeviceFormatSamples(cutShort)->size(), 400u);

  Bytes imaAdpcm = FmtBody(0x11, 2, 44100, 4);  // 2 x 36-byte blocks of 65 frames
  // Offset 12 of the fmt body is the block size: 36 bytes for each of the two channels. The 144
  // sample bytes below therefore make two blocks.
  imaAdpcm[12] = 72;
  imaAdpcm.insert(imaAdpcm.end(), {2, 0, 65, 0});
  const struct {
    const char* what;
    Bytes bytes;
  } others[] = {
      {"mono", EncodeWav(1, 44100, 16, Ramp(400))},
      {"8-bit", EncodeWav(2, 44100, 8, Ramp(400))},
      {"48 kHz", EncodeWav(2, 48000, 16, Ramp(400))},
      {"float", EncodeWavChunks({{"fmt ", FmtBody(3, 2, 44100, 32)}, {"data", Ramp(400)}})},
      {"IMA ADPCM, decoded to 16-bit stereo", EncodeWavChunks({{"fmt ", imaAdpcm}, {"data", Ramp(144)}})},
      {"not a WAV", Bytes(400, 'x')},
  };
  for (const auto& o : others) EXPECT_FALSE(rt::DeviceFormatSamples(o.bytes)) << o.what;
  // Index 4 is the ADPCM row, so the order of the list matters. The check shows that the file was
  // turned down for its encoding and not because the fixture is broken.
  ASSERT_TRUE(rt::ReadWavInfo(others[4].bytes)) << "SDL reads the ADPCM fixture";
}

TEST(WavCheck, TheRuleTheRecordingAndTheMixerAgree) {
  // Has to be set before the mixer opens, as SDL picks its driver when audio starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto mixer = rt::MixerOutput::Open();
  ASSERT_TRUE(mixer) << "the dummy audio driver did not open";
  rt::HeadlessBackend backend;
  rt::RecordingSound& recording = backend.recordingSound();

  // Kept in a local for the whole test: a lasting sound may be played straight from the bytes
  // passed in, so they must not move or vanish while it plays.
  const std::vector<Case> table = Table();
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::PlaysAsSound(c.bytes), c.plays);
    EXPECT_EQ(rt::PlaysAsLastingSound(c.bytes), c.playsLasting);
    EXPECT_EQ(rt::JudgeSound(c.bytes).reason(), c.why);
    EXPECT_EQ(rt::JudgeLastingSound(c.bytes).reason(), c.why);
    EXPECT_EQ(recording.Play(c.bytes, false), c.plays);
    EXPECT_EQ(recording.PlayLasting(c.bytes, true), c.playsLasting);
    EXPECT_EQ(mixer->Play(c.bytes, false), c.plays);
    EXPECT_EQ(mixer->PlayLasting(c.bytes, true), c.playsLasting);
    mixer->StopAll();  // the lasting bytes go away at the end of the loop
  }
  const auto plays = recording.plays();
  // Refused sounds are recorded too, which makes two entries per row. Play comes before
  // PlayLasting in the loop, so entries 0 and 1 both belong to the first row, which plays.
  ASSERT_EQ(plays.size(), 2 * table.size());
  EXPECT_FALSE(plays[0].lasting);
  EXPECT_TRUE(plays[0].played);
  EXPECT_TRUE(plays[1].lasting);
  EXPECT_TRUE(plays[1].loop);
}

// SDL's allocator (which the mixer uses too), made to refuse every request of at least
// g_refuseFrom bytes while that is non-zero.
std::atomic<std::size_t> g_refuseFrom{0};
// SDL's own functions, saved by RefusingAllocator. The wrappers call them, so they must be filled
// in before any wrapper runs.
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;
// Reads the limit once, so both comparisons use the same value even if it changes meanwhile. With
// 64 << 10, a request for 65,536 bytes is refused and one for 65,535 passes.
bool Refused(std::size_t bytes) {
  const std::size_t from = g_refuseFrom.load();
  return from != 0 && bytes >= from;
}
void* RefusingMalloc(std::size_t n) { return Refused(n) ? nullptr : g_malloc(n); }
void* RefusingCalloc(std::size_t n, std::size_t size) {
  return Refused(n * size) ? nullptr : g_calloc(n, size);
}
// A refusal leaves the old block untouched and still owned by the caller, as a failed realloc
// does.
void* RefusingRealloc(void* p, std::size_t n) { return Refused(n) ? nullptr : g_realloc(p, n); }

// Swaps the allocator for the lifetime of the object. Blocks still come from SDL's own functions,
// so the free function stays the same and blocks from before or after the swap can be released at
// any time.
class RefusingAllocator {
 public:
  RefusingAllocator() {
    SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
    SDL_SetMemoryFunctions(RefusingMalloc, RefusingCalloc, RefusingRealloc, g_free);
  }
  ~RefusingAllocator() {
    // Lifts the limit even when a failed ASSERT leaves the test early, so later tests are not
    // affected.
    g_refuseFrom = 0;
    SDL_SetMemoryFunctions(g_malloc, g_calloc, g_realloc, g_free);
  }
};

TEST(WavCheck, AFailingAllocationPlaysNothingAndTheNextPlayWorks) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Declared before the mixer, so it is destroyed after it and the mixer spends its whole life
  // under the same functions.
  const RefusingAllocator allocator;
  const auto mixer = rt::MixerOutput::Open();
  ASSERT_TRUE(mixer);
  rt::HeadlessBackend backend;
  rt::RecordingSound& recording = backend.recordingSound();
  const Bytes sound = EncodeWav(2, 44100, 16, Ramp(256 << 10));
  const Bytes lasting = EncodeWav(2, 44100, 16, Ramp(2 << 20));
  // 100 KB of 8 kHz mono 8-bit read in one piece, but 2.2 MB once converted.
  const Bytes growing = EncodeWav(1, 8000, 8, Ramp(100'000));

  // Set only after the mixer has opened, so that opening it is not refused. Both sounds, 256 KiB
  // and 2 MiB, are above the limit of 64 KiB.
  g_refuseFrom = 64 << 10;  // SDL's reader cannot hold the samples
  EXPECT_FALSE(rt::PlaysAsSound(sound));
  EXPECT_FALSE(recording.Play(sound, false));
  EXPECT_FALSE(recording.PlayLasting(lasting, true));
  EXPECT_FALSE(mixer->Play(sound, false));
  EXPECT_FALSE(mixer->PlayLasting(lasting, true));

  // A data chunk that claims 4 GiB costs what is there, not what it claims.
  const Bytes claimsMuch =
      EncodeWavChunks({{"fmt ", FmtBody(1, 2, 44100, 16)}, {"data", Ramp(4000), 0xFFFFFFF0u}});
  // Drops "RIFF" and the size after it. The limit of 64 KiB still holds for these plays: 4000
  // bytes fit under it, while a buffer of the claimed size would be refused.
  const Bytes noRiffHeader(claimsMuch.begin() + 8, claimsMuch.end());  // "WAVE" first
  EXPECT_TRUE(recording.Play(noRiffHeader, false));
  EXPECT_TRUE(mixer->Play(noRiffHeader, false));
  EXPECT_TRUE(recording.Play(claimsMuch, false));
  EXPECT_TRUE(mixer->Play(claimsMuch, false));
  EXPECT_TRUE(mixer->PlayLasting(claimsMuch, false));
  mixer->StopAll();

  // The 100,000 bytes fit under 1 MiB, but converting them takes 100,000 x 44,100 / 8000 x 4 =
  // 2,205,000 bytes. Here the rule says yes and the mixer still says no, because the rule does not
  // foresee a lack of memory.
  g_refuseFrom = 1 << 20;  // the reader can, the mixer's conversion cannot
  EXPECT_TRUE(rt::PlaysAsSound(growing));
  EXPECT_FALSE(mixer->Play(growing, false));

  // The same sounds play once memory is back, so the failed attempts left nothing behind that
  // blocks the mixer.
  g_refuseFrom = 0;
  EXPECT_TRUE(mixer->Play(sound, false));
  EXPECT_TRUE(mixer->Play(growing, false));
  EXPECT_TRUE(mixer->PlayLasting(lasting, true));
  EXPECT_TRUE(recording.PlayLasting(lasting, true));
  // The lasting sounds were declared after the mixer and are destroyed before it, so playback has
  // to end here.
  mixer->StopAll();
}

}  // namespace
