// Writes 16-bit stereo PCM at 44,100 Hz as a complete WAV file, in the one layout the game uses:
// RIFF, "WAVE", a 16-byte "fmt " chunk, a 26-byte "LIST" INFO chunk naming the software that
// made the file, then "data".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace media {

inline constexpr std::uint32_t kSampleRate = 44'100;
inline constexpr std::uint16_t kChannels = 2;
inline constexpr std::uint16_t kBitsPerSample = 16;
inline constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
inline constexpr std::uint32_t kBytesPerSecond = kSampleRate * kBlockAlign;

// Payload of the "LIST" chunk: "INFO", then one "ISFT" sub-chunk (tag, size, text).
inline constexpr std::size_t kListPayloadBytes = 26;
// The software name with its NUL, padded with NULs, fills the ISFT text to this length.
inline constexpr std::size_t kSoftwareTextBytes = kListPayloadBytes - 4 - 8;
// Everything before the first sample: RIFF + WAVE, fmt, LIST and the data chunk's header.
inline constexpr std::size_t kWavHeaderBytes = 12 + (8 + 16) + (8 + kListPayloadBytes) + 8;

// The name written into every file's ISFT sub-chunk.
inline constexpr std::string_view kSoftwareName = "birdshoot mix";
static_assert(kSoftwareName.size() < kSoftwareTextBytes, "the name and its NUL must fit");

// The complete file for `interleaved` samples (left, right, left, ...). The sample count must
// be even (whole frames); an odd count or a data size past 4 GiB is a programming error and
// throws std::length_error.
std::vector<std::uint8_t> WriteWav(std::span<const std::int16_t> interleaved);

}  // namespace media
