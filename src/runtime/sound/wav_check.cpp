#include "runtime/sound/wav_check.h"

#include <SDL.h>

#include <algorithm>
#include <climits>

#include "runtime/image/limits.h"
#include "runtime/sound/wav_source.h"

namespace rt {

std::optional<WavInfo> ReadWavInfo(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes || bytes.size() > INT_MAX) return std::nullopt;
  SDL_RWops* source = OpenWavSource(bytes);
  if (source == nullptr) return std::nullopt;
  SDL_AudioSpec spec{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(source, 1, &spec, &samples, &length) == nullptr) return std::nullopt;
  SDL_FreeWAV(samples);

  SDL_AudioCVT cvt;
  if (spec.channels == 0 || spec.freq <= 0 ||
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                        kDeviceChannels, kDeviceRate) < 0) {
    return std::nullopt;
  }
  WavInfo info;
  info.rate = spec.freq;
  info.channels = spec.channels;
  info.sdlFormat = spec.format;
  const std::uint64_t frameBytes =
      std::uint64_t{SDL_AUDIO_BITSIZE(spec.format) / 8u} * spec.channels;
  const std::uint64_t frames = length / frameBytes;
  info.sampleBytes = static_cast<std::size_t>(frames * frameBytes);
  // Whole device frames, as SDL's resampler makes them. frames < 2^32 and the device rate
  // < 2^16: no overflow.
  const std::uint64_t deviceFrames = frames * kDeviceRate / static_cast<std::uint64_t>(spec.freq);
  info.deviceBytes = static_cast<std::size_t>(deviceFrames * kDeviceFrameBytes);
  return info;
}

bool PlaysAsSound(std::span<const std::uint8_t> bytes) {
  const auto info = ReadWavInfo(bytes);
  return info && info->deviceBytes >= kMinDeviceFrames * kDeviceFrameBytes &&
         info->deviceBytes <= kMaxConvertedSoundBytes;
}

bool PlaysAsLastingSound(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxFileBytes) return false;
  const auto info = ReadWavInfo(bytes.first(std::min(bytes.size(), kLastingJudgeBytes)));
  return info && info->sampleBytes > 0;
}

}  // namespace rt
