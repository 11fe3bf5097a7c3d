// Which WAV bytes play: the one rule the real sound output and the headless recording share.
//
// A WAV is what SDL's own WAV reader accepts (SDL_LoadWAV_RW over a WavSource): "RIFF" and
// "WAVE" (or "WAVE" alone), a "fmt " chunk before the "data" chunk; PCM of 8 to 32 bits,
// float, A-law, mu-law and the two ADPCM codings, up to 8 channels; any other chunk skipped; a
// "data" chunk cut short by the end of the bytes keeps the whole frames that are there. To
// play it must hold at least a few frames in a format SDL can convert to the device format
// (44,100 Hz, 16-bit, stereo). Nothing larger than kMaxFileBytes is read. A failing
// allocation inside the reader reads as "does not play".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace rt {

// The device format every sound is converted to.
inline constexpr int kDeviceRate = 44100;
inline constexpr int kDeviceChannels = 2;
inline constexpr int kDeviceFrameBytes = 4;  // 16-bit stereo

// Most bytes one sound may take once converted to the device format (a 25 MB track is 25 MB;
// a 64 MB file of 8 kHz mono 8-bit would grow 22-fold and is refused).
inline constexpr std::size_t kMaxConvertedSoundBytes = std::size_t{256} << 20;

// A lasting sound is judged on its first this many bytes only: SDL wants "fmt " before
// "data" and keeps a "data" chunk cut short, so wherever the samples begin within them the
// verdict is the whole file's, without reading (and copying) megabytes of samples.
inline constexpr std::size_t kLastingJudgeBytes = std::size_t{1} << 20;

struct WavInfo {
  int rate = 0;                  // frames per second
  int channels = 0;
  std::uint16_t sdlFormat = 0;   // SDL's audio format of the decoded samples
  std::size_t sampleBytes = 0;   // decoded samples, whole frames
  std::size_t deviceBytes = 0;   // the same samples in the device format, whole frames
};

// What SDL's reader makes of the bytes, or nothing when it refuses them, they are larger than
// kMaxFileBytes, or SDL cannot convert their format to the device's. Reads only `bytes`.
std::optional<WavInfo> ReadWavInfo(std::span<const std::uint8_t> bytes);

// Fewest device frames a converted sound must have. SDL's conversion may give a frame or two
// less than the exact count (mixing odd channel counts down, resampling); a sound of under
// 0.07 ms is inaudible anyway.
inline constexpr std::size_t kMinDeviceFrames = 3;

// Whether SoundOutput::Play plays these bytes: a WAV of at least kMinDeviceFrames and at most
// kMaxConvertedSoundBytes once converted.
bool PlaysAsSound(std::span<const std::uint8_t> bytes);

// Whether SoundOutput::PlayLasting plays these bytes: a WAV of at least one frame by its first
// kLastingJudgeBytes, at most kMaxFileBytes in all. No conversion limit: it is streamed.
bool PlaysAsLastingSound(std::span<const std::uint8_t> bytes);

}  // namespace rt
