// ByteBuffer: the growable byte block of the animation box (path points, stored bytes).
//
// Growing keeps the contents; shrinking gives memory back only when more than 256 bytes would
// be freed. Typed helpers read and write little-endian 32-bit values at byte offsets.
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

  void Assign(std::span<const std::uint8_t> bytes);
  void Append(std::span<const std::uint8_t> bytes);
  void AppendI32(std::int32_t value);
  // The i32 at a byte offset; the 4 bytes must lie inside the buffer.
  std::int32_t I32At(std::size_t offset) const;
  // Sets the length; new bytes are 0. A shrink by more than 256 bytes releases the memory.
  void Resize(std::size_t length);
  void Clear();

  bool operator==(const ByteBuffer&) const = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace animbox
