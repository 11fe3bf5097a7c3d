// The picture button's settings and their stored form.
//
// Own properties (property index 8 + own index):
//   0 toggle mode        integer: 0 an ordinary push button, 1 each click latches it in or out
//   1 latched            integer, 0 or 1: in toggle mode, whether the button is latched in
//   2 normal picture     picture file bytes (PNG, GIF, JPEG, BMP, ICO or CUR); empty = none
//   3 hover picture      shown while the pointer rests over the button
//   4 pressed picture    shown while the left button is held on it, and while latched
//   5 disabled picture   shown while the button is disabled
//   6 transparent colour colour value (red in the low byte); 0xFF000000 = none. When set, the
//                        button's shape is cut to the pixels of its current picture that differ
//                        from it
//
// Stored form, little-endian, version 1: i32 version, i32 toggle mode, i32 latched, the four
// pictures as blocks (i32 length, bytes), u32 transparent colour. A reader starts from the
// defaults (push button, not latched, no pictures, no transparent colour), refuses a version
// above 1 (compared unsigned) and a stream cut short, and clamps toggle mode and latched to 0..1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/core/property_value.h"

namespace ui {

inline constexpr std::int32_t kPicBtnDataVersion = 1;
inline constexpr std::uint32_t kPicBtnNoColor = 0xFF000000u;

enum PicBtnProperty : int {
  kPicBtnToggleMode = 0,
  kPicBtnLatched = 1,
  kPicBtnNormalPicture = 2,
  kPicBtnHoverPicture = 3,
  kPicBtnPressedPicture = 4,
  kPicBtnDisabledPicture = 5,
  kPicBtnTransparentColor = 6,
  kPicBtnPropertyCount = 7,
};

struct PicBtnData {
  std::int32_t toggleMode = 0;
  std::int32_t latched = 0;
  rt::Bytes normalPicture;
  rt::Bytes hoverPicture;
  rt::Bytes pressedPicture;
  rt::Bytes disabledPicture;
  std::uint32_t transparentColor = kPicBtnNoColor;

  bool operator==(const PicBtnData&) const = default;
};

// Nothing when the form is refused (see above); an empty span is all defaults.
std::optional<PicBtnData> ReadPicBtnData(std::span<const std::uint8_t> stored);
// Always version kPicBtnDataVersion.
rt::Bytes WritePicBtnData(const PicBtnData& data);

// Stores a write of own property `index` (integers clamped as the reader clamps them, pictures
// as the value's bytes); an unknown index changes nothing. Returns whether anything changed.
bool SetPicBtnProperty(PicBtnData& data, int index, const rt::PropertyValue& value);
// Pictures as bytes, the others as integers (the colour as its 32 bits); nothing for an unknown
// index.
std::optional<rt::PropertyValue> GetPicBtnProperty(const PicBtnData& data, int index);

}  // namespace ui
