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

// Each index as a 16-byte string for the copies in CopyString; only the first byte counts.
constexpr std::array<std::uint8_t, 256 * 16> MakeLiterals() {
  std::array<std::uint8_t, 256 * 16> out{};
  for (int i = 0; i < 256; ++i)
    out[static_cast<std::size_t>(i) * 16] = static_cast<std::uint8_t>(i);
  return out;
}
alignas(16) constexpr std::array<std::uint8_t, 256 * 16> kLiterals = MakeLiterals();

// Codes least significant bit first, never reading past the last code byte.
class CodeReader {
 public:
  explicit CodeReader(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()), totalBits_(bytes.size() * 8) {}

  bool Has(int width) const { return bitPos_ + static_cast<std::size_t>(width) <= totalBits_; }

  // The next code of width bits; Has(width) must hold.
  int Take(int width) {
    const std::size_t byte = bitPos_ >> 3;
    std::uint32_t window = 0;
    if (byte + 4 <= size_) {
      std::memcpy(&window, data_ + byte, 4);
      if constexpr (std::endian::native == std::endian::big) window = __builtin_bswap32(window);
    } else {
      for (std::size_t i = 0; byte + i < size_ && i < 4; ++i) {
        window |= static_cast<std::uint32_t>(data_[byte + i]) << (8 * i);
      }
    }
    const int code = static_cast<int>((window >> (bitPos_ & 7)) & ((1u << width) - 1));
    bitPos_ += static_cast<std::size_t>(width);
    return code;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t totalBits_;
  std::size_t bitPos_ = 0;
};

// Copies a string of len indices from from to to; from + len <= to within the output, as
// every string is copied from output written before it (or from kLiterals). Short strings
// move as one 16-byte load and store: 16 bytes are always readable at from (kLiterals rows,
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
    where[i] = kLiterals.data() + static_cast<std::size_t>(i & 0xFF) * 16;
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
