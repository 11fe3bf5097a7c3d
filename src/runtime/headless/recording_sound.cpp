/*
 * Logs sound calls with their tick instead of playing them; Play and PlayLasting differ in the
 * rule that judges the bytes, and Record hands that verdict back as their answer.
 */
#include "runtime/headless/headless_backend.h"
#include "runtime/sound/wav_check.h"

namespace rt {

bool RecordingSound::Record(std::size_t bytes, bool loop, bool lasting, bool played) {
  std::lock_guard lock(mutex_);
  plays_.push_back({bytes, loop, clock_.Now(), lasting, played});
  return played;
}

bool RecordingSound::Play(std::span<const std::uint8_t> wav, bool loop) {
  return Record(wav.size(), loop, false, PlaysAsSound(wav));
}

bool RecordingSound::PlayLasting(std::span<const std::uint8_t> wav, bool loop) {
  return Record(wav.size(), loop, true, PlaysAsLastingSound(wav));
}

void RecordingSound::StopAll() {
  std::lock_guard lock(mutex_);
  stops_.push_back(clock_.Now());
}

// Returns a copy made under the lock, so other threads may go on recording while it is read.
std::vector<RecordingSound::PlayRecord> RecordingSound::plays() const {
  std::lock_guard lock(mutex_);
  return plays_;
}

std::vector<std::uint32_t> RecordingSound::stopAllTicks() const {
  std::lock_guard lock(mutex_);
  return stops_;
}

}  // namespace rt
