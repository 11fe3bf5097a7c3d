// A small reader for the tests' WAV files: the chunk list, the "fmt " fields and 16-bit
// samples, with every size checked against the bytes that are there.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct WavChunk {
  std::string tag;     // four characters
  std::size_t offset;  // of the payload, from the start of the file
  std::uint32_t size;  // of the payload, without a pad byte
};

struct WavFile {
  std::uint32_t riff_size = 0;
  std::vector<WavChunk> chunks;  // in file order
  std::uint16_t format_tag = 0, channels = 0, block_align = 0, bits = 0;
  std::uint32_t rate = 0, bytes_per_second = 0;
  std::span<const std::uint8_t> data;  // the "data" payload

  std::size_t frames() const { return block_align ? data.size() / block_align : 0; }
  // Sample of `channel` in `frame`, for 16-bit PCM.
  std::int16_t Sample(std::size_t frame, int channel) const {
    const std::size_t at = frame * block_align + static_cast<std::size_t>(channel) * 2;
    return static_cast<std::int16_t>(data[at] | (data[at + 1] << 8));
  }
  // RMS of `channel` over frames [from, to), as a fraction of full scale.
  double Rms(std::size_t from, std::size_t to, int channel) const {
    double sum = 0.0;
    for (std::size_t f = from; f < to; ++f) sum += double(Sample(f, channel)) * Sample(f, channel);
    return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0.0;
  }
};

inline std::uint32_t ReadLe32(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}
inline std::uint16_t ReadLe16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The parsed file, or nothing when it is not a RIFF/WAVE file whose chunks all fit.
inline std::optional<WavFile> ReadWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) return std::nullopt;
  if (std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    return std::nullopt;
  }
  WavFile wav;
  wav.riff_size = ReadLe32(bytes, 4);
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    WavChunk chunk{std::string(bytes.begin() + at, bytes.begin() + at + 4), at + 8,
                   ReadLe32(bytes, at + 4)};
    if (chunk.size > bytes.size() - chunk.offset) return std::nullopt;
    if (chunk.tag == "fmt " && chunk.size >= 16) {
      wav.format_tag = ReadLe16(bytes, chunk.offset);
      wav.channels = ReadLe16(bytes, chunk.offset + 2);
      wav.rate = ReadLe32(bytes, chunk.offset + 4);
      wav.bytes_per_second = ReadLe32(bytes, chunk.offset + 8);
      wav.block_align = ReadLe16(bytes, chunk.offset + 12);
      wav.bits = ReadLe16(bytes, chunk.offset + 14);
    } else if (chunk.tag == "data") {
      wav.data = bytes.subspan(chunk.offset, chunk.size);
    }
    wav.chunks.push_back(chunk);
    at = chunk.offset + chunk.size + (chunk.size & 1);
  }
  if (at != bytes.size()) return std::nullopt;  // a torn chunk header at the end
  return wav;
}

}  // namespace testing_support
