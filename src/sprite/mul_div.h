// MulDiv: a * b / c with the product in 64 bits, rounded to the nearest integer, halves away
// from zero. Every percent and per-mille computation of the sprite engine goes through it.
#pragma once

#include <cstdint>
#include <limits>

namespace sprite {

// c = 0, or a quotient that does not fit 32 bits, gives -1 (the conventional failure value).
constexpr std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const std::uint64_t up = p < 0 ? 0 - static_cast<std::uint64_t>(p) : static_cast<std::uint64_t>(p);
  const std::uint64_t uc = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c))
                                 : static_cast<std::uint64_t>(c);
  const std::uint64_t q = (up + uc / 2) / uc;
  if (q > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0)) {
    return -1;
  }
  return negative ? static_cast<std::int32_t>(0 - static_cast<std::int64_t>(q))
                  : static_cast<std::int32_t>(q);
}

static_assert(MulDiv(1, 500, 1000) == 1);
static_assert(MulDiv(-1, 500, 1000) == -1);
static_assert(MulDiv(1, 400, 1000) == 0);
static_assert(MulDiv(50, 255, 100) == 128);
static_assert(MulDiv(7, 3, 0) == -1);

}  // namespace sprite
