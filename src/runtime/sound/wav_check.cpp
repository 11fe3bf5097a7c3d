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

// Why bytes are not handed to SDL at all, or nothing when they are.
std::optional<Refusal> SizeRefusal(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Refusal::kEmptyInput;
  if (bytes.size() > kMaxFileBytes) return Refusal::kFileTooLarge;
  return std::nullopt;
}

Decoded<SdlWav> LoadWithSdl(std::span<const std::uint8_t> bytes) {
  if (const auto refused = SizeRefusal(bytes)) return *refused;
  SDL_RWops* source = OpenWavSource(bytes);
  if (source == nullptr) return Refusal::kOutOfMemory;
  SdlWav wav;
  Uint8* samples = nullptr;
  // SDL says only that it failed; an allocation it could not make reads the same.
  if (SDL_LoadWAV_RW(source, 1, &wav.spec, &samples, &wav.length) == nullptr) {
    return Refusal::kWavRefusedBySdl;
  }
  wav.samples.reset(samples);
  return wav;
}

}  // namespace

Decoded<WavInfo> ReadWavInfo(std::span<const std::uint8_t> bytes) {
  const Decoded<SdlWav> loaded = LoadWithSdl(bytes);
  if (!loaded) return loaded.refusal();
  const SDL_AudioSpec spec = loaded->spec;
  const Uint32 length = loaded->length;

  SDL_AudioCVT cvt;
  if (spec.channels == 0 || spec.freq <= 0 ||
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                        kDeviceChannels, kDeviceRate) < 0) {
    return Refusal::kWavNoConversion;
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

Decoded<WavInfo> JudgeSound(std::span<const std::uint8_t> bytes) {
  Decoded<WavInfo> info = ReadWavInfo(bytes);
  if (!info) return info;
  if (info->frames < kMinSoundFrames || info->deviceBytes < kMinSoundFrames * kDeviceFrameBytes) {
    return Refusal::kWavTooShort;
  }
  if (info->deviceBytes > kMaxConvertedSoundBytes) return Refusal::kWavTooLong;
  return info;
}

bool PlaysAsSound(std::span<const std::uint8_t> bytes) { return JudgeSound(bytes).has_value(); }

Decoded<std::span<const std::uint8_t>> DeviceFormatSamples(std::span<const std::uint8_t> bytes) {
  if (const auto refused = SizeRefusal(bytes)) return *refused;
  const auto data = FindDataChunk(bytes);
  if (!data) return Refusal::kWavRefusedBySdl;  // SDL reads no WAV without a data chunk
  const auto prefix = bytes.first(std::min(bytes.size(), kLastingJudgeBytes));
  const Decoded<SdlWav> loaded = LoadWithSdl(prefix);
  if (!loaded) return loaded.refusal();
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
  if (!same) return Refusal::kWavNotDeviceFormat;
  return data->first(data->size() / kDeviceFrameBytes * kDeviceFrameBytes);
}

Decoded<std::size_t> JudgeLastingSound(std::span<const std::uint8_t> bytes) {
  if (const auto samples = DeviceFormatSamples(bytes)) {
    if (samples->size() < kMinSoundFrames * kDeviceFrameBytes) return Refusal::kWavTooShort;
    return samples->size();
  }
  const Decoded<WavInfo> info = JudgeSound(bytes);
  if (!info) return info.refusal();
  return info->deviceBytes;
}

bool PlaysAsLastingSound(std::span<const std::uint8_t> bytes) {
  return JudgeLastingSound(bytes).has_value();
}

}  // namespace rt
