// Real playback through SDL's "disk" audio driver, which writes the mixed device output to a
// file: what the file holds is exactly what a speaker would have been given.
#include "runtime/sound/mixer_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/wav_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBufferFrames = 1024;  // the output's device buffer
constexpr std::size_t kFrameBytes = 4;       // 16-bit stereo

struct Frame {
  std::int16_t left = 0, right = 0;
  bool operator==(const Frame&) const = default;
};

// 16-bit stereo 44.1 kHz, every frame the same value on both channels: the output then holds
// that value (or a sum of them) wherever the sound played.
Bytes ConstantWav(std::int16_t value, std::size_t frames) {
  std::vector<std::int16_t> samples(frames * 2, value);
  return fixtures::EncodeWav(2, 44100, 16, fixtures::S16Bytes(samples));
}

// Left k + 1, right -(k + 1): every frame tells where in the sound it comes from.
std::vector<Frame> RampFrames(std::size_t frames) {
  std::vector<Frame> out;
  for (std::size_t k = 0; k < frames; ++k) {
    const auto v = static_cast<std::int16_t>(k + 1);
    out.push_back({v, static_cast<std::int16_t>(-v)});
  }
  return out;
}
Bytes WavOf(const std::vector<Frame>& frames) {
  std::vector<std::int16_t> samples;
  for (const Frame& f : frames) samples.insert(samples.end(), {f.left, f.right});
  return fixtures::EncodeWav(2, 44100, 16, fixtures::S16Bytes(samples));
}

class MixerOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("birdshoot-disk-audio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    // ms per 1,024-frame buffer (23 ms of sound): faster than real time, yet slow enough that
    // a busy machine stays within a buffer of where the test believes the device is.
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    output_ = rt::MixerOutput::Open();
    ASSERT_TRUE(output_) << "the disk audio driver did not open";
    WaitForFrames(2 * kBufferFrames);  // the device is running
  }
  void TearDown() override {
    output_.reset();
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  std::size_t FramesWritten() const {
    std::error_code ec;
    const auto size = fs::file_size(path_, ec);
    return ec ? 0 : static_cast<std::size_t>(size) / kFrameBytes;
  }
  void WaitForFrames(std::size_t frames) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FramesWritten() < frames && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(FramesWritten(), frames) << "the device stopped writing";
  }
  // Closes the device (flushing the file) and returns every frame it was given.
  std::vector<Frame> CloseAndRead() {
    output_.reset();
    std::ifstream in(path_, std::ios::binary);
    std::vector<Frame> frames;
    std::int16_t pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof pair)) frames.push_back({pair[0], pair[1]});
    return frames;
  }
  static std::size_t FirstSounding(const std::vector<Frame>& frames, std::size_t from = 0) {
    for (std::size_t i = from; i < frames.size(); ++i)
      if (frames[i] != Frame{}) return i;
    return frames.size();
  }
  static std::size_t CountOf(const std::vector<Frame>& frames, std::int16_t value) {
    return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), Frame{value, value}));
  }

  fs::path path_;
  std::unique_ptr<rt::MixerOutput> output_;
};

// Each of these runs twice: through Play (a converted copy on a channel) and through
// PlayLasting (played from the caller's bytes, which stay alive until the device closes).
class MixerPlayTest : public MixerOutputTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool Start(const Bytes& wav, bool loop) {
    return GetParam() ? output_->PlayLasting(wav, loop) : output_->Play(wav, loop);
  }
};
INSTANTIATE_TEST_SUITE_P(Both, MixerPlayTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "InPlace" : "Copied"; });

TEST_P(MixerPlayTest, ASoundStartsWithinACoupleOfBuffersAndPlaysExactly) {
  const auto ramp = RampFrames(3000);
  const Bytes wav = WavOf(ramp);
  const std::size_t before = FramesWritten();
  ASSERT_TRUE(Start(wav, false));
  WaitForFrames(before + ramp.size() + 4 * kBufferFrames);
  const auto out = CloseAndRead();

  const std::size_t start = FirstSounding(out);
  ASSERT_LT(start, out.size()) << "nothing was heard";
  EXPECT_GE(start, before - kBufferFrames) << "sound before Play";
  EXPECT_LE(start, before + 3 * kBufferFrames) << "started " << start - before << " frames late";
  ASSERT_GE(out.size(), start + ramp.size() + 1);
  EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin() + static_cast<long>(start)));
  EXPECT_EQ(FirstSounding(out, start + ramp.size()), out.size()) << "sound after its end";
}

TEST_P(MixerPlayTest, OverlappingPlaysSumAndNeitherIsCutOff) {
  const Bytes first = ConstantWav(1000, 16384), second = ConstantWav(300, 2048);
  const std::size_t before = FramesWritten();
  ASSERT_TRUE(Start(first, false));
  WaitForFrames(before + 3 * kBufferFrames);
  ASSERT_TRUE(Start(second, false));  // lands well inside the first
  WaitForFrames(before + 16384 + 6 * kBufferFrames);
  const auto out = CloseAndRead();

  EXPECT_EQ(CountOf(out, 1300), 2048u);
  EXPECT_EQ(CountOf(out, 1000), 16384u - 2048u);
  EXPECT_EQ(CountOf(out, 300), 0u);
}

TEST_P(MixerPlayTest, ALoopRepeatsUntilStopAllEndsEverything) {
  const auto ramp = RampFrames(1500);
  const Bytes wav = WavOf(ramp);
  const std::size_t before = FramesWritten();
  ASSERT_TRUE(Start(wav, true));
  EXPECT_EQ(output_->InPlacePlaybacks(), GetParam() ? 1 : 0);
  // Past four whole repetitions even if the loop started late, then a long one-shot on top.
  WaitForFrames(before + 5 * ramp.size() + 4 * kBufferFrames);
  ASSERT_TRUE(output_->Play(ConstantWav(2000, 1 << 20), false));
  WaitForFrames(FramesWritten() + 4 * kBufferFrames);
  output_->StopAll();
  EXPECT_EQ(output_->InPlacePlaybacks(), 0);
  const std::size_t stopped = FramesWritten();
  WaitForFrames(stopped + 4 * kBufferFrames);
  const auto out = CloseAndRead();

  const std::size_t start = FirstSounding(out);
  ASSERT_LT(start + 4 * ramp.size(), out.size());
  for (std::size_t k = 0; k < 4 * ramp.size(); ++k) {
    ASSERT_EQ(out[start + k], ramp[k % ramp.size()]) << "at frame " << k << " of the loop";
  }
  const bool oneShotHeard = std::any_of(out.begin(), out.end(), [](const Frame& f) {
    return f.left > 2000 && f.right > 0;  // the ramp's right channel is negative alone
  });
  EXPECT_TRUE(oneShotHeard);
  // From a buffer after StopAll on, silence.
  EXPECT_EQ(FirstSounding(out, stopped + 2 * kBufferFrames), out.size());
}

TEST_F(MixerOutputTest, BytesThatAreNoWavPlayNothing) {
  const Bytes garbage = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'J', 'U', 'N', 'K', 9, 9, 9};
  EXPECT_FALSE(output_->Play(garbage, false));
  EXPECT_FALSE(output_->Play({}, true));
  EXPECT_FALSE(output_->Play(fixtures::EncodeWav(2, 44100, 16, {}), false));  // no samples
  WaitForFrames(FramesWritten() + 4 * kBufferFrames);
  const auto out = CloseAndRead();
  EXPECT_EQ(FirstSounding(out), out.size());
}

TEST_F(MixerOutputTest, MoreSoundsThanChannelsAreAllHeardTogether) {
  const int initial = output_->ChannelCount();
  const int plays = initial * 2 + 5;
  const Bytes wav = ConstantWav(100, 16384);
  for (int i = 0; i < plays; ++i) ASSERT_TRUE(output_->Play(wav, false)) << "play " << i;
  EXPECT_GE(output_->ChannelCount(), plays);
  WaitForFrames(FramesWritten() + 16384 + 6 * kBufferFrames);
  const auto out = CloseAndRead();
  // All of them at once at some point, and every one heard to its end.
  EXPECT_GT(CountOf(out, static_cast<std::int16_t>(100 * plays)), 0u);
  long long sum = 0;
  for (const Frame& f : out) sum += f.left;
  EXPECT_EQ(sum, 100LL * 16384 * plays);
}

TEST_F(MixerOutputTest, ConvertsOtherFormatsToTheDevice) {
  // 8-bit mono at 22,050 Hz, value 192 = +64/128: heard as about +16384 on both channels,
  // for twice as many device frames.
  const Bytes wav = fixtures::EncodeWav(1, 22050, 8, Bytes(2000, 192));
  ASSERT_TRUE(output_->Play(wav, false));
  WaitForFrames(FramesWritten() + 4000 + 6 * kBufferFrames);
  const auto out = CloseAndRead();
  const auto loud = std::count_if(out.begin(), out.end(), [](const Frame& f) {
    return std::abs(f.left - 16384) < 200 && std::abs(f.right - 16384) < 200;
  });
  EXPECT_NEAR(static_cast<double>(loud), 4000.0, 40.0);
}

TEST_F(MixerOutputTest, FreedChannelsAreReusedAfterSoundsEnd) {
  const Bytes shortWav = ConstantWav(50, 256);
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(output_->Play(shortWav, false));
    WaitForFrames(FramesWritten() + 4 * kBufferFrames);  // all of them finished
  }
  EXPECT_EQ(output_->ChannelCount(), 8) << "finished channels were not reclaimed";
}

TEST_F(MixerOutputTest, PlaysFromManyThreadsAreAllHeardInFull) {
  // Mixing adds without clipping at these levels, so the output's sum is exact.
  const Bytes wav = ConstantWav(10, 4096);
  constexpr int kThreads = 4, kPlaysEach = 4;
  std::vector<std::thread> threads;
  std::atomic<int> started{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPlaysEach; ++i) started += output_->Play(wav, false) ? 1 : 0;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(started.load(), kThreads * kPlaysEach);
  WaitForFrames(FramesWritten() + 4096 + 8 * kBufferFrames);
  const auto out = CloseAndRead();
  long long left = 0, right = 0;
  for (const Frame& f : out) {
    left += f.left;
    right += f.right;
  }
  EXPECT_EQ(left, 10LL * 4096 * kThreads * kPlaysEach);
  EXPECT_EQ(right, left);
}

TEST(MixerOutputNoDevice, PlaysSilentlyWhenNoDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(rt::MixerOutput::Open());
  const auto output = rt::OpenSoundOutput();
  ASSERT_TRUE(output);
  EXPECT_FALSE(output->Play(ConstantWav(1000, 100), false));
  EXPECT_FALSE(output->Play(ConstantWav(1000, 100), true));
  output->StopAll();
}

}  // namespace
