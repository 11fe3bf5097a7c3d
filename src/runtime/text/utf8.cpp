/*
 * Decodes one code point per call, taking the length and first bits from the lead byte and six
 * more bits from each continuation byte.
 */
#include "runtime/text/utf8.h"

namespace rt {

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;  // smallest value a sequence of this length may carry
  if ((lead & 0xE0u) == 0xC0u) {
    length = 2, cp = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    length = 3, cp = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    length = 4, cp = lead & 0x07u, least = 0x10000;
  } else {
    ++pos;
    return kReplacementChar;
  }
  // Checked before the loop so that byte(pos + i) stays inside text.
  if (text.size() - pos < length) {
    ++pos;
    return kReplacementChar;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned c = byte(pos + i);
    if ((c & 0xC0u) != 0x80u) {
      ++pos;
      return kReplacementChar;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // The bytes C0 80 give cp 0, below least 0x80, so pos moves by one and the 80 is rejected on the
  // next call.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementChar;
  }
  pos += length;
  return cp;
}

}  // namespace rt
