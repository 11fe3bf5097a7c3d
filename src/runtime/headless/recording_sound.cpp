#include "runtime/headless/headless_backend.h"

namespace rt {

bool RecordingSound::Play(std::span<const std::uint8_t> wav, bool loop) {
  std::lock_guard lock(mutex_);
  plays_.push_back({wav.size(), loop, clock_.Now()});
  return !wav.empty();
}

void RecordingSound::StopAll() {
  std::lock_guard lock(mutex_);
  stops_.push_back(clock_.Now());
}

std::vector<RecordingSound::PlayRecord> RecordingSound::plays() const {
  std::lock_guard lock(mutex_);
  return plays_;
}

std::vector<std::uint32_t> RecordingSound::stopAllTicks() const {
  std::lock_guard lock(mutex_);
  return stops_;
}

}  // namespace rt
