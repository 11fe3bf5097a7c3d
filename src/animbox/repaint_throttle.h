// RepaintThrottle: how often the boxes' tick forces a repaint.
//
// Changes in a box only mark areas for painting; the tick of any box paints them at once when
// more than kRepaintThrottleMs have passed since the last repaint a tick forced, in any box.
// One throttle is shared by every box of one registration of the box type
// (RegisterCartoonBoxType), so all the boxes of one program share it and each runtime (each
// test) starts with its own, at 0. Main thread only, like the boxes.
#pragma once

#include <cstdint>

#include "runtime/platform/clock.h"

namespace animbox {

// The tick forces a repaint when more than this many ms passed since the last.
inline constexpr std::int32_t kRepaintThrottleMs = 100;

class RepaintThrottle {
 public:
  // Whether a repaint is due at `now`: more than kRepaintThrottleMs since the last (a signed
  // difference, so the tick count may wrap).
  bool Due(std::uint32_t now) const {
    return rt::TickDiff(now, lastUpdateTick_) > kRepaintThrottleMs;
  }
  // Notes that a tick forced a repaint at `now`.
  void Repainted(std::uint32_t now) { lastUpdateTick_ = now; }
  // The tick count of the last forced repaint; 0 before the first.
  std::uint32_t lastUpdateTick() const { return lastUpdateTick_; }

 private:
  std::uint32_t lastUpdateTick_ = 0;
};

}  // namespace animbox
