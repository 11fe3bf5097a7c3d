/*
 * Converts the picture button's settings to and from stored bytes and property values. Reader and
 * writer go through the fields in the same order, so a change to one needs the same change in the
 * other. Stored reads and property writes share one clamp for the two flags, while the writer puts
 * out whatever it is given. Pictures pass through as plain bytes and are not decoded here.
 */
#include "ui/pic_btn_data.h"

#include <algorithm>

#include "runtime/core/stored_stream.h"

namespace ui {
namespace {

// Out-of-range values go to the nearer end: -1 becomes 0 and 7 becomes 1.
std::int32_t ClampFlag(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 1); }

rt::Bytes BytesOf(const rt::PropertyValue& value) {
  const auto b = value.AsBytes();
  return rt::Bytes(b.begin(), b.end());
}

// The picture field of an own index (const or not), or null for the other settings.
template <class Data>
auto* Picture(Data& data, int index) {
  using Field = decltype(&data.normalPicture);
  switch (index) {
    case kPicBtnNormalPicture:
      return &data.normalPicture;
    case kPicBtnHoverPicture:
      return &data.hoverPicture;
    case kPicBtnPressedPicture:
      return &data.pressedPicture;
    case kPicBtnDisabledPicture:
      return &data.disabledPicture;
    default:
      // The cast gives this return the same pointer type as the cases above; deduction of the
      // return type fails on a bare nullptr.
      return static_cast<Field>(nullptr);
  }
}

}  // namespace

std::optional<PicBtnData> ReadPicBtnData(std::span<const std::uint8_t> stored) {
  PicBtnData d;
  if (stored.empty()) return d;
  rt::StoredStreamReader in(stored);
  // As unsigned, a stored -1 becomes 0xFFFFFFFF and is refused as too new. Version 0 passes and is
  // read with the version 1 layout.
  const auto version = static_cast<std::uint32_t>(in.I32());
  if (!in.ok() || version > static_cast<std::uint32_t>(kPicBtnDataVersion)) return std::nullopt;
  d.toggleMode = ClampFlag(in.I32());
  d.latched = ClampFlag(in.I32());
  d.normalPicture = in.Block();
  d.hoverPicture = in.Block();
  d.pressedPicture = in.Block();
  d.disabledPicture = in.Block();
  d.transparentColor = static_cast<std::uint32_t>(in.I32());
  // One check covers all the reads since the version, so a cut anywhere drops the partly filled
  // settings as a whole.
  if (!in.ok()) return std::nullopt;
  return d;
}

rt::Bytes WritePicBtnData(const PicBtnData& d) {
  rt::Bytes out;
  rt::PutStoredI32(out, kPicBtnDataVersion);
  rt::PutStoredI32(out, d.toggleMode);
  rt::PutStoredI32(out, d.latched);
  rt::PutStoredBlock(out, d.normalPicture);
  rt::PutStoredBlock(out, d.hoverPicture);
  rt::PutStoredBlock(out, d.pressedPicture);
  rt::PutStoredBlock(out, d.disabledPicture);
  rt::PutStoredI32(out, static_cast<std::int32_t>(d.transparentColor));
  return out;
}

bool SetPicBtnProperty(PicBtnData& data, int index, const rt::PropertyValue& value) {
  switch (index) {
    case kPicBtnToggleMode:
    case kPicBtnLatched: {
      std::int32_t& field = index == kPicBtnToggleMode ? data.toggleMode : data.latched;
      const std::int32_t v = ClampFlag(value.AsInt());
      // Compared after clamping, so writing 5 over a stored 1 reports no change.
      if (field == v) return false;
      field = v;
      return true;
    }
    case kPicBtnTransparentColor: {
      // The cast keeps all 32 bits: the integer -16777216 is stored as 0xFF000000, which means no
      // colour.
      const auto v = static_cast<std::uint32_t>(value.AsInt());
      if (data.transparentColor == v) return false;
      data.transparentColor = v;
      return true;
    }
    default: {
      rt::Bytes* picture = Picture(data, index);
      if (picture == nullptr) return false;
      rt::Bytes v = BytesOf(value);
      // Compares the whole contents, so writing the same picture file again reports no change.
      if (*picture == v) return false;
      *picture = std::move(v);
      return true;
    }
  }
}

std::optional<rt::PropertyValue> GetPicBtnProperty(const PicBtnData& data, int index) {
  switch (index) {
    case kPicBtnToggleMode:
      return rt::PropertyValue::Int(data.toggleMode);
    case kPicBtnLatched:
      return rt::PropertyValue::Int(data.latched);
    case kPicBtnTransparentColor:
      return rt::PropertyValue::Int(static_cast<std::int32_t>(data.transparentColor));
    default: {
      const rt::Bytes* picture = Picture(data, index);
      // Nothing means an unknown index; a picture that is not set comes back as empty bytes
      // instead.
      if (picture == nullptr) return std::nullopt;
      return rt::PropertyValue::FromBytes(*picture);
    }
  }
}

}  // namespace ui
