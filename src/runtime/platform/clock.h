// Clock: the system's 32-bit millisecond tick count.
//
// Ticks wrap after about 49.7 days: deadlines compare unsigned through TickReached, elapsed
// times are signed 32-bit differences (TickDiff). The real clock is a monotonic clock in
// milliseconds; the headless backend's clock is virtual and moves only when its loop moves it.
#pragma once

#include <cstdint>

namespace rt {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current tick count. Callable from any thread.
  virtual std::uint32_t Now() const = 0;
};

// later - earlier as a signed 32-bit difference, correct across the wrap.
constexpr std::int32_t TickDiff(std::uint32_t later, std::uint32_t earlier) {
  return static_cast<std::int32_t>(later - earlier);
}
// Whether now is at or after deadline (within half the tick range).
constexpr bool TickReached(std::uint32_t now, std::uint32_t deadline) {
  return TickDiff(now, deadline) >= 0;
}

}  // namespace rt
