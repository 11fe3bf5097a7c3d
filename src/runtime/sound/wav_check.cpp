#include "runtime/sound/wav_check.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "runtime/base/limits.h"
#include "runtime/sound/wav_source.h"

namespace rt {
namespace {

// What SDL_LoadWAV_RW makes of the bytes: the format and the decoded samples.
struct SdlWav {
  SDL_AudioSpec spec{};
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> samples{nullptr, &SDL_FreeWAV};
  Uint32 length = 0;
};

std::optional<SdlWav> LoadWithSdl(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return std::nullopt;
  SDL_RWops* source = OpenWavSource(bytes);
  if (source == nullptr) return std::nullopt;
  SdlWav wav;
  Uint8* samples = nullptr;
  if (SDL_LoadWAV_RW(source, 1, &wav.spec, &samples, &wav.length) == nullptr) return std::nullopt;
  wav.samples.reset(samples);
  return wav;
}

}  // namespace

std::optional<WavInfo> ReadWavInfo(std::span<const std::uint8_t> bytes) {
  const auto loaded = LoadWithSdl(bytes);
  if (!loaded) return std::nullopt;
  const SDL_AudioSpec spec = loaded->spec;
  const Uint32 length = loaded->length;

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
  info.frames = static_cast<std::size_t>(frames);
  info.sampleBytes = static_cast<std::size_t>(frames * frameBytes);
  // Whole device frames, as SDL's resampler makes them. frames < 2^32 and the device rate
  // < 2^16: no overflow.
  const std::uint64_t deviceFrames = frames * kDeviceRate / static_cast<std::uint64_t>(spec.freq);
  info.deviceBytes = static_cast<std::size_t>(deviceFrames * kDeviceFrameBytes);
  return info;
}

bool PlaysAsSound(std::span<const std::uint8_t> bytes) {
  const auto info = ReadWavInfo(bytes);
  return info && info->frames >= kMinSoundFrames &&
         info->deviceBytes >= kMinSoundFrames * kDeviceFrameBytes &&
         info->deviceBytes <= kMaxConvertedSoundBytes;
}

std::optional<std::span<const std::uint8_t>> DeviceFormatSamples(
    std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxFileBytes) return std::nullopt;
  const auto data = FindDataChunk(bytes);
  if (!data) return std::nullopt;
  const auto prefix = bytes.first(std::min(bytes.size(), kLastingJudgeBytes));
  const auto loaded = LoadWithSdl(prefix);
  if (!loaded) return std::nullopt;
  const SDL_AudioSpec& spec = loaded->spec;
  const Uint32 length = loaded->length;
  // What SDL made of the prefix must be the data chunk's own first bytes, as many as the
  // prefix holds in whole frames: then nothing was decoded or converted on the way.
  const std::size_t inPrefix = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, prefix.data() + prefix.size() - data->data()));
  const std::size_t expected = std::min(data->size(), inPrefix) / kDeviceFrameBytes * kDeviceFrameBytes;
  const bool same = spec.format == AUDIO_S16LSB && spec.channels == kDeviceChannels &&
                    spec.freq == kDeviceRate && length == expected &&
                    (length == 0 || std::memcmp(loaded->samples.get(), data->data(), length) == 0);
  if (!same) return std::nullopt;
  return data->first(data->size() / kDeviceFrameBytes * kDeviceFrameBytes);
}

bool PlaysAsLastingSound(std::span<const std::uint8_t> bytes) {
  if (const auto samples = DeviceFormatSamples(bytes)) {
    return samples->size() >= kMinSoundFrames * kDeviceFrameBytes;
  }
  return PlaysAsSound(bytes);
}

}  // namespace rt
