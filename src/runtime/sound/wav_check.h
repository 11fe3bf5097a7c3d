// Which WAV bytes play: the one rule the real sound output and the headless recording share.
//
// A WAV is what SDL's own WAV reader accepts (SDL_LoadWAV_RW over a WavSource): "RIFF" and
// "WAVE" (or "WAVE" alone), a "fmt " chunk before the "data" chunk; PCM of 8 to 32 bits,
// float, A-law, mu-law and the two ADPCM codings, up to 8 channels; any other chunk skipped; a
// "data" chunk cut short by the end of the bytes keeps the whole frames that are there. To
// play it must hold at least a few frames in a format SDL can convert to the device format
// (44,100 Hz, 16-bit, stereo). Nothing larger than kMaxFileBytes is read. A failing
// allocation inside the reader reads as "does not play".
//
// PlaysAsSound and PlaysAsLastingSound are the silent answers the sound outputs use; the Judge
// functions give the same verdict with the reason a sound does not play (runtime/base/
// refusal.h): kEmptyInput, kFileTooLarge, kOutOfMemory (no SDL reader could be made),
// kWavRefusedBySdl (SDL's reader says only that it failed, so an allocation it could not make
// reads the same), kWavNoConversion, kWavTooShort, kWavTooLong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"

namespace rt {

// The device format every sound is converted to.
inline constexpr int kDeviceRate = 44100;
inline constexpr int kDeviceChannels = 2;
inline constexpr int kDeviceFrameBytes = 4;  // 16-bit stereo

// Most bytes one sound may take once converted to the device format: over six minutes of
// sound (a 25 MB track is 25 MB; 16 MB of 8 kHz mono 8-bit would grow 22-fold and is refused).
// SDL's conversion needs a few times that while it works.
inline constexpr std::size_t kMaxConvertedSoundBytes = std::size_t{64} << 20;

// A lasting sound already in the device format is judged on its first this many bytes only:
// SDL wants "fmt " before "data" and keeps a "data" chunk cut short, so wherever the samples
// begin within them the verdict is the whole file's, without reading (and copying) megabytes
// of samples.
inline constexpr std::size_t kLastingJudgeBytes = std::size_t{1} << 20;

struct WavInfo {
  int rate = 0;                  // frames per second
  int channels = 0;
  std::uint16_t sdlFormat = 0;   // SDL's audio format of the decoded samples
  std::size_t frames = 0;        // whole frames decoded
  std::size_t sampleBytes = 0;   // decoded samples, whole frames
  std::size_t deviceBytes = 0;   // the same samples in the device format, whole frames
};

// What SDL's reader makes of the bytes, or why not: it refuses them, they are empty or larger
// than kMaxFileBytes, or SDL cannot convert their format to the device's. Reads only `bytes`.
[[nodiscard]] Decoded<WavInfo> ReadWavInfo(std::span<const std::uint8_t> bytes);

// Fewest frames a sound must have, both as read and once converted. SDL's conversion of a
// handful of frames may give several fewer, or none (mixing odd channel counts down,
// resampling); 32 frames last well under a millisecond, too short to be heard anyway.
inline constexpr std::size_t kMinSoundFrames = 32;

// What SoundOutput::Play plays: a WAV of at least kMinSoundFrames, at most
// kMaxConvertedSoundBytes once converted; its info, or why it plays nothing.
[[nodiscard]] Decoded<WavInfo> JudgeSound(std::span<const std::uint8_t> bytes);
// Whether SoundOutput::Play plays these bytes: JudgeSound without the reason.
[[nodiscard]] bool PlaysAsSound(std::span<const std::uint8_t> bytes);

// The samples of a WAV already in the device format (16-bit little-endian stereo PCM at
// 44,100 Hz), where they lie in `bytes`, a whole number of frames: the "data" chunk, when SDL
// reads the first kLastingJudgeBytes as exactly those bytes in that format. For any other WAV
// (another format or coding) kWavNotDeviceFormat; for bytes that are none, SDL's refusal.
[[nodiscard]] Decoded<std::span<const std::uint8_t>> DeviceFormatSamples(
    std::span<const std::uint8_t> bytes);

// What SoundOutput::PlayLasting plays: samples in the device format of at least
// kMinSoundFrames, played from where they lie; any other bytes as JudgeSound says (they are
// converted into a copy). The bytes of device-format sound it plays, or why it plays nothing.
[[nodiscard]] Decoded<std::size_t> JudgeLastingSound(std::span<const std::uint8_t> bytes);
// Whether SoundOutput::PlayLasting plays these bytes: JudgeLastingSound without the reason.
[[nodiscard]] bool PlaysAsLastingSound(std::span<const std::uint8_t> bytes);

}  // namespace rt
