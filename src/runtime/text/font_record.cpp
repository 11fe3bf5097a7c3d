#include "runtime/text/font_record.h"

#include <algorithm>
#include <cstring>

#include "runtime/base/le_bytes.h"

namespace rt {
namespace {

// Field offsets of the stored form.
constexpr std::size_t kHeightAt = 0;
constexpr std::size_t kWidthAt = 4;
constexpr std::size_t kEscapementAt = 8;
constexpr std::size_t kOrientationAt = 12;
constexpr std::size_t kWeightAt = 16;
constexpr std::size_t kItalicAt = 20;
constexpr std::size_t kFaceNameAt = 28;
constexpr std::size_t kFaceNameBytes = kFontRecordSize - kFaceNameAt;

void WriteI32(std::span<std::uint8_t> b, std::size_t at, std::int32_t value) {
  StoreLe32(b, at, static_cast<std::uint32_t>(value));
}

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8 sequence, so a
// cut name stays readable.
std::size_t CutAtCharBoundary(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return s.size();
  std::size_t n = limit;
  // Back up over continuation bytes to the lead byte of the sequence that would be split.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0u) == 0x80u) --n;
  return n == 0 ? limit : n;
}

}  // namespace

std::optional<FontRecord> FontRecord::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kFontRecordSize) return std::nullopt;
  FontRecord r;
  r.height = LoadLe32Signed(bytes, kHeightAt);
  r.width = LoadLe32Signed(bytes, kWidthAt);
  r.escapement = LoadLe32Signed(bytes, kEscapementAt);
  r.orientation = LoadLe32Signed(bytes, kOrientationAt);
  r.weight = LoadLe32Signed(bytes, kWeightAt);
  r.italic = bytes[kItalicAt + 0];
  r.underline = bytes[kItalicAt + 1];
  r.strikeOut = bytes[kItalicAt + 2];
  r.charSet = bytes[kItalicAt + 3];
  r.outPrecision = bytes[kItalicAt + 4];
  r.clipPrecision = bytes[kItalicAt + 5];
  r.quality = bytes[kItalicAt + 6];
  r.pitchAndFamily = bytes[kItalicAt + 7];
  const std::span<const std::uint8_t> face = bytes.subspan(kFaceNameAt, kFaceNameBytes);
  const auto end = std::find(face.begin(), face.end(), std::uint8_t{0});
  r.faceName.assign(face.begin(), end);
  return r;
}

std::array<std::uint8_t, kFontRecordSize> FontRecord::Serialize() const {
  std::array<std::uint8_t, kFontRecordSize> out{};
  const std::span<std::uint8_t> b(out);
  WriteI32(b, kHeightAt, height);
  WriteI32(b, kWidthAt, width);
  WriteI32(b, kEscapementAt, escapement);
  WriteI32(b, kOrientationAt, orientation);
  WriteI32(b, kWeightAt, weight);
  const std::uint8_t flags[] = {italic,       underline,     strikeOut, charSet,
                                outPrecision, clipPrecision, quality,   pitchAndFamily};
  std::copy(std::begin(flags), std::end(flags), out.begin() + kItalicAt);
  // The stored name ends at its first zero byte and always keeps one terminating zero.
  std::string_view name(faceName);
  name = name.substr(0, std::min(name.find('\0'), name.size()));
  const std::size_t n = CutAtCharBoundary(name, kFaceNameBytes - 1);
  std::memcpy(out.data() + kFaceNameAt, name.data(), n);
  return out;
}

}  // namespace rt
