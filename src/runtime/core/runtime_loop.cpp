// The message loop: Run, the nested loops of Delay, posted tasks and input dispatch.
#include <algorithm>

#include "runtime/core/runtime.h"

namespace rt {
namespace {

// The earlier of two optional ticks.
std::optional<std::uint32_t> Earlier(std::optional<std::uint32_t> a,
                                     std::optional<std::uint32_t> b) {
  if (!a) return b;
  if (!b) return a;
  return TickDiff(*a, *b) <= 0 ? a : b;
}

}  // namespace

void Runtime::Run() {
  while (!windows_.empty()) {
    Pump(std::nullopt);
    if (loopDepth_ == 0) CollectGarbage();  // no control or window code is on the stack here
  }
  CollectGarbage();
}

void Runtime::Pump(std::optional<std::uint32_t> until) {
  ++loopDepth_;
  RunPostedTasks();
  std::optional<std::uint32_t> next = until;
  std::uint32_t now = Now();
  for (Window* w : windows()) {
    if (!w->closing()) next = Earlier(next, w->RunTimers(now));
  }
  for (Window* w : windows()) w->UpdateNow();
  for (Window* w : windows()) {
    if (!w->invalidAreas().empty() && !w->closing()) next = Now();  // painted areas re-dirtied
  }
  if (!until && windows_.empty()) {
    // A task or timer closed the last window: nothing is left that could end an open wait.
    --loopDepth_;
    return;
  }
  std::optional<InputEvent> event = backend_.WaitEvent(next);
  if (event) Dispatch(*event);
  --loopDepth_;
}

void Runtime::RunPostedTasks() {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    count = tasks_.size();  // tasks posted meanwhile wait for the next round: no starving
  }
  for (std::size_t i = 0; i < count; ++i) {
    Task task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;  // StopThread dropped some
      task = std::move(tasks_.front());
      tasks_.pop_front();
      if (task.state) *task.state = TaskState::Running;
    }
    task.fn();
    if (task.state) {
      std::lock_guard lock(mutex_);
      *task.state = TaskState::Done;
      if (task.owner) task.owner->waiting = false;  // runnable from now: holds a virtual clock
      workerCv_.notify_all();
    }
  }
}

void Runtime::PostTask(std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    if (shuttingDown_) return;
    tasks_.push_back(Task{std::move(fn), nullptr, nullptr});
  }
  backend_.Wake();
}

void Runtime::Dispatch(const InputEvent& event) {
  if (event.kind == InputKind::QuitRequested) {
    // Newest first: open message boxes end their loops, then the windows beneath them close
    // as their close buttons would, whatever was modal. Each close may run handlers that
    // change the list, so it is searched again every time.
    while (true) {
      auto it = std::find_if(windows_.rbegin(), windows_.rend(),
                             [](const auto& w) { return !w->closing(); });
      if (it == windows_.rend()) return;
      (*it)->Close();
    }
  }
  Window* w = WindowByHandle(event.window);
  if (w == nullptr || w->closing()) return;
  if (!modal_.empty() && w != modal_.back()) {
    // A modal box is open: other windows only repaint.
    if (event.kind == InputKind::Exposed) w->HandleInput(event);
    return;
  }
  w->HandleInput(event);
}

void Runtime::Delay(std::int32_t ms) {
  if (IsMainThread()) {
    std::uint32_t deadline = Now() + static_cast<std::uint32_t>(std::max(ms, 0));
    // Once the last window is gone nothing is left to dispatch: the wait ends early, so a
    // program closed during a pause ends at once.
    do {
      Pump(deadline);
    } while (!TickReached(Now(), deadline) && !windows_.empty());
    return;
  }
  std::unique_lock lock(mutex_);
  std::shared_ptr<Worker> self = CurrentWorker();
  if (ms <= 0) return;
  std::uint32_t deadline = Now() + static_cast<std::uint32_t>(ms);
  if (self == nullptr) {
    // A thread the runtime did not start: a plain wait that shutdown ends.
    workerCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shuttingDown_; });
    return;
  }
  WorkerWait(
      self, lock, [&] { return self->stopped || shuttingDown_; }, deadline);
}

}  // namespace rt
