// The animation box's own properties: values, ranges, defaults, names and the stored form.
//
// Own index n is the control's property 8 + n (the platform keeps the common properties 0 to 7).
// Choice and width properties are clamped on every write, never refused: a value below the
// range becomes 0, one above it the range's maximum. Colours are colour values (red in the low
// byte); 0xFF000000 in BackColor means the button-face colour, in TextBackColor transparent.
//
// Stored form, little-endian, written as version 2:
//   u32 version (2)
//   i32 border, BackColor, PicDrawMode, PenStyle, DrawRop2, PenWidth, PenColor, BrushStyle,
//       BrushColor, TextColor, TextBackColor
//   i32 length + bytes of font, then i32 length + bytes of pic
// Version 1 holds only border, BackColor, PicDrawMode and pic. Reading starts from the
// defaults; no bytes at all leave them standing; a version above 2 (compared unsigned), a cut
// stream or a block longer than what is left fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/core/property_value.h"

namespace animbox {

enum BoxOwnProperty : int {
  kBoxBorder = 0,
  kBoxBackColor = 1,
  kBoxPic = 2,
  kBoxPicDrawMode = 3,
  kBoxPenStyle = 4,
  kBoxDrawRop2 = 5,
  kBoxPenWidth = 6,
  kBoxPenColor = 7,
  kBoxBrushStyle = 8,
  kBoxBrushColor = 9,
  kBoxTextColor = 10,
  kBoxTextBackColor = 11,
  kBoxFont = 12,
  kBoxOwnPropertyCount = 13,
};

inline constexpr std::uint32_t kBoxDataVersion = 2;
inline constexpr std::uint32_t kDefaultColorValue = 0xFF000000;  // BackColor, TextBackColor

// Background picture placement (PicDrawMode).
enum PicDrawMode : std::int32_t {
  kPicTopLeft = 0,
  kPicStretched = 1,
  kPicCentred = 2,
  kPicTiled = 3,
};

struct BoxProperties {
  std::int32_t border = 0;                   // 0..5
  std::uint32_t BackColor = kDefaultColorValue;
  rt::Bytes pic;                             // picture file bytes; empty = none
  std::int32_t PicDrawMode = kPicTopLeft;    // 0..3
  std::int32_t PenStyle = 1;                 // 0..6
  std::int32_t DrawRop2 = 12;                // 0..15
  std::int32_t PenWidth = 0;                 // 0..32767; 0 = one pixel
  std::uint32_t PenColor = 0;
  std::int32_t BrushStyle = 1;               // 0..55
  std::uint32_t BrushColor = 0xFFFFFF;
  std::uint32_t TextColor = 0;
  std::uint32_t TextBackColor = kDefaultColorValue;
  rt::Bytes font;                            // a 60-byte font record, or empty = default font

  bool operator==(const BoxProperties&) const = default;
};

// The display name of an own property ("边框", "背景颜色", ...); empty for an unknown index.
std::string_view BoxPropertyDisplayName(int ownIndex);
// The names of the choices of a choice property (border, PicDrawMode, PenStyle, DrawRop2,
// BrushStyle), in value order; empty for any other index.
std::span<const std::string_view> BoxChoiceNames(int ownIndex);

// The largest value of a choice or width property (0 for the others).
std::int32_t BoxPropertyMaximum(int ownIndex);
// A choice or width value clamped to its range; other properties' values come back unchanged.
std::int32_t ClampBoxProperty(int ownIndex, std::int32_t value);

// What a property write asks the box to redo.
enum class BoxPropertyEffect : std::uint8_t {
  kNone,        // stored only (or nothing changed where only a change matters)
  kBorder,      // apply the border styles
  kBackground,  // rebuild the background and repaint the whole client area
  kPen,         // rebuild the pen (the value differed)
  kBrush,       // rebuild the brush (the value differed)
  kFont,        // rebuild the font
};

// Stores a write of an own property: integers are clamped where the property has a range, pic
// and font take the value's bytes. Pen and brush properties report their effect only when the
// value differs from the stored one. An unknown index changes nothing (kNone).
BoxPropertyEffect SetBoxProperty(BoxProperties& properties, int ownIndex,
                                 const rt::PropertyValue& value);
// The stored value (pic and font as bytes, the others as integers); none for an unknown index.
std::optional<rt::PropertyValue> GetBoxProperty(const BoxProperties& properties, int ownIndex);
// Whether a designer offers the property: PicDrawMode only while pic holds bytes.
bool BoxPropertyEnabled(const BoxProperties& properties, int ownIndex);

// The stored form (see above).
std::optional<BoxProperties> ReadBoxProperties(std::span<const std::uint8_t> stored);
rt::Bytes WriteBoxProperties(const BoxProperties& properties);

}  // namespace animbox
