// Reading and writing the stored forms of controls: little-endian i32 fields and blocks that
// carry an i32 length before their bytes.
//
// StoredStreamReader reads front to back; every read checks what is left first, and after the
// first failure every later read fails too, so a caller may read a whole record and test ok()
// once at the end. Lengths are checked against the bytes left and against the largest file the
// platform reads before anything is copied.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "runtime/core/property_value.h"
#include "runtime/base/le_bytes.h"
#include "runtime/base/limits.h"

namespace rt {

class StoredStreamReader {
 public:
  explicit StoredStreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  // Bytes not read yet.
  std::size_t left() const { return bytes_.size() - at_; }

  std::int32_t I32() {
    if (!ok_ || !RangeInside(at_, 4, bytes_.size())) {
      ok_ = false;
      return 0;
    }
    const std::int32_t v = LoadLe32Signed(bytes_, at_);
    at_ += 4;
    return v;
  }

  // An i32 length and that many bytes; a length <= 0 is an empty block. A length beyond the
  // data left (or beyond kMaxFileBytes) fails before anything is copied.
  Bytes Block() {
    const std::int32_t n = I32();
    if (!ok_ || n <= 0) return {};
    const auto size = static_cast<std::size_t>(n);
    if (size > kMaxFileBytes || !RangeInside(at_, size, bytes_.size())) {
      ok_ = false;
      return {};
    }
    Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
              bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

inline void PutStoredI32(Bytes& out, std::int32_t value) {
  for (const std::uint8_t b : Le32Bytes(static_cast<std::uint32_t>(value))) out.push_back(b);
}

// A block longer than an i32 length can say is cut to the longest one it can, so the stream
// stays readable.
inline void PutStoredBlock(Bytes& out, std::span<const std::uint8_t> block) {
  const std::size_t n =
      std::min<std::size_t>(block.size(), std::numeric_limits<std::int32_t>::max());
  PutStoredI32(out, static_cast<std::int32_t>(n));
  out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace rt
