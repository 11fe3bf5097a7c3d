/*
 * Finds the PCM format and the sample bytes of a WAV held in memory, copying nothing. ReadWav
 * checks the 12-byte header, then steps from chunk to chunk until it has both a format and a data
 * body, with ParseFmt judging the format chunk on the way. The little-endian and tag helpers check
 * no bounds, so their callers prove the length first. The result points into the caller's bytes,
 * which must outlive it.
 */
#include "runtime/sound/wav_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/image/limits.h"

namespace rt {
namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
// The GUID of the PCM sub-format after its first two bytes (which hold the tag, 1).
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
bool TagIs(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::optional<WavFormat> ParseFmt(std::span<const std::uint8_t> body) {
  if (body.size() < 16) return std::nullopt;
  const std::uint16_t tag = U16(body, 0);
  WavFormat f;
  f.channels = U16(body, 2);
  const std::uint32_t rate = U32(body, 4);
  f.bitsPerSample = U16(body, 14);
  if (tag == kTagExtensible) {
    // cbSize (2), valid bits (2), channel mask (4), sub-format GUID (16).
    if (body.size() < 40 || U16(body, 16) < 22 || U16(body, 24) != kTagPcm ||
        !std::equal(kPcmGuidTail.begin(), kPcmGuidTail.end(), body.begin() + 26)) {
      return std::nullopt;
    }
  } else if (tag != kTagPcm) {
    return std::nullopt;
  }
  // With the depth check below, this leaves frameBytes() at 1, 2 or 4, so ReadWav can divide by
  // it.
  if (f.channels != 1 && f.channels != 2) return std::nullopt;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return std::nullopt;
  if (rate < 8000 || rate > 192000) return std::nullopt;
  f.sampleRate = static_cast<int>(rate);
  return f;
}

}  // namespace

std::optional<WavSound> ReadWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || bytes.size() > kMaxFileBytes) return std::nullopt;
  if (!TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) return std::nullopt;

  std::optional<WavFormat> format;
  std::optional<std::span<const std::uint8_t>> data;
  std::size_t at = 12;
  // Stops once both are found, so a damaged chunk after them does no harm.
  while (at + 8 <= bytes.size() && !(format && data)) {
    const std::size_t size = U32(bytes, at + 4);
    const std::size_t bodyAt = at + 8;
    const std::size_t left = bytes.size() - bodyAt;
    const bool isData = TagIs(bytes, at, "data");
    if (size > left) {
      // Without its whole body, the start of the next chunk is unknown.
      if (!isData) return std::nullopt;
      if (!data) data = bytes.subspan(bodyAt);  // cut to what is there; nothing can follow
      break;
    }
    const auto body = bytes.subspan(bodyAt, size);
    // The first format chunk decides: if it is refused, no later one is tried.
    if (TagIs(bytes, at, "fmt ") && !format) {
      format = ParseFmt(body);
      if (!format) return std::nullopt;
    } else if (isData && !data) {
      data = body;
    }
    // An odd body has a pad byte: a 5-byte body at 20 puts the next header at 26.
    at = bodyAt + size + (size & 1);  // size <= left: cannot overflow
  }
  if (!format || !data) return std::nullopt;
  const std::size_t frame = static_cast<std::size_t>(format->frameBytes());
  // Drops a partial last frame: 10 bytes of 16-bit stereo give 8.
  return WavSound{*format, data->first(data->size() / frame * frame)};
}

}  // namespace rt
