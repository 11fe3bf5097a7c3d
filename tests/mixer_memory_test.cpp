// The music plays from where it lies: a child that loops a 24 MB WAV through PlayLasting
// peaks no higher than before it played, while the same through Play (a copy) shows the copy,
// so the measurement can see one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"

namespace {

struct Peaks {
  long beforeKb = 0, afterKb = 0;
  int inPlace = -1;
};

Peaks RunProbe(bool lasting) {
  namespace fs = std::filesystem;
  const fs::path out = fs::temp_directory_path() / ("birdshoot-sound-probe-" +
                                                    std::to_string(::getpid()) + ".txt");
  auto child = testing_support::ChildProcess::Start(
      SOUND_MEMORY_PROBE, {{"SOUND_PROBE_OUT", out.string()},
                           {"SOUND_PROBE_LASTING", lasting ? "1" : "0"}});
  Peaks p;
  if (!child) {
    ADD_FAILURE() << "the probe did not start";
    return p;
  }
  const auto status = child->WaitExit(std::chrono::seconds(20));
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << (status ? testing_support::DescribeWaitStatus(*status) : "still running");
  std::ifstream(out) >> p.beforeKb >> p.afterKb >> p.inPlace;
  std::error_code ignored;
  fs::remove(out, ignored);
  return p;
}

TEST(MixerMemory, ALastingSoundPlaysInPlaceWithoutACopy) {
  constexpr long kWavKb = 24 << 10;
  const Peaks inPlace = RunProbe(true);
  ASSERT_GT(inPlace.beforeKb, kWavKb);
  EXPECT_EQ(inPlace.inPlace, 1);
  // About 1 MB in a release build (the first MiB judged), more under the sanitizers' shadow.
  EXPECT_LT(inPlace.afterKb - inPlace.beforeKb, kWavKb / 4) << "kB more at peak";

  const Peaks copied = RunProbe(false);
  ASSERT_GT(copied.beforeKb, kWavKb);
  EXPECT_EQ(copied.inPlace, 0);
  EXPECT_GT(copied.afterKb - copied.beforeKb, kWavKb * 9 / 10) << "the copy went unseen";
}

}  // namespace
