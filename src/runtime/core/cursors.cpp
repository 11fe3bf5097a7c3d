/*
 * Sorts a pointer value by kind and then by length: integers and four-byte blocks select a
 * standard shape, longer or shorter blocks go through the icon reader, and each failure ends in
 * the default shape.
 */
#include "runtime/core/cursors.h"

#include <new>

#include "runtime/image/icon_reader.h"
#include "runtime/base/le_bytes.h"

namespace rt {
namespace {

CursorShape StandardShape(std::int32_t id) {
  CursorShape shape;
  shape.standard = id == kStandardHandId ? StandardCursor::Hand : StandardCursor::Arrow;
  return shape;
}

}  // namespace

CursorShape CursorFromPointerValue(const PropertyValue& value) {
  if (value.kind() == PropertyValue::Kind::Integer) return StandardShape(value.AsInt());
  if (value.kind() != PropertyValue::Kind::ByteBlock) return {};
  std::span<const std::uint8_t> bytes = value.AsBytes();
  if (bytes.empty()) return {};
  // Length alone decides here, before any decoding: the bytes 89 7F 00 00 read as 0x7F89, which is
  // 32649, the hand.
  if (bytes.size() == 4) {
    return StandardShape(LoadLe32Signed(bytes, 0));
  }
  std::optional<IconImage> icon = ReadBestIconImage(bytes);
  if (!icon || icon->image.empty()) return {};
  try {
    auto image = std::make_shared<CursorImage>();
    image->image = std::move(icon->image);
    image->hotspot = {icon->hotspotX, icon->hotspotY};
    CursorShape shape;
    // The image is held by shared pointer, so copies of the shape share its pixels.
    shape.image = std::move(image);
    return shape;
  } catch (const std::bad_alloc&) {
    return {};  // no memory for the shape: the arrow, as for bytes that do not decode
  }
}

}  // namespace rt
