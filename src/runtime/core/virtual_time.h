// Virtual time: what a virtual-clock backend needs of the runtime's worker threads.
//
// A backend with a virtual clock (the headless backend) must move its clock only while no
// worker runs: a worker that is busy (decoding, say) holds the clock still until it waits again
// (in Delay, or for a command handed to the main thread), so the same inputs give the same run.
// The runtime, which knows when its workers wait, implements WorkerActivity; at construction it
// hands it to a backend that also implements VirtualTimeBackend.
#pragma once

#include <cstdint>
#include <optional>

namespace rt {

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

class VirtualTimeBackend {
 public:
  // The runtime's worker accounting; null when the runtime goes away.
  virtual void AttachWorkers(WorkerActivity* activity) = 0;

 protected:
  ~VirtualTimeBackend() = default;
};

}  // namespace rt
