// The LZW code stream of one GIF image, decoded into its index buffer.
//
// Codes are read least significant bit first from the image's code bytes (its data sub-blocks
// joined). The first code width is minCodeSize + 1 bits; the clear code is 2^minCodeSize and
// the end code the one after it. A clear code resets the width and the table; the code after
// it (and the first code of the stream) must be a literal and is output as it is; literals
// above 255 (minimum code sizes 9 to 11) keep their low 8 bits, as indices are bytes. A known code
// outputs its string and adds the previous string plus that string's first index; a code at
// or beyond the next free one outputs the previous string plus its own first index and adds
// that. Each new entry's prefix is the code read before it, and it must be below the entry's
// own code: a code beyond the next free one may end the image (the end code, the data's end)
// or be followed by a clear code, but any code after it that adds an entry fails the image.
// (Codes 4, 1, 7, 0 with clear code 4: 7 outputs 1 1, and 0 would add entry 7 with prefix 7.)
// The width grows by one bit when the next free code reaches 2^width, up to 12 bits; a
// full table of 4096 entries adds nothing more until a clear code, and decoding goes on.
//
// Every table entry is the previous code's output plus one index, so the table keeps where
// that output lies in the buffer and a code's string is one forward copy of earlier output. Indices
// beyond the buffer's pixel count are dropped; the codes are still read to the end code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"

namespace sprite::gif {

// Bytes an index buffer needs beyond its pixels: strings are copied in whole 16-byte steps.
inline constexpr std::size_t kLzwSlack = 16;

enum class LzwOutcome {
  kEndCode,    // the end code was read
  kDataEnded,  // the code bytes ran out before the end code: the image ends there
  kFailed,     // a code with no string (after a clear code, above clear + 1), an entry whose
               // prefix is not below its own code, or a minimum code size outside 1..11 (12
               // leaves no room in a 12-bit code)
};

struct LzwResult {
  LzwOutcome outcome = LzwOutcome::kFailed;
  // How many indices were written to the buffer (at most its pixel count).
  std::size_t decoded = 0;
  // With kFailed: kGifLzwCodeSize for the minimum code size (or an index buffer without its
  // slack), kGifLzwBadCode for a code with no string or an entry with a prefix not below it.
  rt::Refusal refusal = rt::Refusal::kGifLzwBadCode;
};

// Decodes the code stream in codes into out[0, pixelCount). out must hold at least
// pixelCount + kLzwSlack bytes (else kFailed); bytes past the decoded count are left undefined.
[[nodiscard]] LzwResult DecodeLzw(std::span<const std::uint8_t> codes, int minCodeSize,
                                  std::span<std::uint8_t> out, std::size_t pixelCount);

}  // namespace sprite::gif
