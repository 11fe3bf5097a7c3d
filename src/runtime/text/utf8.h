// UTF-8 decoding for drawing text: every byte string gives a sequence of code points.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// Decodes the code point that starts at text[pos] and moves pos past it. A byte that does not
// start a valid, shortest-form sequence of a scalar value (a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, a value above U+10FFFF) gives kReplacementChar and
// moves pos by one byte. Never reads past text.size(); pos must be below it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace rt
