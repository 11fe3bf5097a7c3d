// Size limits for every picture read from outside the program.
//
// Each decoder checks a header's claimed size against these before it allocates anything,
// so a hostile or broken file costs at most one refused header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace rt {

// Most pixels in one decoded frame: 2^25 pixels = 128 MiB at 4 bytes a pixel. A side may be
// as long as this budget allows: 65535 x 1 decodes, and so would 2^25 x 1, but 8192 x 4097
// does not.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;
// Longest side of any decoded picture, in pixels: the pixel budget as one row (or column). So
// that width x 4, width x 8 or x + width of a picture that passed PictureSizeAllowed never
// overflow an int.
inline constexpr std::int64_t kMaxPictureSide = kMaxPicturePixels;
// A GIF's logical screen may hold at most this many pixels.
inline constexpr std::int64_t kMaxGifScreenPixels = 16'000'000;
// The frames of one GIF together may take one frame's bytes plus kGifFrameAllowanceBytes plus
// kGifFrameBytesPerFileByte for each byte of the file, and never more than kMaxGifFrameBytes:
// what a GIF may cost grows with its size, so a tiny file cannot claim hundreds of megabytes.
inline constexpr std::size_t kGifFrameAllowanceBytes = std::size_t{64} << 20;
inline constexpr std::size_t kGifFrameBytesPerFileByte = 1024;
inline constexpr std::size_t kMaxGifFrameBytes = std::size_t{512} << 20;
// Largest file ReadFileBytes will read; anything larger reads as empty.
inline constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

// True when a picture of width x height pixels may be allocated: both sides positive and the
// product at most kMaxPicturePixels (so neither side is above kMaxPictureSide). Any int64
// sides are safe to pass: each is checked before the product is taken.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// a + b, or nothing when the sum does not fit a size_t.
constexpr std::optional<std::size_t> CheckedAdd(std::size_t a, std::size_t b) {
  std::size_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// a * b, or nothing when the product does not fit a size_t.
constexpr std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b) {
  std::size_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

}  // namespace rt
