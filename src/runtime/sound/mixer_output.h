// MixerOutput: the real sound output, on SDL2_mixer.
//
// The device runs at 44,100 Hz, 16-bit, stereo, with a buffer of 1,024 frames (about 23 ms),
// so that a sound starts within a buffer or two of Play. Play reads the WAV with the mixer's
// own reader (Mix_LoadWAV_RW over a WavSource on the bytes), which converts it to the device
// format into a chunk of its own, and starts it on a channel of its own; when every channel is busy
// the channel count doubles, so no sound is ever cut off by another. A finished playback's
// chunk is freed at the next Play or StopAll (the mixer reports the end on its audio thread,
// where nothing may be freed).
//
// PlayLasting plays a WAV already in the device format from where it lies: the chunk points
// into the caller's bytes (Mix_QuickLoad_RAW on the samples DeviceFormatSamples finds), so a
// 25 MB track costs no copy; it too gets a channel of its own. A WAV in any other format plays
// as Play plays it, converted into a copy.
//
// Which bytes play is the rule of wav_check.h, applied before the mixer sees them; a failure
// of the mixer after that (an allocation, say) plays nothing and returns false.
//
// SDL2_mixer has one device per process: at most one MixerOutput may exist at a time.
// OpenSoundOutput is what the backend uses: the mixer when a device opens, else silence.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "runtime/platform/sound_output.h"

struct Mix_Chunk;

namespace rt {

class MixerOutput final : public SoundOutput {
 public:
  // Starts SDL's audio subsystem and opens the mixer; nothing when there is no device (or a
  // MixerOutput already exists).
  static std::unique_ptr<MixerOutput> Open();
  ~MixerOutput() override;
  MixerOutput(const MixerOutput&) = delete;
  MixerOutput& operator=(const MixerOutput&) = delete;

  // Starts the WAV from its first sample on a free channel (growing the channel count when
  // none is free); loop repeats it until StopAll. False for bytes PlaysAsSound refuses or when
  // the mixer fails. Any thread.
  bool Play(std::span<const std::uint8_t> wav, bool loop) override;
  // Plays the WAV from where it lies when it is in the device format (see above); false for
  // bytes PlaysAsLastingSound refuses. Any thread.
  bool PlayLasting(std::span<const std::uint8_t> wav, bool loop) override;
  // Halts every channel and frees what they played. Any thread.
  void StopAll() override;

  // Channels the mixer has now (starts at 8; grows, never shrinks).
  int ChannelCount() const;
  // Playbacks under way that play lasting bytes from where they lie.
  int InPlacePlaybacks() const;

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  MixerOutput() = default;
  // Called on the audio thread when a channel ends: only records it.
  static void OnChannelFinished(int channel);
  bool Start(ChunkPtr chunk, bool loop);  // on a free channel
  void ReclaimFinished();  // needs mutex_
  int FreeChannel();       // needs mutex_; -1 when the mixer cannot grow

  mutable std::mutex mutex_;  // chunks_, channel count; held while calling the mixer
  std::vector<ChunkPtr> chunks_;  // by channel; empty = free

  // Taken by the audio thread; never held while calling the mixer, so it cannot deadlock
  // against the mixer's own lock.
  std::mutex finishedMutex_;
  std::vector<int> finished_;  // capacity kept at the channel count: no allocation on audio
};

// A MixerOutput when a device opens, else a SilentOutput.
std::unique_ptr<SoundOutput> OpenSoundOutput();

}  // namespace rt
