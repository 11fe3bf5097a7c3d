// A child for the sound output's memory test: makes a 24 MB WAV (16-bit stereo 44.1 kHz, every
// page touched), opens the mixer on SDL's dummy driver and loops the WAV, through PlayLasting
// when SOUND_PROBE_LASTING=1 and through Play otherwise, for half a second. Then it writes
// "<peak kB before playing> <peak kB after> <1 if it played in place, else 0>" to the
// file SOUND_PROBE_OUT. Exit status 0 when the sound started, 1 otherwise.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sound/mixer_output.h"
#include "support/wav_fixtures.h"

namespace {

long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main() {
  const char* out = std::getenv("SOUND_PROBE_OUT");
  const char* lastingVar = std::getenv("SOUND_PROBE_LASTING");
  if (out == nullptr) return 1;
  const bool lasting = lastingVar != nullptr && std::string(lastingVar) == "1";
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  // Written in place, with no second buffer, so that the peak before playing is this one.
  std::vector<std::uint8_t> wav = fixtures::EncodeWav(2, 44100, 16, {});
  const std::size_t header = wav.size();
  const std::size_t dataBytes = std::size_t{24} << 20;
  wav.reserve(header + dataBytes);
  for (std::size_t i = 0; i < dataBytes / 2; ++i) fixtures::PutLe(wav, (i % 2000) + 1, 2);
  auto putAt = [&](std::size_t at, std::size_t value) {
    for (int b = 0; b < 4; ++b) wav[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
  };
  putAt(4, wav.size() - 8);
  putAt(header - 4, dataBytes);

  auto mixer = rt::MixerOutput::Open();
  if (!mixer) return 1;
  const long before = PeakKb();
  const bool started = lasting ? mixer->PlayLasting(wav, true) : mixer->Play(wav, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const bool streaming = mixer->InPlacePlaybacks() == 1;
  const long after = PeakKb();
  mixer.reset();
  std::ofstream(out) << before << ' ' << after << ' ' << (streaming ? 1 : 0) << '\n';
  return started ? 0 : 1;
}
