/*
 * Moves object settings between their stored byte stream, the CartoonObjectData record and single
 * values addressed by property index. The reader and the writer must walk the fields in the same
 * order, which differs from the index order, so a new field needs a matching place in both. Text
 * conversion is built from those two: read, change the texts, write. The setter, the getter and
 * the editable test each switch on the same indices and work on the record alone.
 */
#include "sprite/cartoon_object_data.h"

#include <algorithm>
#include <limits>

#include "runtime/core/stored_stream.h"
#include "runtime/text/font_record.h"

namespace sprite {
namespace {

using Reader = rt::StoredStreamReader;

std::string ReadText(Reader& in) {
  const rt::Bytes block = in.Block();
  return CutAtZero(std::string(block.begin(), block.end()));
}

std::span<const std::uint8_t> TextBytes(const std::string& s) {
  // Borrows the string's storage, so the span must be used before the string changes or goes away.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The text a property write carries: a text value, or a byte block read as UTF-8.
std::string TextOf(const rt::PropertyValue& value) {
  if (value.kind() == rt::PropertyValue::Kind::ByteBlock) {
    const auto b = value.AsBytes();
    return CutAtZero(std::string(b.begin(), b.end()));
  }
  return CutAtZero(value.AsText());
}

rt::Bytes BytesOf(const rt::PropertyValue& value) {
  const auto b = value.AsBytes();
  return rt::Bytes(b.begin(), b.end());
}

}  // namespace

std::string CutAtZero(std::string text) {
  const auto zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::optional<CartoonObjectData> ReadCartoonObjectData(std::span<const std::uint8_t> stored) {
  CartoonObjectData d;
  // Answered before the version is read, since an empty stream has no version and would otherwise
  // be refused.
  if (stored.empty()) return d;
  Reader in(stored);
  // Compared as unsigned, so a negative version is refused too: -1 becomes 4294967295, far above
  // the limit.
  const auto version = static_cast<std::uint32_t>(in.I32());
  if (!in.ok() || version > kCartoonObjectDataVersion) return std::nullopt;
  d.TextColor = in.I32();
  d.AutoGetTransColor = in.I32();
  d.TransparentColor = static_cast<std::uint32_t>(in.I32());
  d.alpha = in.I32();
  d.zoom = in.I32();
  d.PlayGIF = in.I32();
  d.GIFDelay = in.I32();
  d.GIFAutoDestroy = in.I32();
  d.TrendColor = in.I32();
  d.TrendDepth = in.I32();
  d.light = in.I32();
  d.layer = in.I32();
  d.angle = in.I32();
  d.RotateFollow = in.I32();
  d.ExistTime = in.I32();
  d.CollideAllowed = in.I32();
  // Reading a field the version lacks would swallow the text's length and shift everything after
  // it. That length sits at byte 68 in versions 0 and 1, 72 in version 2 and 76 in version 3.
  if (version >= 2) d.type = in.I32();
  if (version >= 3) d.TurnType = in.I32();
  d.text = ReadText(in);
  d.font = in.Block();
  d.picture = in.Block();
  d.CreateSound = in.Block();
  d.DestroySound = in.Block();
  d.CollidedSound = in.Block();
  // The reads above are not tested one by one; this single check covers them all, and a stream
  // that ends early yields no half-filled record.
  if (!in.ok()) return std::nullopt;
  return d;
}

rt::Bytes WriteCartoonObjectData(const CartoonObjectData& d) {
  rt::Bytes out;
  // The exact final size, so the buffer is allocated once: 19 integers including the version, 6
  // block lengths, then the block contents. A record with every block empty takes 76 + 24 = 100
  // bytes. Keep it in step when a field is added.
  out.reserve(19 * 4 + 6 * 4 + d.text.size() + d.font.size() + d.picture.size() +
              d.CreateSound.size() + d.DestroySound.size() + d.CollidedSound.size());
  rt::PutStoredI32(out, static_cast<std::int32_t>(kCartoonObjectDataVersion));
  rt::PutStoredI32(out, d.TextColor);
  rt::PutStoredI32(out, d.AutoGetTransColor);
  rt::PutStoredI32(out, static_cast<std::int32_t>(d.TransparentColor));
  rt::PutStoredI32(out, d.alpha);
  rt::PutStoredI32(out, d.zoom);
  rt::PutStoredI32(out, d.PlayGIF);
  rt::PutStoredI32(out, d.GIFDelay);
  rt::PutStoredI32(out, d.GIFAutoDestroy);
  rt::PutStoredI32(out, d.TrendColor);
  rt::PutStoredI32(out, d.TrendDepth);
  rt::PutStoredI32(out, d.light);
  rt::PutStoredI32(out, d.layer);
  rt::PutStoredI32(out, d.angle);
  rt::PutStoredI32(out, d.RotateFollow);
  rt::PutStoredI32(out, d.ExistTime);
  rt::PutStoredI32(out, d.CollideAllowed);
  rt::PutStoredI32(out, d.type);
  rt::PutStoredI32(out, d.TurnType);
  rt::PutStoredBlock(out, TextBytes(d.text));
  rt::PutStoredBlock(out, d.font);
  rt::PutStoredBlock(out, d.picture);
  rt::PutStoredBlock(out, d.CreateSound);
  rt::PutStoredBlock(out, d.DestroySound);
  rt::PutStoredBlock(out, d.CollidedSound);
  return out;
}

std::optional<rt::Bytes> ConvertCartoonObjectTexts(std::span<const std::uint8_t> stored,
                                                   const rt::TextConverter& convert) {
  std::optional<CartoonObjectData> d = ReadCartoonObjectData(stored);
  if (!d) return std::nullopt;
  // Without a converter the texts stay as read, yet the result is still rewritten in the current
  // version, so it can differ from the input bytes.
  if (convert) {
    if (!d->text.empty()) d->text = CutAtZero(convert(d->text));
    // A font that does not parse as a record is carried over byte for byte.
    if (std::optional<rt::FontRecord> record = rt::FontRecord::Parse(d->font);
        record && !record->faceName.empty()) {
      record->faceName = convert(record->faceName);
      const auto bytes = record->Serialize();
      d->font.assign(bytes.begin(), bytes.end());
    }
  }
  return WriteCartoonObjectData(*d);
}

void SetCartoonObjectProperty(CartoonObjectData& d, int index, const rt::PropertyValue& value) {
  // Evaluated for every index, text and byte block properties included; their cases ignore it.
  const std::int32_t i = value.AsInt();
  switch (index) {
    case kObjText: d.text = TextOf(value); break;
    case kObjFont: d.font = BytesOf(value); break;
    case kObjTextColor: d.TextColor = i; break;
    case kObjPicture: d.picture = BytesOf(value); break;
    case kObjAutoGetTransColor: d.AutoGetTransColor = i; break;
    // The cast keeps all 32 bits, so -1 is held as 0xFFFFFFFF and the getter's reverse cast gives
    // -1 back.
    case kObjTransparentColor: d.TransparentColor = static_cast<std::uint32_t>(i); break;
    case kObjPlayGIF: d.PlayGIF = i; break;
    case kObjGIFDelay: d.GIFDelay = std::max(i, 0); break;
    case kObjGIFAutoDestroy: d.GIFAutoDestroy = i; break;
    case kObjTrendColor: d.TrendColor = i; break;
    case kObjTrendDepth: d.TrendDepth = std::clamp(i, 0, 100); break;
    case kObjLight: d.light = i; break;
    case kObjAlpha: d.alpha = std::clamp(i, 0, 100); break;
    case kObjZoom: d.zoom = std::max(i, 0); break;
    case kObjLayer: d.layer = i; break;
    // Limited, not wrapped round: 450 becomes 360, not 90.
    case kObjAngle: d.angle = std::clamp(i, -360, 360); break;
    case kObjRotateFollow: d.RotateFollow = i; break;
    case kObjTurnType: d.TurnType = std::clamp(i, 0, 3); break;
    case kObjExistTime: d.ExistTime = std::max(i, 0); break;
    case kObjCreateSound: d.CreateSound = BytesOf(value); break;
    case kObjDestroySound: d.DestroySound = BytesOf(value); break;
    case kObjCollideAllowed: d.CollideAllowed = i; break;
    case kObjCollidedSound: d.CollidedSound = BytesOf(value); break;
    case kObjType: d.type = i; break;
    default: break;
  }
}

std::optional<rt::PropertyValue> GetCartoonObjectProperty(const CartoonObjectData& d, int index) {
  using V = rt::PropertyValue;
  switch (index) {
    case kObjText: return V::Text(d.text);
    case kObjFont: return V::FromBytes(d.font);
    case kObjTextColor: return V::Int(d.TextColor);
    case kObjPicture: return V::FromBytes(d.picture);
    case kObjAutoGetTransColor: return V::Int(d.AutoGetTransColor);
    case kObjTransparentColor: return V::Int(static_cast<std::int32_t>(d.TransparentColor));
    case kObjPlayGIF: return V::Int(d.PlayGIF);
    case kObjGIFDelay: return V::Int(d.GIFDelay);
    case kObjGIFAutoDestroy: return V::Int(d.GIFAutoDestroy);
    case kObjTrendColor: return V::Int(d.TrendColor);
    case kObjTrendDepth: return V::Int(d.TrendDepth);
    case kObjLight: return V::Int(d.light);
    case kObjAlpha: return V::Int(d.alpha);
    case kObjZoom: return V::Int(d.zoom);
    case kObjLayer: return V::Int(d.layer);
    case kObjAngle: return V::Int(d.angle);
    case kObjRotateFollow: return V::Int(d.RotateFollow);
    case kObjTurnType: return V::Int(d.TurnType);
    case kObjExistTime: return V::Int(d.ExistTime);
    case kObjCreateSound: return V::FromBytes(d.CreateSound);
    case kObjDestroySound: return V::FromBytes(d.DestroySound);
    case kObjCollideAllowed: return V::Int(d.CollideAllowed);
    case kObjCollidedSound: return V::FromBytes(d.CollidedSound);
    case kObjType: return V::Int(d.type);
    default: return std::nullopt;
  }
}

// Text and picture exclude each other: once one has content the other is locked until the first is
// emptied. This is only an answer for a designer; SetCartoonObjectProperty does not consult it.
bool CartoonObjectPropertyEditable(const CartoonObjectData& d, int index) {
  const bool hasPicture = !d.picture.empty();
  const bool hasText = !d.text.empty();
  switch (index) {
    case kObjText: return !hasPicture;
    case kObjFont:
    case kObjTextColor: return hasText;
    case kObjPicture: return !hasText;
    // A colour picked by hand matters only while the automatic choice is off.
    case kObjTransparentColor: return hasPicture && d.AutoGetTransColor == 0;
    case kObjAutoGetTransColor:
    case kObjPlayGIF:
    case kObjGIFDelay:
    case kObjGIFAutoDestroy: return hasPicture;
    case kObjCollidedSound: return d.CollideAllowed != 0;
    // CollideAllowed falls through to here, so the switch that unlocks CollidedSound stays
    // editable itself. Indices such as -1 or 24 give false.
    default: return index >= 0 && index < kObjPropertyCount;
  }
}

}  // namespace sprite
