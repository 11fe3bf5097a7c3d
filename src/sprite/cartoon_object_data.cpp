#include "sprite/cartoon_object_data.h"

#include <algorithm>
#include <limits>

#include "runtime/image/le_bytes.h"
#include "runtime/image/limits.h"
#include "runtime/text/font_record.h"

namespace sprite {
namespace {

// Reads the stream front to back; every read checks what is left first, and after the first
// failure every later read fails too.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }

  std::int32_t I32() {
    if (!ok_ || !rt::RangeInside(at_, 4, bytes_.size())) {
      ok_ = false;
      return 0;
    }
    const std::int32_t v = rt::LoadLe32Signed(bytes_, at_);
    at_ += 4;
    return v;
  }

  // An i32 length and that many bytes; a length <= 0 is an empty block. A length beyond the
  // data left (or beyond the largest file the platform reads) fails before anything is copied.
  rt::Bytes Block() {
    const std::int32_t n = I32();
    if (!ok_ || n <= 0) return {};
    const auto size = static_cast<std::size_t>(n);
    if (size > rt::kMaxFileBytes || !rt::RangeInside(at_, size, bytes_.size())) {
      ok_ = false;
      return {};
    }
    rt::Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return out;
  }

  std::string Text() {
    const rt::Bytes block = Block();
    return CutAtZero(std::string(block.begin(), block.end()));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void PutI32(rt::Bytes& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A block longer than an i32 length can say is cut to the longest one it can, so the stream
// stays readable.
void PutBlock(rt::Bytes& out, std::span<const std::uint8_t> block) {
  const std::size_t n =
      std::min<std::size_t>(block.size(), std::numeric_limits<std::int32_t>::max());
  PutI32(out, static_cast<std::int32_t>(n));
  out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
}

std::span<const std::uint8_t> TextBytes(const std::string& s) {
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
  if (stored.empty()) return d;
  StreamReader in(stored);
  const auto version = static_cast<std::uint32_t>(in.I32());
  if (!in.ok() || version > kCartoonObjectDataVersion) return std::nullopt;
  d.TextColor = in.I32();
  d.AutoGetTransColor = in.I32() != 0;
  d.TransparentColor = static_cast<std::uint32_t>(in.I32());
  d.alpha = in.I32();
  d.zoom = in.I32();
  d.PlayGIF = in.I32() != 0;
  d.GIFDelay = in.I32();
  d.GIFAutoDestroy = in.I32();
  d.TrendColor = in.I32();
  d.TrendDepth = in.I32();
  d.light = in.I32();
  d.layer = in.I32();
  d.angle = in.I32();
  d.RotateFollow = in.I32() != 0;
  d.ExistTime = in.I32();
  d.CollideAllowed = in.I32() != 0;
  if (version >= 2) d.type = in.I32();
  if (version >= 3) d.TurnType = in.I32();
  d.text = in.Text();
  d.font = in.Block();
  d.picture = in.Block();
  d.CreateSound = in.Block();
  d.DestroySound = in.Block();
  d.CollidedSound = in.Block();
  if (!in.ok()) return std::nullopt;
  return d;
}

rt::Bytes WriteCartoonObjectData(const CartoonObjectData& d) {
  rt::Bytes out;
  out.reserve(19 * 4 + 6 * 4 + d.text.size() + d.font.size() + d.picture.size() +
              d.CreateSound.size() + d.DestroySound.size() + d.CollidedSound.size());
  PutI32(out, static_cast<std::int32_t>(kCartoonObjectDataVersion));
  PutI32(out, d.TextColor);
  PutI32(out, d.AutoGetTransColor ? 1 : 0);
  PutI32(out, static_cast<std::int32_t>(d.TransparentColor));
  PutI32(out, d.alpha);
  PutI32(out, d.zoom);
  PutI32(out, d.PlayGIF ? 1 : 0);
  PutI32(out, d.GIFDelay);
  PutI32(out, d.GIFAutoDestroy);
  PutI32(out, d.TrendColor);
  PutI32(out, d.TrendDepth);
  PutI32(out, d.light);
  PutI32(out, d.layer);
  PutI32(out, d.angle);
  PutI32(out, d.RotateFollow ? 1 : 0);
  PutI32(out, d.ExistTime);
  PutI32(out, d.CollideAllowed ? 1 : 0);
  PutI32(out, d.type);
  PutI32(out, d.TurnType);
  PutBlock(out, TextBytes(d.text));
  PutBlock(out, d.font);
  PutBlock(out, d.picture);
  PutBlock(out, d.CreateSound);
  PutBlock(out, d.DestroySound);
  PutBlock(out, d.CollidedSound);
  return out;
}

std::optional<rt::Bytes> ConvertCartoonObjectTexts(std::span<const std::uint8_t> stored,
                                                   const rt::TextConverter& convert) {
  std::optional<CartoonObjectData> d = ReadCartoonObjectData(stored);
  if (!d) return std::nullopt;
  if (convert) {
    if (!d->text.empty()) d->text = CutAtZero(convert(d->text));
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
  const std::int32_t i = value.AsInt();
  switch (index) {
    case kObjText: d.text = TextOf(value); break;
    case kObjFont: d.font = BytesOf(value); break;
    case kObjTextColor: d.TextColor = i; break;
    case kObjPicture: d.picture = BytesOf(value); break;
    case kObjAutoGetTransColor: d.AutoGetTransColor = i != 0; break;
    case kObjTransparentColor: d.TransparentColor = static_cast<std::uint32_t>(i); break;
    case kObjPlayGIF: d.PlayGIF = i != 0; break;
    case kObjGIFDelay: d.GIFDelay = std::max(i, 0); break;
    case kObjGIFAutoDestroy: d.GIFAutoDestroy = i; break;
    case kObjTrendColor: d.TrendColor = i; break;
    case kObjTrendDepth: d.TrendDepth = std::clamp(i, 0, 100); break;
    case kObjLight: d.light = i; break;
    case kObjAlpha: d.alpha = std::clamp(i, 0, 100); break;
    case kObjZoom: d.zoom = std::max(i, 0); break;
    case kObjLayer: d.layer = i; break;
    case kObjAngle: d.angle = std::clamp(i, -360, 360); break;
    case kObjRotateFollow: d.RotateFollow = i != 0; break;
    case kObjTurnType: d.TurnType = std::clamp(i, 0, 3); break;
    case kObjExistTime: d.ExistTime = std::max(i, 0); break;
    case kObjCreateSound: d.CreateSound = BytesOf(value); break;
    case kObjDestroySound: d.DestroySound = BytesOf(value); break;
    case kObjCollideAllowed: d.CollideAllowed = i != 0; break;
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
    case kObjAutoGetTransColor: return V::Int(d.AutoGetTransColor ? 1 : 0);
    case kObjTransparentColor: return V::Int(static_cast<std::int32_t>(d.TransparentColor));
    case kObjPlayGIF: return V::Int(d.PlayGIF ? 1 : 0);
    case kObjGIFDelay: return V::Int(d.GIFDelay);
    case kObjGIFAutoDestroy: return V::Int(d.GIFAutoDestroy);
    case kObjTrendColor: return V::Int(d.TrendColor);
    case kObjTrendDepth: return V::Int(d.TrendDepth);
    case kObjLight: return V::Int(d.light);
    case kObjAlpha: return V::Int(d.alpha);
    case kObjZoom: return V::Int(d.zoom);
    case kObjLayer: return V::Int(d.layer);
    case kObjAngle: return V::Int(d.angle);
    case kObjRotateFollow: return V::Int(d.RotateFollow ? 1 : 0);
    case kObjTurnType: return V::Int(d.TurnType);
    case kObjExistTime: return V::Int(d.ExistTime);
    case kObjCreateSound: return V::FromBytes(d.CreateSound);
    case kObjDestroySound: return V::FromBytes(d.DestroySound);
    case kObjCollideAllowed: return V::Int(d.CollideAllowed ? 1 : 0);
    case kObjCollidedSound: return V::FromBytes(d.CollidedSound);
    case kObjType: return V::Int(d.type);
    default: return std::nullopt;
  }
}

bool CartoonObjectPropertyEditable(const CartoonObjectData& d, int index) {
  const bool hasPicture = !d.picture.empty();
  const bool hasText = !d.text.empty();
  switch (index) {
    case kObjText: return !hasPicture;
    case kObjFont:
    case kObjTextColor: return hasText;
    case kObjPicture: return !hasText;
    case kObjTransparentColor: return hasPicture && !d.AutoGetTransColor;
    case kObjAutoGetTransColor:
    case kObjPlayGIF:
    case kObjGIFDelay:
    case kObjGIFAutoDestroy: return hasPicture;
    case kObjCollidedSound: return d.CollideAllowed;
    default: return index >= 0 && index < kObjPropertyCount;
  }
}

}  // namespace sprite
