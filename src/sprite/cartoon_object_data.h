// CartoonObjectData: the 24 own settings of an object template and their stored form.
//
// The record holds the values as stored: the limits of SetCartoonObjectProperty apply when a
// property is set, never when a stored form is read. The four switches AutoGetTransColor,
// PlayGIF, RotateFollow and CollideAllowed are kept as given, stored and set alike (7 stays 7,
// and is written back as 7); whoever reads one takes any value but 0 as on. Texts are UTF-8;
// byte blocks are the exact bytes given (a picture file, a 60-byte font record, WAV sounds).
//
// Stored form (little-endian): u32 version (written as 3); the i32 values TextColor,
// AutoGetTransColor, TransparentColor, alpha, zoom, PlayGIF, GIFDelay, GIFAutoDestroy,
// TrendColor, TrendDepth, light, layer, angle, RotateFollow, ExistTime, CollideAllowed; type
// (version >= 2); TurnType (version >= 3); then text, font, picture, CreateSound, DestroySound
// and CollidedSound, each an i32 length n followed by n bytes (n <= 0: empty). A text is cut at
// its first zero byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/property_value.h"
#include "runtime/core/units.h"
#include "sprite/pixel.h"

namespace sprite {

// The template's own properties, by own index (property index - 8).
enum CartoonObjectProperty : int {
  kObjText = 0,
  kObjFont = 1,
  kObjTextColor = 2,
  kObjPicture = 3,
  kObjAutoGetTransColor = 4,
  kObjTransparentColor = 5,
  kObjPlayGIF = 6,
  kObjGIFDelay = 7,
  kObjGIFAutoDestroy = 8,
  kObjTrendColor = 9,
  kObjTrendDepth = 10,
  kObjLight = 11,
  kObjAlpha = 12,
  kObjZoom = 13,
  kObjLayer = 14,
  kObjAngle = 15,
  kObjRotateFollow = 16,
  kObjTurnType = 17,
  kObjExistTime = 18,
  kObjCreateSound = 19,
  kObjDestroySound = 20,
  kObjCollideAllowed = 21,
  kObjCollidedSound = 22,
  kObjType = 23,
  kObjPropertyCount = 24,
};

inline constexpr std::uint32_t kCartoonObjectDataVersion = 3;

struct CartoonObjectData {
  std::string text;
  rt::Bytes font;
  std::int32_t TextColor = 0x000000;
  rt::Bytes picture;
  std::int32_t AutoGetTransColor = 0;
  std::uint32_t TransparentColor = kNoColorKey;
  std::int32_t PlayGIF = 0;
  std::int32_t GIFDelay = 0;
  std::int32_t GIFAutoDestroy = 0;
  std::int32_t TrendColor = 0xFFFFFF;
  std::int32_t TrendDepth = 0;
  std::int32_t light = 0;
  std::int32_t alpha = 0;
  std::int32_t zoom = 1000;
  std::int32_t layer = 0;
  std::int32_t angle = 0;
  std::int32_t RotateFollow = 0;
  std::int32_t TurnType = 0;
  std::int32_t ExistTime = 0;
  rt::Bytes CreateSound;
  rt::Bytes DestroySound;
  std::int32_t CollideAllowed = 0;
  rt::Bytes CollidedSound;
  std::int32_t type = 0;

  bool operator==(const CartoonObjectData&) const = default;
};

// Reads a stored form. Every value starts at its default, so fields an older version lacks keep
// theirs; an empty span is all defaults. Nothing when the version is above
// kCartoonObjectDataVersion or the stream ends early: a length running past the data left, or
// above rt::kMaxFileBytes, fails before anything is allocated. Versions 0 and 1 carry neither
// type nor TurnType. Bytes after the last block are ignored.
std::optional<CartoonObjectData> ReadCartoonObjectData(std::span<const std::uint8_t> stored);
// The stored form, always of version kCartoonObjectDataVersion, every value as held: a stream
// of that version is written back as it was read, but that a length below 0 comes back as 0, a
// text only up to its first zero byte, and bytes after the last block are dropped.
rt::Bytes WriteCartoonObjectData(const CartoonObjectData& data);

// Request 9: the stored form with `text` and, when `font` is a 60-byte record, its face name
// passed through `convert` (texts that are empty are not passed). The converted text is cut at
// its first zero byte; a face name is cut to the record's 31 bytes (at a character boundary).
// The result is written as version kCartoonObjectDataVersion. Nothing when the stored form is
// refused.
std::optional<rt::Bytes> ConvertCartoonObjectTexts(std::span<const std::uint8_t> stored,
                                                   const rt::TextConverter& convert);

// The text up to its first zero byte (all of it when it has none).
std::string CutAtZero(std::string text);

// Stores a new value of own property `index` with its limit: GIFDelay, zoom and ExistTime
// negative -> 0; TrendDepth and alpha to 0..100; angle to -360..360; TurnType to 0..3; the others
// as given. Integer properties (colours and booleans too) take value.AsInt(); byte blocks take
// value.AsBytes(); `text` takes a text (or a byte block read as UTF-8), cut at its first zero
// byte. An index outside 0..23 changes nothing.
void SetCartoonObjectProperty(CartoonObjectData& data, int index, const rt::PropertyValue& value);
// The value of own property `index`: `text` as a text, byte blocks as bytes (empty ones too),
// the rest as integers (the switches as held, TransparentColor as its 32 bits); nothing for an
// index outside 0..23.
std::optional<rt::PropertyValue> GetCartoonObjectProperty(const CartoonObjectData& data, int index);
// Whether a designer may change own property `index` now (depends on text, picture,
// AutoGetTransColor and CollideAllowed).
bool CartoonObjectPropertyEditable(const CartoonObjectData& data, int index);

}  // namespace sprite
