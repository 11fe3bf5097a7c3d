/*
 * Converts the transparent label's settings to and from stored bytes and property values. The
 * stored form has no field tags, so reader and writer must keep the same field order. Stored reads
 * and property writes share the zero-byte cut and the integer limits, so both routes leave the
 * same values for the same input. The font is carried as bytes without checking that it is a
 * usable record.
 */
#include "ui/trans_label_data.h"

#include <algorithm>

#include "runtime/core/stored_stream.h"

namespace ui {
namespace {

// The text "ab", a zero byte and "cd" becomes "ab"; text without a zero byte is returned whole.
std::string CutAtZero(std::string text) {
  const auto zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::span<const std::uint8_t> TextBytes(const std::string& s) {
  // The span only borrows the string's memory, so the string must outlive it and stay unchanged
  // while it is in use.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::int32_t ClampTo(std::int32_t v, std::int32_t most) {
  return std::clamp<std::int32_t>(v, 0, most);
}

// The largest value each integer setting takes; others are kept as given.
std::int32_t Clamped(int index, std::int32_t v) {
  // The index picks the limit: an alignment of 7 becomes 2, a word wrap of 7 becomes 1, and
  // negative values of either become 0.
  switch (index) {
    case kLabelHorizontalAlign:
    case kLabelVerticalAlign:
      return ClampTo(v, 2);
    case kLabelWordWrap:
      return ClampTo(v, 1);
    default:
      return v;
  }
}

}  // namespace

std::optional<TransLabelData> ReadTransLabelData(std::span<const std::uint8_t> stored) {
  TransLabelData d;
  if (stored.empty()) return d;
  rt::StoredStreamReader in(stored);
  // Unsigned comparison also refuses negative versions, since -1 turns into 0xFFFFFFFF.
  const auto version = static_cast<std::uint32_t>(in.I32());
  if (!in.ok() || version > static_cast<std::uint32_t>(kTransLabelDataVersion)) {
    return std::nullopt;
  }
  // The whole block is taken before the cut, so bytes after a zero are still consumed and the next
  // read starts at the text effect.
  const rt::Bytes caption = in.Block();
  d.caption = CutAtZero(std::string(caption.begin(), caption.end()));
  d.textEffect = in.I32();
  d.font = in.Block();
  d.textColor = static_cast<std::uint32_t>(in.I32());
  d.horizontalAlign = Clamped(kLabelHorizontalAlign, in.I32());
  d.wordWrap = Clamped(kLabelWordWrap, in.I32());
  d.verticalAlign = Clamped(kLabelVerticalAlign, in.I32());
  // Checked before anything is handed out, so a stream that ends early yields no half-read
  // settings.
  if (!in.ok()) return std::nullopt;
  return d;
}

rt::Bytes WriteTransLabelData(const TransLabelData& d) {
  rt::Bytes out;
  rt::PutStoredI32(out, kTransLabelDataVersion);
  // The length written is that of the caption as held, so a caption cut on reading is stored
  // shorter than it came in.
  rt::PutStoredBlock(out, TextBytes(d.caption));
  rt::PutStoredI32(out, d.textEffect);
  rt::PutStoredBlock(out, d.font);
  rt::PutStoredI32(out, static_cast<std::int32_t>(d.textColor));
  rt::PutStoredI32(out, d.horizontalAlign);
  rt::PutStoredI32(out, d.wordWrap);
  rt::PutStoredI32(out, d.verticalAlign);
  return out;
}

void SetTransLabelProperty(TransLabelData& data, int index, const rt::PropertyValue& value) {
  switch (index) {
    case kLabelCaption: {
      const auto b = value.AsBytes();
      // The same cut as in the reader, so a caption set at run time survives being written and
      // read back.
      data.caption = CutAtZero(std::string(b.begin(), b.end()));
      break;
    }
    case kLabelTextEffect:
      data.textEffect = value.AsInt();
      break;
    case kLabelFont: {
      const auto b = value.AsBytes();
      // Replaces only the bytes; a label holding a font built from them must rebuild it.
      data.font.assign(b.begin(), b.end());
      break;
    }
    case kLabelTextColor:
      data.textColor = static_cast<std::uint32_t>(value.AsInt());
      break;
    case kLabelHorizontalAlign:
      data.horizontalAlign = Clamped(index, value.AsInt());
      break;
    case kLabelWordWrap:
      data.wordWrap = Clamped(index, value.AsInt());
      break;
    case kLabelVerticalAlign:
      data.verticalAlign = Clamped(index, value.AsInt());
      break;
    default:
      break;
  }
}

std::optional<rt::PropertyValue> GetTransLabelProperty(const TransLabelData& data, int index) {
  switch (index) {
    case kLabelCaption:
      // Returned as a text although the setter takes it through its bytes.
      return rt::PropertyValue::Text(data.caption);
    case kLabelTextEffect:
      return rt::PropertyValue::Int(data.textEffect);
    case kLabelFont:
      return rt::PropertyValue::FromBytes(data.font);
    case kLabelTextColor:
      // Reverses the setter's cast bit for bit, so a colour with its top bit set reads as a
      // negative integer.
      return rt::PropertyValue::Int(static_cast<std::int32_t>(data.textColor));
    case kLabelHorizontalAlign:
      return rt::PropertyValue::Int(data.horizontalAlign);
    case kLabelWordWrap:
      return rt::PropertyValue::Int(data.wordWrap);
    case kLabelVerticalAlign:
      return rt::PropertyValue::Int(data.verticalAlign);
    default:
      return std::nullopt;
  }
}

}  // namespace ui
