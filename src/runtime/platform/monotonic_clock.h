// MonotonicClock: the real tick count, CLOCK_MONOTONIC in milliseconds as a wrapping 32-bit
// value. Every backend that runs in real time uses it.
#pragma once

#include <time.h>

#include <cstdint>

#include "runtime/platform/clock.h"

namespace rt {

class MonotonicClock final : public Clock {
 public:
  std::uint32_t Now() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // wraps like the system tick count
  }
};

}  // namespace rt
