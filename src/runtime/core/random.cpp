#include "runtime/core/random.h"

namespace rt {
namespace {

SeedOffset& ProcessOffset() {
  static SeedOffset offset;  // the process-wide offset o, shared by every thread's seeding
  return offset;
}

RandomGenerator& ThreadGenerator() {
  thread_local RandomGenerator generator;  // each thread draws from a state of its own
  return generator;
}

}  // namespace

std::int32_t RandomGenerator::Draw() {
  state_ = state_ * 214013u + 2531011u;
  return static_cast<std::int32_t>((state_ >> 16) & 0x7FFFu);
}

std::int32_t RandomGenerator::Int(std::int32_t lo, std::int32_t hi) {
  if (lo < 0) lo = 0;
  if (hi < 0) hi = 0;
  if (lo > hi) std::swap(lo, hi);
  // hi - lo + 1 may reach 2^31: compute in 64 bits.
  std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
  return static_cast<std::int32_t>(lo + Draw() % span);
}

std::uint32_t SeedOffset::Next(std::uint32_t tick) {
  std::uint32_t o = offset_.load();
  std::uint32_t seed = 0;
  do {
    seed = tick + o;
  } while (!offset_.compare_exchange_weak(o, o + (seed % 256u) + 100u));
  return seed;
}

void SeedRandomFromTick(std::uint32_t tick) {
  ThreadGenerator() = RandomGenerator(ProcessOffset().Next(tick));
}

std::int32_t RandomInt(std::int32_t lo, std::int32_t hi) { return ThreadGenerator().Int(lo, hi); }

std::uint32_t RandomSeedOffset() { return ProcessOffset().value(); }

}  // namespace rt
