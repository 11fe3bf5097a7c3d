// Reading a GIF's data stream: bounded byte reads and data sub-blocks.
//
// A sub-block is a size byte and that many bytes; a run of them ends with a size of 0, the
// terminator. Nothing here reads past the end of the stream: a sub-block whose size reaches
// past the end stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sprite::gif {

// A read position in a byte block.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos) {}

  std::size_t pos() const { return pos_; }
  // Moves to pos; a position past the end reads as the end.
  void Seek(std::size_t pos) { pos_ = pos; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // The next n bytes, moving past them; nothing (and no move) when fewer remain.
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> Take(std::size_t n);
  // The next byte, moving past it; nothing at the end.
  [[nodiscard]] std::optional<std::uint8_t> Byte();
  // A 16-bit little-endian value; nothing when fewer than 2 bytes remain.
  [[nodiscard]] std::optional<int> U16();
  // Steps over a run of sub-blocks and its terminator. False (at the end) when a sub-block
  // reaches past the end or the terminator is missing.
  [[nodiscard]] bool SkipSubBlocks();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

// An image's code bytes: the data of its sub-blocks joined.
struct ImageData {
  std::vector<std::uint8_t> codes;
  // The stream position after the terminator, or the end of the stream when the run was cut.
  std::size_t after = 0;
  bool cut = false;      // the stream ended before the terminator
  bool pastEnd = false;  // and the last sub-block's size reached past it (its bytes are kept)
};

// Joins the run of sub-blocks starting at the reader's position into data (whose buffer is
// reused from image to image); the reader is left unmoved.
void GatherSubBlocks(const StreamReader& reader, ImageData& data);

}  // namespace sprite::gif
