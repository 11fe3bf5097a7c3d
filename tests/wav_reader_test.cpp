/*
 * Feeds small hand-built WAV files to rt::ReadWav and checks the format it reports and exactly
 * where in the file the samples lie. Sample ranges are compared by address and length, so a copy
 * with equal bytes would fail. The result points into the file's bytes, so a file has to outlive
 * any use of its samples. The accepted layouts come first, then sizes that run past the end, then
 * the refusals, whose starting file is itself shown to be readable.
 */
#include "runtime/sound/wav_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/image/limits.h"
#include "support/wav_fixtures.h"

namespace {

using fixtures::EncodeWavChunks;
using fixtures::FmtBody;
using fixtures::WavChunk;
using Bytes = std::vector<std::uint8_t>;

// Only the length matters in these tests; the sample values are not compared.
Bytes Ramp(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return out;
}

// The samples must be a view of the file's own data chunk, not a copy or another range.
void ExpectSamplesAt(const rt::WavSound& sound, const Bytes& file, std::size_t offset,
                     std::size_t length) {
  // A failed ASSERT leaves only this helper, not the test that called it. An empty range has no
  // address worth checking, hence the condition below.
  ASSERT_EQ(sound.samples.size(), length);
  if (length > 0) {
    EXPECT_EQ(sound.samples.data(), file.data() + offset);
  }
}

TEST(WavReader, ReadsEveryAcceptedFormatInTheGameLayout) {
  struct Case {
    int channels, rate, bits;
  };
  // 8000 and 192000 are the ends of the accepted range of rates; the refusal test tries 7999 and
  // 192001.
  for (const Case c : {Case{1, 8000, 8}, Case{2, 44100, 8}, Case{1, 22050, 16}, Case{2, 44100, 16},
                       Case{2, 192000, 16}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch, " + std::to_string(c.bits) + " bits");
    // Ten whole frames: 10 bytes for 8-bit mono, 40 for 16-bit stereo.
    const Bytes samples = Ramp(static_cast<std::size_t>(c.channels * c.bits / 8) * 10);
    const Bytes file = fixtures::EncodeWav(c.channels, c.rate, c.bits, samples);
    const auto sound = rt::ReadWav(file);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->format, (rt::WavFormat{c.channels, c.rate, c.bits}));
    // RIFF header 12, fmt 8 + 16, LIST 8 + 26, data header 8.
    ExpectSamplesAt(*sound, file, 12 + 24 + 34 + 8, samples.size());
  }
}

TEST(WavReader, SkipsOddSizedChunksWithTheirPadByte) {
  // An odd "junk" chunk before fmt and another between fmt and data: both padded.
  const Bytes data = Ramp(8);
  const Bytes file = EncodeWavChunks({{"junk", Ramp(3)},
                                      {"fmt ", FmtBody(1, 2, 44100, 16)},
                                      {"odd!", Ramp(5)},
                                      {"data", data}});
  const auto sound = rt::ReadWav(file);
  ASSERT_TRUE(sound);
  // The offset is 70. The headers state the odd sizes 3 and 5, but the chunks take up 4 and 6
  // bytes; without skipping the pad, the next chunk name would be read one byte too early.
  ExpectSamplesAt(*sound, file, 12 + (8 + 4) + (8 + 16) + (8 + 6) + 8, data.size());
}

TEST(WavReader, TakesDataBeforeFmtAndCutsToWholeFrames) {
  // Seven bytes of 16-bit stereo are one frame (4 bytes) and a broken rest.
  const Bytes file = EncodeWavChunks({{"data", Ramp(7)}, {"fmt ", FmtBody(1, 2, 44100, 16)}});
  // The frame size is known only from fmt, so with data first the cut to whole frames has to wait
  // until both chunks have been seen. The samples start at 12 + 8 = 20.
  const auto sound = rt::ReadWav(file);
  ASSERT_TRUE(sound);
  ExpectSamplesAt(*sound, file, 20, 4);
}

TEST(WavReader, ReadsExtensibleWithPcmSubformat) {
  Bytes fmt = FmtBody(0xFFFE, 2, 48000, 16);
  const Bytes extension = {22, 0, 16, 0, 3, 0, 0, 0,  // cbSize, valid bits, channel mask
                           1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), extension.begin(), extension.end());
  // The file is a temporary, so only the format may be looked at afterwards, not the samples.
  const auto sound = rt::ReadWav(EncodeWavChunks({{"fmt ", fmt}, {"data", Ramp(8)}}));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->format, (rt::WavFormat{2, 48000, 16}));

  // The sub-format starts at 24: 16 bytes of plain fmt plus 8 of extension before it. Changing its
  // first byte turns an accepted file into a refused one.
  fmt[24] = 3;  // IEEE float sub-format
  EXPECT_FALSE(rt::ReadWav(EncodeWavChunks({{"fmt ", fmt}, {"data", Ramp(8)}})));
}

TEST(WavReader, DataRunningPastTheEndIsCutToWhatIsThere) {
  // Claims 1000 bytes, holds 10: 16-bit mono keeps 5 frames.
  const Bytes file = EncodeWavChunks({{"fmt ", FmtBody(1, 1, 44100, 16)},
                                      {"data", Ramp(10), 1000u}});
  const auto sound = rt::ReadWav(file);
  ASSERT_TRUE(sound);
  ExpectSamplesAt(*sound, file, 12 + 24 + 8, 10);

  // A data header with no bytes after it is a valid, empty sound.
  const auto empty = rt::ReadWav(EncodeWavChunks({{"fmt ", FmtBody(1, 1, 44100, 16)},
                                                  {"data", {}, 0xFFFFFFFFu}}));
  ASSERT_TRUE(empty);
  // The file was a temporary here too; asking whether the range is empty does not touch its bytes.
  EXPECT_TRUE(empty->samples.empty());
}

// The reader is narrower than the SDL path, which also plays float, 24-bit and three-channel
// files. Only a data chunk may claim more than the file holds: the same overrun in LIST or fmt is
// refused, and sizes near 4 GiB would show up an offset that wraps in 32 bits.
TEST(WavReader, RefusesWhatItCannotPlay) {
  const Bytes pcm = FmtBody(1, 2, 44100, 16);
  const Bytes good = EncodeWavChunks({{"fmt ", pcm}, {"data", Ramp(8)}});
  auto withFmt = [](Bytes fmt) { return EncodeWavChunks({{"fmt ", fmt}, {"data", Ramp(8)}}); };
  Bytes notWave = good;
  notWave[8] = 'A';
  Bytes notRiff = good;
  notRiff[0] = 'X';

  struct Case {
    const char* why;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"header cut short", Bytes(good.begin(), good.begin() + 11)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"no fmt chunk", EncodeWavChunks({{"data", Ramp(8)}})},
      {"no data chunk", EncodeWavChunks({{"fmt ", pcm}})},
      {"fmt cut in the middle", Bytes(good.begin(), good.begin() + 30)},
      {"fmt shorter than 16 bytes", withFmt(Bytes(pcm.begin(), pcm.begin() + 14))},
      {"format tag 3 (float)", withFmt(FmtBody(3, 2, 44100, 16))},
      {"format tag 2 (ADPCM)", withFmt(FmtBody(2, 2, 44100, 16))},
      {"extensible without its extension", withFmt(FmtBody(0xFFFE, 2, 44100, 16))},
      {"zero channels", withFmt(FmtBody(1, 0, 44100, 16))},
      {"three channels", withFmt(FmtBody(1, 3, 44100, 16))},
      {"24 bits", withFmt(FmtBody(1, 2, 44100, 24))},
      {"rate below 8000", withFmt(FmtBody(1, 2, 7999, 16))},
      {"rate above 192000", withFmt(FmtBody(1, 2, 192001, 16))},
      {"huge chunk before data",
       EncodeWavChunks({{"fmt ", pcm}, {"LIST", Ramp(4), 0xFFFFFFFFu}, {"data", Ramp(8)}})},
      {"huge fmt", EncodeWavChunks({{"fmt ", pcm, 0xFFFFFFF0u}, {"data", Ramp(8)}})},
  };
  // Shows that the unchanged file reads, so the refusals below come from the changes made to it.
  ASSERT_TRUE(rt::ReadWav(good));
  for (const auto& c : cases) EXPECT_FALSE(rt::ReadWav(c.bytes)) << c.why;
}

TEST(WavReader, RefusesFilesLargerThanTheFileLimit) {
  Bytes big = EncodeWavChunks({{"fmt ", FmtBody(1, 2, 44100, 16)}, {"data", Ramp(8)}});
  ASSERT_TRUE(rt::ReadWav(big));
  // One byte over the limit. The same file was read before it grew, so its size is the only reason
  // left to refuse it.
  big.resize(rt::kMaxFileBytes + 1);  // trailing zeros: a readable file, but too large
  EXPECT_FALSE(rt::ReadWav(big));
}

}  // namespace
