// Virtual time: how a backend with a virtual clock and the runtime's worker threads agree on
// when the clock may move.
//
// A virtual clock (the headless backend's) moves only inside the backend's WaitEvent, and only
// while no worker runs: a worker that is busy (decoding, say) holds the clock still until it
// waits again (in Delay, or for a command handed to the main thread), so the same inputs give
// the same run. A backend with such a clock answers Backend::virtualTime() with its
// VirtualTime; the runtime, which knows when its workers wait, attaches its WorkerActivity
// there for as long as it exists. A backend on real time answers null and never hears of
// workers.
#pragma once

#include <cstdint>
#include <optional>

namespace rt {

// The runtime's side: what its workers are doing, as a virtual clock needs to know it.
class WorkerActivity {
 public:
  struct Idle {
    bool tasksPending = false;                   // the main thread has posted tasks to run
    std::optional<std::uint32_t> nextDeadline;   // the earliest end of a worker's Delay
  };
  // Blocks until every worker is waiting or finished, then tells what is pending. Main thread.
  virtual Idle WaitWorkersIdle() = 0;
  // The clock moved: waits that have reached their end are released (and count as running
  // from this moment). Main thread.
  virtual void ClockMoved() = 0;

 protected:
  ~WorkerActivity() = default;
};

// The backend's side: where the runtime's worker accounting is attached.
class VirtualTime {
 public:
  // Attaches the runtime's worker accounting (null: the runtime is going away, and the clock
  // moves from now on as if no worker existed). Main thread.
  virtual void AttachWorkers(WorkerActivity* activity) = 0;

 protected:
  ~VirtualTime() = default;
};

}  // namespace rt
