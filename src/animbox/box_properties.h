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
// A version below 2 (1, and 0 read alike) holds only border, BackColor, PicDrawMode and pic;
// the other properties keep their defaults. Reading starts from the defaults; no bytes at all
// leave them standing; a version above 2 (compared unsigned), a cut stream or a block longer
// than what is left (or than rt::kMaxFileBytes) fails before anything is allocated. A negative
// block length is an empty block; bytes after the last block are ignored. Values read are
// clamped like writes, so a box made from any accepted form holds only values in range.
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

// The largest value of a choice or width property: border 5, PicDrawMode 3, PenStyle 6,
// DrawRop2 15, PenWidth 32767, BrushStyle 55 (0 for the others, which have no range).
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

// Stores a write of an own property: integers (value.AsInt()) are clamped where the property
// has a range, pic and font take a copy of value.AsBytes(). Pen and brush properties report their effect only when the
// value differs from the stored one. An unknown index changes nothing (kNone).
BoxPropertyEffect SetBoxProperty(BoxProperties& properties, int ownIndex,
                                 const rt::PropertyValue& value);
// The stored value (pic and font as bytes, the others as integers); none for an unknown index.
std::optional<rt::PropertyValue> GetBoxProperty(const BoxProperties& properties, int ownIndex);
// Whether a designer offers the property: PicDrawMode only while pic holds bytes, every other
// own property always, an unknown index never.
bool BoxPropertyEnabled(const BoxProperties& properties, int ownIndex);

// The properties a stored form holds (see above), or none when it is refused.
std::optional<BoxProperties> ReadBoxProperties(std::span<const std::uint8_t> stored);
// The version 2 stored form of the properties; a block longer than an i32 length can say is
// cut to the longest one it can (see rt::PutStoredBlock).
rt::Bytes WriteBoxProperties(const BoxProperties& properties);

}  // namespace animbox
