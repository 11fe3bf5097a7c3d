// Runtime: the platform the game and its controls stand on.
//
// One Runtime per program, made on the main thread over a Backend (SDL2 or headless) and
// destroyed there. It holds the control types, the loaded windows and the event bindings, runs
// the message loop, and offers the commands the game calls. Threads: everything is main-thread
// only unless its comment says otherwise.
//
// The loop (Run, and the nested loops of Delay and ShowMessageBox) does, over and over: run the
// tasks posted by other threads, fire the due timers, paint the invalid areas, then sleep in
// Backend::WaitEvent until the next input, the next timer beat, the end of the nested wait or
// a posted task, and dispatch what came. Nothing is polled, so an idle window costs next to no
// CPU. Nested loops are re-entrant: a handler may Delay inside a Delay.
//
// Worker threads (StartThread) never touch a control directly: each command a worker issues
// (RunOnMainThread, SetProperty) is handed to the main thread's queue and the worker waits for
// its result. StopThread marks the worker stopped under the queue's lock and drops its queued
// commands, so once it has returned the worker issues no further command, no command runs half,
// and StopThread never waits for the main thread; the stopped worker's waits end at once and
// its later command calls return at once without effect. The runtime stops and joins every
// worker when it is destroyed. On a backend with a virtual clock (Backend::virtualTime) the
// runtime attaches its worker accounting there, so that clock moves only while every worker
// waits (virtual_time.h).
//
// The runtime keeps the list of windows and what outlives a single window (bindings, the open
// message boxes, the things destroyed but not yet freed); each window keeps its own rules and
// each control its own state (window.h, control.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/core/events.h"
#include "runtime/core/property_value.h"
#include "runtime/core/units.h"
#include "runtime/core/window.h"
#include "runtime/platform/backend.h"
#include "runtime/platform/virtual_time.h"

namespace rt {

// A worker thread's handle: a non-zero integer; 0 names no thread (a failed start).
using ThreadHandle = std::uint32_t;
using ThreadRoutine = std::function<void(std::int32_t parameter)>;

class Runtime final : private WorkerActivity {
 public:
  // Made on the main thread (which becomes the runtime's main thread) over a backend that
  // outlives it; attaches its worker accounting to the backend's virtual time, if it has one.
  explicit Runtime(Backend& backend);
  // Stops every worker and joins it, then closes every window without raising events.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The machine under it, as it was given.
  Backend& backend() const { return backend_; }
  // The 32-bit millisecond tick count of the backend's clock. Any thread.
  std::uint32_t Now() const { return backend_.clock().Now(); }
  // The tick at which the runtime was made: the origin of the 64 Hz beat (timers.h).
  std::uint32_t beatOrigin() const { return beatOrigin_; }
  // Whether the caller is the thread that made the runtime. Any thread.
  bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // --- Units, windows, events ----------------------------------------------------------------
  // The control types LoadWindow makes controls of, by name.
  ControlRegistry& controlTypes() { return types_; }
  // Loads a window: creates it (hidden, centred unless a position is given), sets its icon,
  // starts its music, creates its controls in order through their types' factories, stacks
  // them, binds its events, shows it and raises its Created event once. Returns the window, or
  // null when the backend gives no window, a type is unknown or a factory fails (nothing of
  // the window is left then, and no event is raised). Created's handler may close it: the
  // result is then null too.
  Window* LoadWindow(const WindowDescription& description);
  // The loaded window with that form id (the newest if several), or null.
  Window* FindWindow(std::uint32_t windowId) const;
  // Every window the runtime holds, the oldest first (a closing one included).
  std::vector<Window*> windows() const;
  // The control a UnitRef names, or null.
  Control* FindControl(UnitRef unit) const;
  // Destroys one control (Control::Destroy: its OnDestroy runs, it leaves the window; the
  // memory goes later).
  void DestroyControl(UnitRef unit);
  // Adds or replaces a binding of a loaded window (unit 0: the window's own events).
  void Bind(std::uint32_t windowId, EventBinding binding);
  // Runs the handler bound to the record's (window, unit, index), if any. Returns whether one
  // ran. Main thread.
  bool RouteEvent(EventRecord& record);
  // Whether a handler is bound to the record's (window, unit, index). Main thread.
  bool Binds(const EventRecord& record) const;

  // --- Property writes -----------------------------------------------------------------------
  // Writes property `index` of the control (common 0 to 7, own from 8). Any thread: a write
  // from another thread runs on the main thread exactly as one made there, and writes take
  // effect in the order they were asked for (a worker's write waits until it has been applied,
  // or dropped when the worker is stopped). A control that does not exist: nothing.
  void SetProperty(UnitRef unit, int index, const PropertyValue& value);
  // Reads property `index`; nothing for a missing control or index. Main thread.
  std::optional<PropertyValue> GetProperty(UnitRef unit, int index) const;

  // --- The loop ------------------------------------------------------------------------------
  // Runs the loop until the last window is gone.
  void Run();
  // Main thread: returns after ms milliseconds, the loop running meanwhile, or sooner once the
  // last window is gone (nothing is left to dispatch then). Worker: a wait of
  // ms that a StopThread ends at once. Other threads: a plain sleep. ms <= 0 returns at once
  // (the main thread still runs one round of the loop).
  void Delay(std::int32_t ms);
  // Queues fn to run on the main thread, in order with every other posted task. Any thread.
  void PostTask(std::function<void()> fn);
  // Runs fn on the main thread and waits for it: at once when called there; from another thread
  // the call is queued (in order with every posted task) and waited for. It returns false
  // without running fn when the calling worker is stopped before fn has begun, or the runtime
  // is shutting down; a fn that has begun always runs to its end before the call returns (no
  // command is left half done, and fn may safely use the caller's locals). Any thread.
  bool RunOnMainThread(const std::function<void()>& fn);
  // The window under the pointer now (from Backend::QueryPointer) and the control there.
  struct PointerTarget {
    Window* window = nullptr;
    Control* control = nullptr;
    Point position;  // the window's client pixels
  };
  PointerTarget UnderPointer() const;

  // --- Threads -------------------------------------------------------------------------------
  // Starts routine(parameter) on a worker thread; 0 when the thread cannot be started.
  ThreadHandle StartThread(ThreadRoutine routine, std::int32_t parameter = 0);
  // Stops the worker (see above); an unknown, finished or already stopped handle: nothing.
  // Never blocks on the worker or on anything that needs the main thread. Any thread.
  void StopThread(ThreadHandle handle);
  // Whether the calling worker has been stopped (false on other threads): lets a routine with
  // long command-free work end early.
  bool StopRequested() const;
  // Whether a worker has ended (or was never started).
  bool ThreadFinished(ThreadHandle handle) const;

  // --- Commands ------------------------------------------------------------------------------
  // Seeds the calling thread's generator from Now() (random.h). Any thread.
  void SeedRandom();
  // Shows a modal message box (message_box.h) and returns the answer, 1 = OK. `buttons` other
  // than 0 are shown as OK too. From a worker it runs on the main thread (0 when stopped).
  int ShowMessageBox(std::string_view text, int buttons = 0);
  // Starts an independent playback of WAV bytes; no failure is reported. Any thread.
  void PlaySoundBytes(std::span<const std::uint8_t> wav, bool loop);
  // Whether the backend runs on a virtual clock (no one to answer boxes there).
  bool virtualTime() const { return virtualTime_ != nullptr; }

  // --- For windows and controls --------------------------------------------------------------
  // Window::Close calls it last: the window leaves the runtime (its list and the open message
  // boxes), its backend window goes, and so do the bindings of its id unless another window
  // has that id; the window is freed once the loop is back at its top. Nothing for a window
  // that is not closing, or not the runtime's.
  void WindowClosed(Window& window);
  // Keeps a destroyed control until the loop is back at its top, where no caller can be inside
  // it any more, and frees it there (Control::Destroy hands itself over). Main thread.
  void DisposeLater(std::unique_ptr<Control> control);

 private:
  // The handler bound to the record's (window, unit, index), or null.
  const EventHandler* HandlerFor(const EventRecord& record) const;

  struct Worker {
    ThreadHandle handle = 0;
    std::thread thread;
    std::thread::id id;
    bool stopped = false;
    bool finished = false;
    bool waiting = false;  // in a wait no one has ended yet: not holding a virtual clock
    std::optional<std::uint32_t> deadline;  // while in a timed wait
  };
  enum class TaskState : std::uint8_t { Queued, Running, Done };
  struct Task {
    std::function<void()> fn;
    std::shared_ptr<Worker> owner;       // null: not from a worker
    std::shared_ptr<TaskState> state;    // null: nobody waits for it (PostTask)
  };

  // WorkerActivity
  Idle WaitWorkersIdle() override;
  void ClockMoved() override;

  void Pump(std::optional<std::uint32_t> until);
  void RunPostedTasks();
  void Dispatch(const InputEvent& event);
  Window* WindowByHandle(WindowHandle handle) const;
  void SetPropertyOnMain(UnitRef unit, int index, const PropertyValue& value);
  WindowSpec SpecFor(const WindowDescription& description) const;
  bool CreateControls(Window& window, const WindowDescription& description);
  void DiscardFailedWindow(Window* window);
  std::shared_ptr<Worker> CurrentWorker() const;  // caller holds mutex_
  void WorkerWait(const std::shared_ptr<Worker>& self, std::unique_lock<std::mutex>& lock,
                  const std::function<bool()>& done, std::optional<std::uint32_t> deadline);
  void ReapFinished(std::vector<std::thread>& out);
  void CollectGarbage();
  int RunMessageBox(std::string_view text);

  Backend& backend_;
  VirtualTime* virtualTime_ = nullptr;
  std::thread::id mainThread_;
  std::uint32_t beatOrigin_ = 0;
  ControlRegistry types_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::map<std::int32_t, EventHandler>>
      bindings_;  // (window id, unit id) -> event index -> handler
  std::vector<std::unique_ptr<Control>> deadControls_;
  std::vector<std::unique_ptr<Window>> deadWindows_;
  std::vector<Window*> modal_;  // open message boxes, innermost last
  int loopDepth_ = 0;

  // Shared with other threads, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable workerCv_;  // workers' waits
  std::condition_variable idleCv_;    // WaitWorkersIdle
  std::deque<Task> tasks_;
  std::map<ThreadHandle, std::shared_ptr<Worker>> workers_;
  ThreadHandle nextHandle_ = 1;
  bool shuttingDown_ = false;
};

}  // namespace rt
