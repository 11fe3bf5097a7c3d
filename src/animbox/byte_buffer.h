// ByteBuffer: the growable byte block of the animation box (path points, stored bytes).
//
// Growing keeps the contents (and leaves some slack for the next appends); shrinking gives
// memory back only when more than 256 bytes would be freed. Typed helpers read and write
// little-endian 32-bit values at byte offsets. Spans into the buffer itself may be appended
// or assigned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace animbox {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::span<const std::uint8_t> bytes);

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::size_t capacity() const { return bytes_.capacity(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

  // Replaces the contents with a copy of bytes (the shrink rule of Resize applies).
  void Assign(std::span<const std::uint8_t> bytes);
  // Adds bytes at the end.
  void Append(std::span<const std::uint8_t> bytes);
  // Adds a little-endian i32 at the end.
  void AppendI32(std::int32_t value);
  // The i32 at a byte offset; the 4 bytes must lie inside the buffer (0 when they do not).
  std::int32_t I32At(std::size_t offset) const;
  // Sets the length; new bytes are 0. A shrink that would leave more than 256 bytes of the
  // block unused moves the contents to a block of exactly the new length.
  void Resize(std::size_t length);
  // Empties the buffer and frees its block.
  void Clear();

  bool operator==(const ByteBuffer&) const = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace animbox
