// SilentOutput: the sound output when no audio device can be opened. Every sound is skipped.
#pragma once

#include "runtime/platform/sound_output.h"

namespace rt {

class SilentOutput final : public SoundOutput {
 public:
  // Plays nothing: always false.
  bool Play(std::span<const std::uint8_t>, bool) override { return false; }
  void StopAll() override {}
};

}  // namespace rt
