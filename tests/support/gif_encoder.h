// A small GIF encoder for test fixtures, benchmarks and seed corpora.
//
// It writes exactly what it is told, so that fixtures can hold every feature a decoder must
// handle (local palettes, interlacing, transparency, every disposal, missing graphic control
// extensions, a full code table without a clear code) and the faults it must survive (cut
// data, bad codes, unknown blocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace testgif {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct GraphicControl {
  int disposal = 0;  // 0..7, bits 2-4 of the flag byte
  bool transparent = false;
  std::uint8_t transparentIndex = 0;
  std::uint16_t delay = 0;  // hundredths of a second
};

struct LzwOptions {
  bool clearFirst = true;     // start the code stream with a clear code
  bool clearWhenFull = true;  // false: keep coding with a full 4096-entry table, no clear code
  bool endCode = true;        // close the stream with the end code
};

struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, rows top first (the encoder interlaces)
  std::vector<Rgb> localPalette;      // empty: no local table; padded to a power of two
  bool interlaced = false;
  int minCodeSize = 0;  // 0: from the palette size, at least 2
  LzwOptions lzw;
  // Keep only this many bytes of the image's data as written after the minimum code size byte
  // (sub-block size bytes, their data and the zero terminator all count).
  std::optional<std::size_t> cutDataAt;
  int subBlockSize = 255;  // 1..255
  // Code bytes to write as they are instead of coding the indices (hand-made code streams).
  std::optional<std::vector<std::uint8_t>> codes;
};

// Packs (code, width) pairs least significant bit first, as a GIF code stream is laid out.
std::vector<std::uint8_t> PackCodes(std::span<const std::pair<int, int>> codes);

// An image of the given place and size with its indices, everything else at its default.
inline GifImage ImageAt(int left, int top, int width, int height,
                        std::vector<std::uint8_t> indices) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.indices = std::move(indices);
  return image;
}

// LZW-codes indices the GIF way (codes least significant bit first, width growing to 12):
// the packed code bytes, not yet cut into sub-blocks. minCodeSize is kept to 2..11; indices must be
// below 2^minCodeSize for the stream to mean what they say (larger ones are coded as told).
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize,
                                    const LzwOptions& options = {});

class GifWriter {
 public:
  // Header, logical screen and (when not empty) the global table, padded with black to a power
  // of two of at least 2 entries; more than 256 entries are cut to 256.
  GifWriter(int screenWidth, int screenHeight, std::vector<Rgb> globalPalette = {},
            bool gif89a = true);

  // A graphic control extension (21 F9 04 flags delay index 00).
  GifWriter& Control(const GraphicControl& control);
  // A comment extension: the text in sub-blocks of up to 255 bytes, then the terminator.
  GifWriter& Comment(std::string_view text);
  // An application extension: the 11-byte identifier (padded with spaces or cut to 11), the
  // data in sub-blocks, the terminator.
  GifWriter& Application(std::string_view identifier11, std::span<const std::uint8_t> data);
  // A plain-text extension: a 12-byte text grid header, the text in sub-blocks, the terminator.
  GifWriter& PlainText(std::string_view text);
  // An image descriptor, its local table (padded like the global one), the minimum code size
  // and the LZW data in sub-blocks of subBlockSize bytes with the terminator. A minCodeSize of
  // 0 picks the smallest size (at least 2) that holds the palette in use and every index.
  GifWriter& Image(const GifImage& image);
  // Any bytes, as they are (unknown blocks, broken extensions).
  GifWriter& Raw(std::span<const std::uint8_t> bytes);
  GifWriter& Trailer();

  const std::vector<std::uint8_t>& bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
  std::size_t globalEntries_ = 0;  // entries of the global table as written, 0 without one
};

}  // namespace testgif
