// WAV files written chunk by chunk, for the sound tests and the WAV reader's fuzz seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fixtures {

struct WavChunk {
  std::string tag;                  // four characters
  std::vector<std::uint8_t> body;
  // The size field written, when it should lie; by default the body's length.
  std::optional<std::uint32_t> sizeField = std::nullopt;
  bool pad = true;                  // add the pad byte after an odd-sized body
};

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// "RIFF", the size (file size - 8), "WAVE", then the chunks in order.
inline std::vector<std::uint8_t> EncodeWavChunks(const std::vector<WavChunk>& chunks) {
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& chunk : chunks) {
    out.insert(out.end(), chunk.tag.begin(), chunk.tag.end());
    PutLe(out, chunk.sizeField.value_or(static_cast<std::uint32_t>(chunk.body.size())), 4);
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.pad && chunk.body.size() % 2 == 1) out.push_back(0);
  }
  const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
  return out;
}

// A 16-byte "fmt " body; block align and byte rate follow from the other fields.
inline std::vector<std::uint8_t> FmtBody(int tag, int channels, int rate, int bits) {
  std::vector<std::uint8_t> out;
  const int block = channels * bits / 8;
  PutLe(out, static_cast<std::uint32_t>(tag), 2);
  PutLe(out, static_cast<std::uint32_t>(channels), 2);
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate * block), 4);
  PutLe(out, static_cast<std::uint32_t>(block), 2);
  PutLe(out, static_cast<std::uint32_t>(bits), 2);
  return out;
}

// The game's layout: "fmt " (PCM), a 26-byte "LIST" INFO chunk, then "data".
inline std::vector<std::uint8_t> EncodeWav(int channels, int rate, int bits,
                                           std::span<const std::uint8_t> samples) {
  std::vector<std::uint8_t> list = {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 14, 0, 0, 0};
  const char software[] = "fixture maker";  // 13 characters and the terminator
  list.insert(list.end(), software, software + 14);
  return EncodeWavChunks({{"fmt ", FmtBody(1, channels, rate, bits)},
                          {"LIST", list},
                          {"data", {samples.begin(), samples.end()}}});
}

// 16-bit little-endian sample bytes from signed values.
inline std::vector<std::uint8_t> S16Bytes(std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace fixtures
