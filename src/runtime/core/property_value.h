// PropertyValue: one control setting as SetProperty and GetProperty pass it.
//
// A value is an integer (32-bit signed), a text (UTF-8) or a byte block (picture, cursor or
// sound bytes, font records). Every value owns its contents: a control that keeps a value keeps
// its own copy, so the writer may free what it passed at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

using Bytes = std::vector<std::uint8_t>;

class PropertyValue {
 public:
  enum class Kind : std::uint8_t { Integer, Text, ByteBlock };

  // The integer 0.
  PropertyValue() = default;
  static PropertyValue Int(std::int32_t value) {
    PropertyValue v;
    v.storage_.emplace<0>(value);
    return v;
  }
  static PropertyValue Text(std::string_view utf8) {
    PropertyValue v;
    v.storage_.emplace<1>(utf8);
    return v;
  }
  static PropertyValue FromBytes(std::span<const std::uint8_t> bytes) {
    PropertyValue v;
    v.storage_.emplace<2>(bytes.begin(), bytes.end());
    return v;
  }

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  // The integer, or 0 for a text or bytes.
  std::int32_t AsInt() const;
  // The text, or empty for an integer or bytes.
  const std::string& AsText() const;
  // The byte block; a text gives its UTF-8 bytes, an integer nothing.
  std::span<const std::uint8_t> AsBytes() const;

  bool operator==(const PropertyValue&) const = default;

 private:
  std::variant<std::int32_t, std::string, Bytes> storage_;
};

}  // namespace rt
