// WAV files held in memory: the format of their PCM samples and where the samples lie.
//
// A file is "RIFF", a 32-bit size, "WAVE", then chunks: a 4-byte tag, a 32-bit little-endian
// size and the body, padded to an even length. The reader takes the first "fmt " and the first
// "data" chunk, in either order, and skips every other chunk. The RIFF size field is not
// trusted (many writers get it wrong): chunks are walked up to the end of the bytes given.
//
// Accepted: format tag 1 (PCM), or WAVE_FORMAT_EXTENSIBLE (0xFFFE) whose sub-format is PCM;
// 1 or 2 channels; 8 (unsigned) or 16 (signed little-endian) bits per sample; 8,000 to 192,000
// samples per second. The block size is always channels * bits / 8; the header's block-align
// and byte-rate fields are not used.
//
// Truncated data: a "data" chunk whose size runs past the end of the file is cut to the bytes
// that are there (recorders that crash and streaming writers leave such files). Any other
// chunk that runs past the end makes the file unreadable. The samples are cut to whole frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace rt {

struct WavFormat {
  int channels = 0;        // 1 or 2
  int sampleRate = 0;      // frames per second
  int bitsPerSample = 0;   // 8 or 16
  // Bytes of one frame: one sample of every channel.
  int frameBytes() const { return channels * bitsPerSample / 8; }
  bool operator==(const WavFormat&) const = default;
};

struct WavSound {
  WavFormat format;
  // The sample bytes inside the bytes given to ReadWav, a whole number of frames; may be empty.
  std::span<const std::uint8_t> samples;
};

// The format and samples of a WAV file, or nothing when the bytes are not a WAV this reader
// accepts (see above) or are larger than kMaxFileBytes. Never reads outside `bytes`.
std::optional<WavSound> ReadWav(std::span<const std::uint8_t> bytes);

}  // namespace rt
