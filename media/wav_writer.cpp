/*
 * Builds a whole WAV file in memory from interleaved samples. WriteWav first rejects input that
 * the format cannot hold, then appends the header fields strictly in file order through the Put
 * helpers, and last writes the samples through a raw pointer into space it has already sized.
 */
#include "media/wav_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace media {
namespace {

// The array reference admits only four-letter literals, whose closing NUL is left out.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  out.insert(out.end(), tag, tag + 4);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::vector<std::uint8_t> WriteWav(std::span<const std::int16_t> interleaved) {
  // An empty span passes and gives a file of header alone.
  if (interleaved.size() % kChannels != 0) throw std::length_error("WAV data is not whole frames");
  const std::size_t data_bytes = interleaved.size() * sizeof(std::int16_t);
  // Taking the 78 header bytes off the limit keeps both 32-bit sizes written below from being cut
  // short.
  if (data_bytes > std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes) {
    throw std::length_error("WAV data exceeds the RIFF size field");
  }

  std::vector<std::uint8_t> out;
  out.reserve(kWavHeaderBytes + data_bytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: one frame (4 bytes) gives 78 + 4 - 8 =
  // 74.
  PutU32(out, static_cast<std::uint32_t>(kWavHeaderBytes + data_bytes - 8));
  PutTag(out, "WAVE");

  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, kChannels);
  PutU32(out, kSampleRate);
  PutU32(out, kBytesPerSecond);
  PutU16(out, kBlockAlign);
  PutU16(out, kBitsPerSample);

  PutTag(out, "LIST");
  PutU32(out, kListPayloadBytes);
  PutTag(out, "INFO");
  PutTag(out, "ISFT");
  PutU32(out, kSoftwareTextBytes);  // even, so the sub-chunk needs no pad byte
  // The zero fill supplies the NUL: the name's 13 characters leave one of the 14 bytes at 0.
  const std::size_t text_at = out.size();
  out.resize(text_at + kSoftwareTextBytes, 0);
  std::memcpy(out.data() + text_at, kSoftwareName.data(), kSoftwareName.size());

  PutTag(out, "data");
  PutU32(out, static_cast<std::uint32_t>(data_bytes));
  const std::size_t data_at = out.size();
  out.resize(data_at + data_bytes);
  std::uint8_t* dst = out.data() + data_at;
  for (const std::int16_t s : interleaved) {
    const auto u = static_cast<std::uint16_t>(s);
    *dst++ = static_cast<std::uint8_t>(u & 0xFF);  // little-endian on every host
    *dst++ = static_cast<std::uint8_t>(u >> 8);
  }
  return out;
}

}  // namespace media
