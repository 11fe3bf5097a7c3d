// Random numbers: SeedRandom and RandomInt.
//
// Each thread has a generator of its own. Seeding with tick t sets the state to t + o, where o
// is a process-wide offset that starts at 0; after each seeding o += ((t + o) mod 256) + 100,
// so two seedings within one millisecond still differ. A draw advances the state as
// state * 214013 + 2531011 (mod 2^32) and yields (state >> 16) & 0x7FFF. RandomInt(lo, hi)
// replaces a negative bound by 0, swaps the bounds when lo > hi and yields
// lo + draw mod (hi - lo + 1). The runtime's SeedRandom() reads its own clock (Runtime).
#pragma once

#include <atomic>
#include <cstdint>

namespace rt {

// The generator itself, for one thread or one test.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint32_t state = 0) : state_(state) {}
  std::uint32_t state() const { return state_; }
  // The next value 0 to 32767.
  std::int32_t Draw();
  // lo to hi, both included, with the bound rules above.
  std::int32_t Int(std::int32_t lo, std::int32_t hi);

 private:
  std::uint32_t state_;
};

// The seeding offset rule; the process has one (SeedRandomFromTick uses it).
class SeedOffset {
 public:
  // The seed for tick t (t + o); advances o.
  std::uint32_t Next(std::uint32_t tick);
  std::uint32_t value() const { return offset_.load(); }

 private:
  std::atomic<std::uint32_t> offset_{0};
};

// Seeds the calling thread's generator from tick t through the process-wide offset.
void SeedRandomFromTick(std::uint32_t tick);
// A draw from the calling thread's generator (state 0 until it is seeded).
std::int32_t RandomInt(std::int32_t lo, std::int32_t hi);
// The process-wide offset now (for tests that check the rule).
std::uint32_t RandomSeedOffset();

}  // namespace rt
