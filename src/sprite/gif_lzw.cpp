#include "sprite/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace sprite::gif {
namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;
// No string is longer: each entry is one index longer than an earlier code's string.
constexpr std::size_t kMaxString = kMaxCodes;

// Where each code's string lies: a literal's in kLiterals, an entry's in the output (every
// entry is the output of the code before it plus the first index of the code after, written
// one after the other). One copy serves both, so the decoder has no branch on the kind.
// The slot after the last code takes the entries a full table does not keep.
struct CodeTable {
  const std::uint8_t* where[kMaxCodes + 1];
  std::uint16_t length[kMaxCodes + 1];
};

// Every index in order, then room for a 16-byte read past the last: literal i's string is
// the byte at i (CopyString reads 16 bytes there; only the first counts).
constexpr std::array<std::uint8_t, 256 + 16> MakeLiterals() {
  std::array<std::uint8_t, 256 + 16> out{};
  for (int i = 0; i < 256; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return out;
}
alignas(16) constexpr std::array<std::uint8_t, 256 + 16> kLiterals = MakeLiterals();

// Codes least significant bit first, never reading past the last code byte. Bits wait in a
// 64-bit buffer, refilled a whole byte at a time (8 bytes in one load away from the end).
class CodeReader {
 public:
  explicit CodeReader(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()) {}

  // True when width more bits are left.
  bool Has(int width) {
    if (count_ < width) Refill();
    return count_ >= width;
  }

  // Has for the common step: true when width more bits are buffered or 8 bytes can be loaded
  // at once; false in the last few bytes, even with bits left (Has tells about those).
  bool HasQuickly(int width) {
    if (count_ >= width) return true;
    if (at_ + 8 > size_) return false;
    Refill();
    return true;
  }

  // The next code under mask, left in the buffer; HasQuickly or Has must have said so.
  int Peek(int mask) const { return static_cast<int>(bits_) & mask; }
  // Drops the next code of width bits.
  void Skip(int width) {
    bits_ >>= width;
    count_ -= width;
  }

  // The next code of width bits; Has(width) must have said so.
  int Take(int width) {
    const int code = Peek((1 << width) - 1);
    Skip(width);
    return code;
  }

 private:
  // Tops the buffer up to at least 56 bits, or with every byte left.
  void Refill() {
    if (at_ + 8 <= size_) {
      std::uint64_t word;
      std::memcpy(&word, data_ + at_, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      bits_ |= word << count_;
      const int bytes = (63 - count_) >> 3;
      at_ += static_cast<std::size_t>(bytes);
      count_ += 8 * bytes;
      return;
    }
    while (count_ <= 56 && at_ < size_) {
      bits_ |= std::uint64_t{data_[at_++]} << count_;
      count_ += 8;
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;        // the next byte to go into the buffer
  std::uint64_t bits_ = 0;    // buffered bits, the next code's lowest
  int count_ = 0;             // how many
};

// Copies a string of n indices from from to to; from + n <= to within the output, as every
// string is copied from output written before it (or from kLiterals). Short strings move as
// one 16-byte load and store: 16 bytes are always readable at from (kLiterals, or the output's
// slack) and writable at to (the slack); bytes past n are overwritten by later strings or lie
// in the slack.
inline void CopyString(const std::uint8_t* from, std::uint8_t* to, std::size_t n) {
  if (n <= 16) {
    std::uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
  } else {
    std::memcpy(to, from, n);
  }
}

// Marks in the length table the codes a string cannot be copied for as it stands: the clear
// and end codes and the entries not made yet. It is above any string a step copies at once,
// so the common step tests one length for all of them.
constexpr std::uint16_t kNoString = 0xFFFF;
// The longest string the common step copies: one 16-byte load and store.
constexpr std::size_t kQuickString = 16;
static_assert(kNoString > kMaxString);

}  // namespace

LzwResult DecodeLzw(std::span<const std::uint8_t> codes, int minCodeSize,
                    std::span<std::uint8_t> out, std::size_t pixelCount) {
  constexpr rt::Refusal kCodeSize = rt::Refusal::kGifLzwCodeSize;
  constexpr rt::Refusal kBadCode = rt::Refusal::kGifLzwBadCode;
  if (minCodeSize < 1 || minCodeSize > 11) return {LzwOutcome::kFailed, 0, kCodeSize};
  if (out.size() < pixelCount || out.size() - pixelCount < kLzwSlack) {
    return {LzwOutcome::kFailed, 0, kCodeSize};
  }
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  // On the stack (40 KiB): a heap block this size would come and go with every image.
  CodeTable table;
  const std::uint8_t** const where = table.where;
  std::uint16_t* const length = table.length;
  for (int i = 0; i < clear; ++i) {
    where[i] = kLiterals.data() + static_cast<std::size_t>(i & 0xFF);
    length[i] = 1;
  }
  std::fill(length + clear, length + kMaxCodes, kNoString);
  std::uint8_t* const buf = out.data();
  std::uint8_t* const limit = buf + pixelCount;
  // Below this a string of the common step fits whole: it need not be cut.
  std::uint8_t* const roomy = pixelCount > kQuickString ? limit - kQuickString : buf;

  CodeReader reader(codes);
  std::uint8_t* to = buf;   // where the next string goes; never beyond limit
  std::size_t prevLen = 0;  // the previous code's string, which ends at to: its length
  int width = 0;
  int mask = 0;             // the code bits: 2^width - 1
  int next = 0;             // the next free code
  const auto written = [&] { return static_cast<std::size_t>(to - buf); };

  // A new run of codes, at the start or after a clear code: the table forgets its entries,
  // and the first code (after any more clear codes) must be a literal, which adds none.
  // Nothing when it was, else the result to return.
  const auto startRun = [&]() -> std::optional<LzwResult> {
    if (next > 0) std::fill(length + clear + 2, length + next, kNoString);
    width = minCodeSize + 1;
    mask = (1 << width) - 1;
    next = clear + 2;
    int code;
    do {
      if (!reader.Has(width)) return LzwResult{LzwOutcome::kDataEnded, written()};
      code = reader.Take(width);
    } while (code == clear);
    if (code == end) return LzwResult{LzwOutcome::kEndCode, written()};
    if (code > clear) return LzwResult{LzwOutcome::kFailed, written(), kBadCode};
    if (to < limit) *to++ = *where[code];
    prevLen = 1;
    return std::nullopt;
  };

  if (const auto done = startRun()) return *done;
  for (;;) {
    // The common step: a string of the table of at most kQuickString indices, room for it, no
    // clear or end code, and an entry that does not widen the codes (minimum code size 1 starts
    // at the width's end; with the table full, the entry goes to the spare slot, next stays).
    for (;;) {
      if (!reader.HasQuickly(width)) break;
      const int code = reader.Peek(mask);
      const std::size_t len = length[code];
      if (len > kQuickString || to >= roomy || (next >= mask && next < kMaxCodes)) break;
      reader.Skip(width);
      CopyString(where[code], to, len);
      where[next] = to - prevLen;
      length[next] = static_cast<std::uint16_t>(prevLen + 1);
      next += next < kMaxCodes ? 1 : 0;
      prevLen = len;
      to += len;
    }

    // Any code at all.
    if (!reader.Has(width)) return {LzwOutcome::kDataEnded, written()};
    const int code = reader.Take(width);
    if (code == clear) {
      if (const auto done = startRun()) return *done;
      continue;
    }
    if (code == end) return {LzwOutcome::kEndCode, written()};
    const bool known = code < next;
    const std::size_t len = known ? length[code] : prevLen + 1;
    const std::size_t room = static_cast<std::size_t>(limit - to);
    if (room == 0) {
      // The image is full: the codes are only read on (and the previous string may have been
      // cut, so it need not lie whole before to).
    } else if (known) {
      CopyString(where[code], to, std::min(len, room));
    } else {
      // The previous string (which ends right here) and its own first index.
      CopyString(to - prevLen, to, std::min(prevLen, room));
      if (prevLen < room) to[prevLen] = to[-static_cast<std::ptrdiff_t>(prevLen)];
    }
    if (next < kMaxCodes) {
      // Where the previous string starts; once the output is cut no string is copied again.
      where[next] = to - std::min(prevLen, written());
      length[next] = static_cast<std::uint16_t>(prevLen + 1);
      ++next;
      if (next > mask && width < kMaxWidth) {
        ++width;
        mask = (1 << width) - 1;
      }
    }
    prevLen = len;
    to += std::min(len, room);
    if (code >= next) {
      // The code was beyond the next free one. An entry made after it would have it as its
      // prefix, which must be below the entry's own code: only the end of the image or a
      // clear code may follow.
      if (!reader.Has(width)) return {LzwOutcome::kDataEnded, written()};
      const int after = reader.Take(width);
      if (after == end) return {LzwOutcome::kEndCode, written()};
      if (after != clear) return {LzwOutcome::kFailed, written(), kBadCode};
      if (const auto done = startRun()) return *done;
    }
  }
}

}  // namespace sprite::gif
