// Worker threads: start, stop, their waits, commands handed to the main thread, and the
// accounting a virtual clock needs (virtual_time.h).
#include <algorithm>
#include <system_error>

#include "runtime/core/runtime.h"

namespace rt {


Runtime::~Runtime() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    tasks_.clear();
    for (auto& [handle, w] : workers_) {
      w->stopped = true;
      if (w->thread.joinable()) threads.push_back(std::move(w->thread));
    }
    workerCv_.notify_all();
    idleCv_.notify_all();
  }
  // A stopped worker can only be busy in command-free work, which ends.
  for (std::thread& t : threads) t.join();
  if (virtualTime_ != nullptr) virtualTime_->AttachWorkers(nullptr);
  // Windows go without events: the program is over.
  while (!windows_.empty()) {
    std::unique_ptr<Window> w = std::move(windows_.back());
    windows_.pop_back();
    for (Control* c : w->ControlsBottomUp()) {
      if (c->alive()) c->OnDestroy();
    }
    backend_.DestroyWindow(w->handle());
    deadWindows_.push_back(std::move(w));
  }
  CollectGarbage();
}

std::shared_ptr<Runtime::Worker> Runtime::CurrentWorker() const {
  std::thread::id me = std::this_thread::get_id();
  for (const auto& [handle, w] : workers_) {
    if (w->id == me) return w;
  }
  return nullptr;
}

void Runtime::WorkerWait(const std::shared_ptr<Worker>& self, std::unique_lock<std::mutex>& lock,
                         const std::function<bool()>& done,
                         std::optional<std::uint32_t> deadline) {
  self->deadline = deadline;
  while (!done() && !(deadline && TickReached(Now(), *deadline))) {
    if (!self->waiting) {
      self->waiting = true;
      idleCv_.notify_all();
    }
    if (deadline) {
      // On a virtual clock ClockMoved wakes us; the timeout only bounds a real-clock wait.
      std::int32_t left = std::max<std::int32_t>(TickDiff(*deadline, Now()), 1);
      workerCv_.wait_for(lock, std::chrono::milliseconds(left));
    } else {
      workerCv_.wait(lock);
    }
  }
  self->waiting = false;
  self->deadline.reset();
}

bool Runtime::RunOnMainThread(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return true;
  }
  std::unique_lock lock(mutex_);
  std::shared_ptr<Worker> self = CurrentWorker();
  if (shuttingDown_ || (self && self->stopped)) return false;
  auto state = std::make_shared<TaskState>(TaskState::Queued);
  tasks_.push_back(Task{fn, self, state});
  lock.unlock();
  backend_.Wake();
  lock.lock();
  // A queued task is dropped on a stop; one that has begun is always waited for.
  auto settled = [&] {
    if (*state == TaskState::Done) return true;
    if (*state == TaskState::Running) return false;
    return shuttingDown_ || (self && self->stopped);
  };
  if (self) {
    WorkerWait(self, lock, settled, std::nullopt);
  } else {
    workerCv_.wait(lock, settled);
  }
  return *state == TaskState::Done;
}

ThreadHandle Runtime::StartThread(ThreadRoutine routine, std::int32_t parameter) {
  std::vector<std::thread> finished;
  ThreadHandle handle = 0;
  {
    std::lock_guard lock(mutex_);
    if (shuttingDown_ || !routine) return 0;
    ReapFinished(finished);
    auto w = std::make_shared<Worker>();
    w->handle = handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;  // handles stay non-zero
    try {
      // The new thread first takes the lock, so it runs only once it is registered.
      w->thread = std::thread([this, w, routine = std::move(routine), parameter] {
        { std::lock_guard started(mutex_); }
        try {
          routine(parameter);
        } catch (...) {
          // A routine that throws ends its thread like one that returns.
        }
        std::lock_guard ended(mutex_);
        w->finished = true;
        w->waiting = false;
        idleCv_.notify_all();
      });
    } catch (const std::system_error&) {
      return 0;
    }
    w->id = w->thread.get_id();
    workers_[handle] = w;
  }
  for (std::thread& t : finished) t.join();
  return handle;
}

void Runtime::ReapFinished(std::vector<std::thread>& out) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->second->finished) {
      if (it->second->thread.joinable()) out.push_back(std::move(it->second->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

void Runtime::StopThread(ThreadHandle handle) {
  std::lock_guard lock(mutex_);
  auto it = workers_.find(handle);
  if (it == workers_.end()) return;
  std::shared_ptr<Worker> w = it->second;
  if (w->finished || w->stopped) return;
  w->stopped = true;
  // Its queued commands never run; one already running on the main thread (this very call
  // comes from inside it) finishes.
  std::erase_if(tasks_, [&w](const Task& t) { return t.owner == w; });
  w->waiting = false;  // it runs again until it ends or waits once more
  workerCv_.notify_all();
}

bool Runtime::StopRequested() const {
  std::lock_guard lock(mutex_);
  std::shared_ptr<Worker> self = CurrentWorker();
  return (self && self->stopped) || shuttingDown_;
}

bool Runtime::ThreadFinished(ThreadHandle handle) const {
  std::lock_guard lock(mutex_);
  auto it = workers_.find(handle);
  return it == workers_.end() || it->second->finished;
}

WorkerActivity::Idle Runtime::WaitWorkersIdle() {
  std::unique_lock lock(mutex_);
  idleCv_.wait(lock, [this] {
    if (shuttingDown_) return true;
    return std::all_of(workers_.begin(), workers_.end(),
                       [](const auto& kv) { return kv.second->finished || kv.second->waiting; });
  });
  Idle idle;
  idle.tasksPending = !tasks_.empty();
  std::uint32_t now = Now();
  for (const auto& [handle, w] : workers_) {
    if (!w->finished && w->waiting && w->deadline) {
      // A deadline already passed counts as now: the clock must not run past it.
      std::uint32_t d = TickReached(now, *w->deadline) ? now : *w->deadline;
      if (!idle.nextDeadline || TickDiff(d, *idle.nextDeadline) < 0) idle.nextDeadline = d;
    }
  }
  return idle;
}

void Runtime::ClockMoved() {
  std::lock_guard lock(mutex_);
  std::uint32_t now = Now();
  for (auto& [handle, w] : workers_) {
    if (w->waiting && w->deadline && TickReached(now, *w->deadline)) w->waiting = false;
  }
  workerCv_.notify_all();
}

}  // namespace rt
