// The transparent label's settings and their stored form.
//
// Own properties (property index 8 + own index):
//   0 caption              text (UTF-8)
//   1 text effect          integer, kept as given; the label draws every effect as plain text
//   2 font                 a 60-byte font record (runtime/text/font_record.h); empty = the
//                          platform's default GUI font
//   3 text colour          colour value (red in the low byte)
//   4 horizontal alignment 0 left, 1 centred, 2 right; clamped to 0..2
//   5 word wrap            integer 0 or 1; clamped
//   6 vertical alignment   0 top, 1 centred, 2 bottom; clamped to 0..2
//
// Stored form, little-endian, version 1: i32 version, the caption as a block (i32 length, UTF-8
// bytes), i32 text effect, the font as a block, u32 text colour, i32 horizontal alignment, i32
// word wrap, i32 vertical alignment. A reader starts from the defaults (empty caption, plain,
// default font, black, left, no wrap, top), refuses a version above 1 (compared unsigned) and a
// stream cut short, and clamps as writes do; a caption is cut at its first zero byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "runtime/core/property_value.h"

namespace ui {

inline constexpr std::int32_t kTransLabelDataVersion = 1;

enum TransLabelProperty : int {
  kLabelCaption = 0,
  kLabelTextEffect = 1,
  kLabelFont = 2,
  kLabelTextColor = 3,
  kLabelHorizontalAlign = 4,
  kLabelWordWrap = 5,
  kLabelVerticalAlign = 6,
  kTransLabelPropertyCount = 7,
};

struct TransLabelData {
  std::string caption;
  std::int32_t textEffect = 0;
  rt::Bytes font;
  std::uint32_t textColor = 0;
  std::int32_t horizontalAlign = 0;
  std::int32_t wordWrap = 0;
  std::int32_t verticalAlign = 0;

  bool operator==(const TransLabelData&) const = default;
};

// Nothing when the form is refused (see above); an empty span is all defaults.
std::optional<TransLabelData> ReadTransLabelData(std::span<const std::uint8_t> stored);
// Always version kTransLabelDataVersion.
rt::Bytes WriteTransLabelData(const TransLabelData& data);

// Stores a write of own property `index` (the caption takes a text, or bytes read as UTF-8, cut
// at its first zero byte; integers are clamped as above); an unknown index changes nothing.
void SetTransLabelProperty(TransLabelData& data, int index, const rt::PropertyValue& value);
// The caption as a text, the font as bytes, the others as integers; nothing for an unknown
// index.
std::optional<rt::PropertyValue> GetTransLabelProperty(const TransLabelData& data, int index);

}  // namespace ui
