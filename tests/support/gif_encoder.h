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
  std::optional<std::size_t> cutDataAt;  // keep only this many bytes of the sub-block stream
  int subBlockSize = 255;                 // 1..255
};

// LZW-codes indices the GIF way (codes least significant bit first, width growing to 12).
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize,
                                    const LzwOptions& options = {});

class GifWriter {
 public:
  // Header, logical screen and (when not empty) the global table, padded to a power of two.
  GifWriter(int screenWidth, int screenHeight, std::vector<Rgb> globalPalette = {},
            bool gif89a = true);

  GifWriter& Control(const GraphicControl& control);
  GifWriter& Comment(std::string_view text);
  GifWriter& Application(std::string_view identifier11, std::span<const std::uint8_t> data);
  GifWriter& PlainText(std::string_view text);
  GifWriter& Image(const GifImage& image);
  // Any bytes, as they are (unknown blocks, broken extensions).
  GifWriter& Raw(std::span<const std::uint8_t> bytes);
  GifWriter& Trailer();

  const std::vector<std::uint8_t>& bytes() const { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

}  // namespace testgif
