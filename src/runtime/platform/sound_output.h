// SoundOutput: where the platform's sounds go.
//
// Every Play is an independent playback of a WAV file held in memory, from its first sample,
// mixed with whatever else is playing: starting a sound never stops or cuts off another. The
// bytes are read (and copied or converted) before Play returns, so the caller may free them.
// Bytes that are not a WAV the output can play are skipped silently; with no audio device
// everything plays silently. Implementations: the SDL2_mixer output of the real game and the
// recording output of the headless backend.
#pragma once

#include <cstdint>
#include <span>

namespace rt {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;

  // Starts a playback; loop repeats it from the start without end until StopAll. Returns
  // whether a playback was started (false for unplayable bytes; also false when silent).
  // Callable from any thread.
  virtual bool Play(std::span<const std::uint8_t> wav, bool loop) = 0;
  // Stops every playback at once (the main window's destruction).
  virtual void StopAll() = 0;
};

}  // namespace rt
