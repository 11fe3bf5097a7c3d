// Little-endian 16- and 32-bit fields, read and written, and range checks of offsets: the one
// home of the byte order that the DIB, BMP, icon, cursor, WAV and GIF headers and every stored
// form (controls' settings, font records, path buffers) share.
//
// The readers take the whole span and an offset; callers check the range once before reading
// a header, so these only read.
#pragma once

#include <array>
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

// The four bytes of v, lowest first.
constexpr std::array<std::uint8_t, 4> Le32Bytes(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Writes v's four bytes, lowest first, at b[at] .. b[at + 3].
inline void StoreLe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  const auto le = Le32Bytes(v);
  for (std::size_t i = 0; i < le.size(); ++i) b[at + i] = le[i];
}

// True when `length` bytes starting at `offset` lie inside a block of `size` bytes.
constexpr bool RangeInside(std::size_t offset, std::size_t length, std::size_t size) {
  return offset <= size && length <= size - offset;
}

}  // namespace rt
