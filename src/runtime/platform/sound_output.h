// SoundOutput: where the platform's sounds go.
//
// Every Play is an independent playback of a WAV file held in memory, from its first sample,
// mixed with whatever else is playing: starting a sound never stops or cuts off another. The
// bytes are read (and copied or converted) before Play returns, so the caller may free them;
// PlayLasting is for bytes that outlive the output, which it may play from where they lie.
// Which bytes play is decided by one rule (runtime/sound/wav_check.h); the rest are skipped
// silently; with no audio device everything plays silently. Implementations: the SDL2_mixer output of the real game and the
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
  // As Play, for bytes that stay valid and unchanged as long as this output exists (the
  // embedded music): they may be played from where they lie instead of copied.
  virtual bool PlayLasting(std::span<const std::uint8_t> wav, bool loop) { return Play(wav, loop); }
  // Stops every playback at once (the main window's destruction).
  virtual void StopAll() = 0;
};

}  // namespace rt
