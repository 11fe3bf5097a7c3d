// Any bytes through the WAV path the program plays them by: the shared rule (SDL's own reader)
// and the real mixer on SDL's dummy audio driver, both as a sound and as a lasting sound (in
// place when in the device format). It must answer without reading outside the input, and the
// mixer must start a sound exactly when the rule says it plays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "runtime/sound/mixer_output.h"
#include "runtime/sound/wav_check.h"

namespace {

rt::MixerOutput* DummyMixer() {
  static const std::unique_ptr<rt::MixerOutput> output = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return rt::MixerOutput::Open();
  }();
  return output.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const bool sound = rt::PlaysAsSound(bytes);
  const bool lasting = rt::PlaysAsLastingSound(bytes);
  rt::MixerOutput* mixer = DummyMixer();
  if (mixer == nullptr) std::abort();  // the dummy driver always opens
  if (mixer->Play(bytes, false) != sound) std::abort();
  // Samples found in place must lie inside the input, in whole frames.
  if (const auto samples = rt::DeviceFormatSamples(bytes)) {
    const bool inside = samples->data() >= data && samples->data() + samples->size() <= data + size;
    if (!inside || samples->size() % rt::kDeviceFrameBytes != 0) std::abort();
  }
  // A lasting sound may play from the input itself: StopAll before the input goes away.
  if (mixer->PlayLasting(bytes, true) != lasting) std::abort();
  mixer->StopAll();
  return 0;
}
