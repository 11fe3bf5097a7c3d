// MixerOutput: the real sound output, on SDL2_mixer.
//
// The device runs at 44,100 Hz, 16-bit, stereo, with a buffer of 1,024 frames (about 23 ms),
// so that a sound starts within a buffer or two of Play. Every Play converts the WAV's PCM to
// the device format into a buffer of its own and starts it on a channel of its own; when every
// channel is busy the channel count doubles, so no sound is ever cut off by another. A
// finished playback's buffer is reclaimed at the next Play or StopAll (the mixer reports the
// end on its audio thread, where nothing may be freed).
//
// SDL2_mixer has one device per process: at most one MixerOutput may exist at a time.
// OpenSoundOutput is what the backend uses: the mixer when a device opens, else silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "runtime/platform/sound_output.h"

namespace rt {

// Most bytes one playback's converted samples may take (a 25 MB track plays unconverted; a
// 64 MB file of 8 kHz mono 8-bit would grow 22-fold and is refused).
inline constexpr std::size_t kMaxConvertedSoundBytes = std::size_t{256} << 20;

class MixerOutput final : public SoundOutput {
 public:
  // Starts SDL's audio subsystem and opens the mixer; nothing when there is no device (or a
  // MixerOutput already exists).
  static std::unique_ptr<MixerOutput> Open();
  ~MixerOutput() override;
  MixerOutput(const MixerOutput&) = delete;
  MixerOutput& operator=(const MixerOutput&) = delete;

  // Starts the WAV from its first sample on a free channel (growing the channel count when
  // none is free); loop repeats it until StopAll. False for bytes ReadWav refuses, a WAV with
  // no samples, or a conversion the device cannot do. Any thread.
  bool Play(std::span<const std::uint8_t> wav, bool loop) override;
  // Halts every channel and frees every playback's buffer. Any thread.
  void StopAll() override;

  // Channels the mixer has now (starts at 8; grows, never shrinks).
  int ChannelCount() const;

 private:
  struct Playback;
  MixerOutput() = default;
  // Called on the audio thread when a channel ends: only records it.
  static void OnChannelFinished(int channel);
  void ReclaimFinished();  // needs mutex_
  int FreeChannel();       // needs mutex_; -1 when the mixer cannot grow

  mutable std::mutex mutex_;  // playbacks_, channel count; held while calling the mixer
  std::vector<std::unique_ptr<Playback>> playbacks_;  // by channel; empty = free
  int deviceRate_ = 0;
  std::uint16_t deviceFormat_ = 0;
  int deviceChannels_ = 0;

  // Taken by the audio thread; never held while calling the mixer, so it cannot deadlock
  // against the mixer's own lock.
  std::mutex finishedMutex_;
  std::vector<int> finished_;  // capacity kept at the channel count: no allocation on audio
};

// A MixerOutput when a device opens, else a SilentOutput.
std::unique_ptr<SoundOutput> OpenSoundOutput();

}  // namespace rt
