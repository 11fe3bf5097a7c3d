// The 60-byte logical-font record that controls store as their font setting.
//
// Layout, little-endian: height, width, escapement, orientation, weight (five 32-bit signed
// values), then the bytes italic, underline, strike-out, charset, output precision, clip
// precision, quality, pitch-and-family, then a 32-byte face name ending at its first zero byte.
// Height < 0 asks for that character (em) height in pixels, height > 0 for that cell height
// (ascent + descent), 0 for the default size. Weight 0 is the default (400); 700 is bold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rt {

inline constexpr std::size_t kFontRecordSize = 60;

struct FontRecord {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;  // UTF-8, at most 31 bytes in the stored form

  // The record read field by field; nothing unless the block is exactly 60 bytes.
  static std::optional<FontRecord> Parse(std::span<const std::uint8_t> bytes);
  // The stored form; a longer face name is cut to 31 bytes (fewer when the cut would split a
  // UTF-8 character). The name ends at its first zero byte.
  std::array<std::uint8_t, kFontRecordSize> Serialize() const;

  bool operator==(const FontRecord&) const = default;
};

}  // namespace rt
