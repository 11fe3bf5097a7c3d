#include "sprite/gif_lzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace sprite::gif {
namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;
// No string is longer: each entry is one index longer than an earlier code's string.
constexpr std::size_t kMaxString = kMaxCodes;

// Where each code's string lies: a literal's in kLiterals, an entry's in the output (every
// entry is the output of the code before it plus the first index of the code after, written
// one after the other). One copy serves both, so the decoder has no branch on the kind.
struct CodeTable {
  const std::uint8_t* where[kMaxCodes];
  std::uint16_t length[kMaxCodes];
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

  // The next code of width bits; Has(width) must have said so.
  int Take(int width) {
    const int code = static_cast<int>(bits_ & ((std::uint64_t{1} << width) - 1));
    bits_ >>= width;
    count_ -= width;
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

// Copies a string of len indices from from to to; from + len <= to within the output, as
// every string is copied from output written before it (or from kLiterals). Short strings
// move as one 16-byte load and store: 16 bytes are always readable at from (kLiterals,
// or the output's slack) and writable at to (the slack); bytes past len are overwritten by
// later strings or lie in the slack.
inline void CopyString(const std::uint8_t* from, std::uint8_t* to, std::size_t len) {
  if (len <= 16) {
    std::uint8_t chunk[16];
    std::memcpy(chunk, from, 16);
    std::memcpy(to, chunk, 16);
  } else {
    std::memcpy(to, from, len);
  }
}

}  // namespace

LzwResult DecodeLzw(std::span<const std::uint8_t> codes, int minCodeSize,
                    std::span<std::uint8_t> out, std::size_t pixelCount) {
  constexpr rt::Refusal kCodeSize = rt::Refusal::kGifLzwCodeSize;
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
  std::uint8_t* const buf = out.data();

  CodeReader reader(codes);
  int width = minCodeSize + 1;
  int next = clear + 2;
  int prev = -1;            // the previous code as read; -1 at the start and after a clear code
  std::size_t pos = 0;      // indices written so far
  std::size_t prevPos = 0;  // where the previous code's output starts
  std::size_t prevLen = 0;  // and its length
  while (reader.Has(width)) {
    const int code = reader.Take(width);
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) return {LzwOutcome::kEndCode, pos};
    if (prev < 0) {
      // With no previous string only the literal codes have one (clear + 2 is not made yet).
      if (code > clear) return {LzwOutcome::kFailed, pos, rt::Refusal::kGifLzwBadCode};
      if (pos < pixelCount) buf[pos] = *where[code];
      prevPos = pos;
      prevLen = 1;
      pos = std::min(pos + 1, pixelCount);
      prev = code;
      continue;
    }
    const bool known = code < next;
    const std::size_t len = known ? length[code] : prevLen + 1;
    if (pixelCount - pos > kMaxString) {
      // Room for any string: nothing to cut.
      if (known) {
        CopyString(where[code], buf + pos, len);
      } else {
        CopyString(buf + prevPos, buf + pos, prevLen);
        buf[pos + prevLen] = buf[prevPos];
      }
    } else if (pos < pixelCount) {
      const std::size_t room = pixelCount - pos;
      if (known) {
        CopyString(where[code], buf + pos, std::min(len, room));
      } else {
        // The previous string (which ends right here) and its own first index.
        CopyString(buf + prevPos, buf + pos, std::min(prevLen, room));
        if (prevLen < room) buf[pos + prevLen] = buf[prevPos];
      }
    }
    if (next < kMaxCodes) {
      // The new entry's prefix is the previous code, which must be below it: a code beyond
      // the next free one names an entry the table has not reached.
      if (prev >= next) return {LzwOutcome::kFailed, pos, rt::Refusal::kGifLzwBadCode};
      where[next] = buf + prevPos;
      length[next] = static_cast<std::uint16_t>(prevLen + 1);
      ++next;
      if (next >= (1 << width) && width < kMaxWidth) ++width;
    }
    prevPos = pos;
    prevLen = len;
    pos = std::min(pos + len, pixelCount);
    prev = code;
  }
  return {LzwOutcome::kDataEnded, pos};
}

}  // namespace sprite::gif
