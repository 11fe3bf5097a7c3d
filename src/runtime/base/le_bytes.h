// Little-endian fields of the DIB, BMP and icon headers, and range checks of offsets.
//
// The readers take the whole span and an offset; callers check the range once before reading
// a header, so these only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rt {

inline std::uint16_t LoadLe16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t LoadLe32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline std::int32_t LoadLe32Signed(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(LoadLe32(b, at));
}

// True when `length` bytes starting at `offset` lie inside a block of `size` bytes.
constexpr bool RangeInside(std::size_t offset, std::size_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace rt
