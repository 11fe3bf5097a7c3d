/*
 * Keeps windows as in-memory records and feeds scripted input to the runtime by tick. The Schedule
 * calls and the message-box answers made in CreateWindow end in Insert, which keeps one sorted
 * queue. WaitEvent takes from its front through TakeDueInput, which picks the target window and
 * tracks the pointer, and moves the virtual clock on when nothing is due; with a real clock
 * WaitReal sleeps instead. Painting goes the other way: PresentBuffer lends a record's pixels, and
 * Present copies in what was composed elsewhere and logs the call.
 */
#include "runtime/headless/headless_backend.h"

#include <algorithm>
#include <chrono>

#include "runtime/platform/monotonic_clock.h"

namespace rt {

HeadlessBackend::HeadlessBackend() : HeadlessBackend(Options{}) {}

// The sound recorder keeps a reference to the clock chosen here, so both clock members must stay
// declared before sound_. With realTime the start tick has no visible effect, since clock() then
// answers with the real clock.
HeadlessBackend::HeadlessBackend(const Options& options)
    : options_(options),
      realClock_(options.realTime ? std::make_unique<MonotonicClock>() : nullptr),
      sound_(realClock_ ? static_cast<const Clock&>(*realClock_) : virtualClock_),
      screen_(options.screen) {
  virtualClock_.Set(options.startTick);
}

HeadlessBackend::~HeadlessBackend() = default;

Clock& HeadlessBackend::clock() {
  return realClock_ ? static_cast<Clock&>(*realClock_) : virtualClock_;
}

const Clock& HeadlessBackend::clock() const {
  return realClock_ ? static_cast<const Clock&>(*realClock_) : virtualClock_;
}

VirtualTime* HeadlessBackend::virtualTime() {
  if (realClock_) return nullptr;
  return this;
}

// --- Script ---------------------------------------------------------------------------------

void HeadlessBackend::Insert(InputEvent event) {
  Scheduled s{event, nextOrder_++};
  auto later = [](const Scheduled& a, const Scheduled& b) {
    return TickDiff(a.event.tick, b.event.tick) < 0;
  };
  // Comparing ticks alone, upper_bound puts the new event behind those of the same tick: into 10,
  // 20, 20, 30 another 20 goes fourth. The front is therefore the earliest event, which
  // TakeDueInput and both waits rely on.
  inputs_.insert(std::upper_bound(inputs_.begin(), inputs_.end(), s, later), s);
}

void HeadlessBackend::ScheduleInput(const InputEvent& event) { Insert(event); }

void HeadlessBackend::ScheduleMove(std::uint32_t tick, Point p, std::uint32_t buttonsHeld,
                                   WindowHandle window) {
  InputEvent e;
  e.kind = InputKind::MouseMove;
  e.tick = tick;
  e.position = p;
  e.buttonsHeld = buttonsHeld;
  e.window = window;
  Insert(e);
}

void HeadlessBackend::ScheduleButton(std::uint32_t tick, Point p, MouseButton button, bool down,
                                     WindowHandle window) {
  InputEvent e;
  e.kind = down ? InputKind::ButtonDown : InputKind::ButtonUp;
  e.tick = tick;
  e.position = p;
  e.button = button;
  e.buttonsHeld = down ? 1u << static_cast<unsigned>(button) : 0u;
  e.window = window;
  Insert(e);
}

void HeadlessBackend::ScheduleClick(std::uint32_t tick, Point p, MouseButton button,
                                    WindowHandle window) {
  // All three share a tick, so the order of these calls is the order of delivery. With window 0
  // each one looks up the oldest open window when it is taken, not here.
  ScheduleMove(tick, p, 0, window);
  ScheduleButton(tick, p, button, true, window);
  ScheduleButton(tick, p, button, false, window);
}

void HeadlessBackend::SchedulePointerLeft(std::uint32_t tick, WindowHandle window) {
  InputEvent e;
  e.kind = InputKind::PointerLeft;
  e.tick = tick;
  e.window = window;
  Insert(e);
}

void HeadlessBackend::ScheduleKey(std::uint32_t tick, Key key, std::uint32_t modifiers,
                                  WindowHandle window) {
  InputEvent e;
  e.kind = InputKind::KeyDown;
  e.tick = tick;
  e.key = key;
  e.modifiers = modifiers;
  e.window = window;
  Insert(e);
  e.kind = InputKind::KeyUp;
  Insert(e);
}

void HeadlessBackend::ScheduleClose(std::uint32_t tick, WindowHandle window) {
  InputEvent e;
  e.kind = InputKind::CloseRequested;
  e.tick = tick;
  e.window = window;
  Insert(e);
}

void HeadlessBackend::HoldKey(VirtualKey key, std::uint32_t from, std::uint32_t until) {
  holds_.push_back({key, from, until});
}

// Holds are half-open: one from 100 until 200 answers true at 100 and 199, false at 200. The
// generic Shift, Ctrl and Alt also look at their left and right keys, but a hold of the generic
// key does not hold either side.
bool HeadlessBackend::KeyHeld(VirtualKey key) {
  const std::uint32_t now = clock().Now();
  auto held = [&](VirtualKey k) {
    return std::any_of(holds_.begin(), holds_.end(), [&](const KeyHold& h) {
      return h.key == k && TickDiff(now, h.from) >= 0 && TickDiff(now, h.until) < 0;
    });
  };
  if (key == 0 || key > kMaxVirtualKey) return false;
  if (held(key)) return true;
  switch (key) {
    case kVkShift: return held(kVkLShift) || held(kVkRShift);
    case kVkControl: return held(kVkLControl) || held(kVkRControl);
    case kVkMenu: return held(kVkLMenu) || held(kVkRMenu);
    default: return false;
  }
}

void HeadlessBackend::ScriptBoxAnswer(const BoxAnswer& answer) { answers_.push_back(answer); }

void HeadlessBackend::SetScreenSize(Size size) { screen_ = size; }

void HeadlessBackend::SetPointer(WindowHandle window, Point p) { pointer_ = {window, p}; }

const HeadlessBackend::WindowRecord* HeadlessBackend::window(WindowHandle handle) const {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

// --- Backend --------------------------------------------------------------------------------

WindowHandle HeadlessBackend::CreateWindow(const WindowSpec& spec) {
  if (spec.clientSize.width <= 0 || spec.clientSize.height <= 0) return 0;
  WindowHandle h = nextHandle_++;
  WindowRecord& r = windows_[h];
  r.spec = spec;
  r.createdTick = clock().Now();
  r.framebuffer.assign(static_cast<std::size_t>(spec.clientSize.width) *
                           static_cast<std::size_t>(spec.clientSize.height),
                       0u);
  if (spec.messageBoxText) {
    boxes_.push_back({h, *spec.messageBoxText, r.createdTick});
    BoxAnswer a;  // unscripted boxes are answered with Enter at once
    if (!answers_.empty()) {
      a = answers_.front();
      answers_.erase(answers_.begin());
    }
    // The answer becomes ordinary queued input addressed to the new handle, since window 0 would
    // send it to the oldest window instead. A box created at tick 500 with a delay of 200 gets its
    // answer at 700; without a delay it is due at the next wait.
    std::uint32_t at = r.createdTick + a.delayMs;
    switch (a.kind) {
      case BoxAnswer::Kind::Key:
        ScheduleKey(at, a.key, 0, h);
        break;
      case BoxAnswer::Kind::Click:
        ScheduleClick(at, a.position, MouseButton::Left, h);
        break;
      case BoxAnswer::Kind::Close:
        ScheduleClose(at, h);
        break;
    }
  }
  return h;
}

void HeadlessBackend::ShowWindow(WindowHandle window) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.shown = true;
}

void HeadlessBackend::DestroyWindow(WindowHandle window) {
  // The record is marked, not erased, so tests can still read its pixels and spec through
  // window(). Input still queued for it is dropped when its tick comes, in TakeDueInput.
  if (auto it = windows_.find(window); it != windows_.end()) it->second.destroyed = true;
  if (pointer_.window == window) pointer_ = {};
}

void HeadlessBackend::SetWindowIcon(WindowHandle window, const Bitmap& icon) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.icon = icon;
}

Point HeadlessBackend::WindowPosition(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end() || !it->second.spec.outerPosition) return {};
  return *it->second.spec.outerPosition;
}

Backend::PaintBuffer HeadlessBackend::PresentBuffer(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end() || it->second.destroyed) return {};
  WindowRecord& r = it->second;
  // The empty view makes Window::PaintTarget fall back to its own buffer, as the sizes differ. The
  // epoch is still passed on, so that a DropContent leads to a full repaint in this mode too.
  if (!options_.lendFramebuffers) return {{}, r.epoch};
  return {XrgbView(r.framebuffer, r.spec.clientSize.width, r.spec.clientSize.height), r.epoch};
}

void HeadlessBackend::DropContent(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  std::fill(it->second.framebuffer.begin(), it->second.framebuffer.end(), 0u);
  // The framebuffer stays at the same address, so the changed epoch is what tells
  // Window::PaintTarget to invalidate the whole client area.
  ++it->second.epoch;
}

void HeadlessBackend::Present(WindowHandle window, const ConstXrgbView& frame,
                              std::span<const Rect> dirty) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  WindowRecord& r = it->second;
  const XrgbView shown(r.framebuffer, r.spec.clientSize.width, r.spec.clientSize.height);
  // A frame of another size is neither copied nor logged. One composed in the lent pixels skips
  // the copy below but still gets its entry in presents_.
  if (shown.empty() || frame.size() != shown.size()) return;
  // The lent pixels are already where they are shown.
  for (const Rect& d : frame.data() == shown.data() ? std::span<const Rect>() : dirty) {
    const ConstXrgbView from = frame.Sub(d);
    const XrgbView to = shown.Sub(d);
    for (int y = 0; y < from.height(); ++y) {
      const std::span<const std::uint32_t> row = from.Row(y);
      std::copy(row.begin(), row.end(), to.Row(y).begin());
    }
  }
  presents_.push_back({window, clock().Now(), std::vector<Rect>(dirty.begin(), dirty.end())});
}

void HeadlessBackend::SetCursor(WindowHandle window, const CursorShape& shape) {
  if (auto it = windows_.find(window); it != windows_.end()) it->second.cursor = shape;
}

WindowHandle HeadlessBackend::OldestOpenWindow() const {
  for (const auto& [h, r] : windows_) {
    if (!r.destroyed) return h;
  }
  return 0;
}

std::optional<InputEvent> HeadlessBackend::TakeDueInput(std::uint32_t now) {
  while (!inputs_.empty() && TickReached(now, inputs_.front().event.tick)) {
    InputEvent e = inputs_.front().event;
    inputs_.erase(inputs_.begin());
    // Window 0 is resolved at delivery, so it follows windows opened or closed since scheduling.
    // With no window open it stays 0, finds no record and the event is discarded.
    if (e.window == 0) e.window = OldestOpenWindow();
    auto it = windows_.find(e.window);
    if (it == windows_.end() || it->second.destroyed) continue;  // its window is gone
    // An event taken late carries the tick of its delivery, not the one it was scheduled for.
    e.tick = now;
    bool mouse = e.kind == InputKind::MouseMove || e.kind == InputKind::ButtonDown ||
                 e.kind == InputKind::ButtonUp;
    if (mouse) pointer_ = {e.window, e.position};
    if (e.kind == InputKind::PointerLeft && pointer_.window == e.window) pointer_ = {};
    return e;
  }
  return std::nullopt;
}

void HeadlessBackend::Wake() {
  std::lock_guard lock(wakeMutex_);
  woken_ = true;
  wakeCv_.notify_all();
}

std::optional<InputEvent> HeadlessBackend::WaitReal(std::optional<std::uint32_t> deadline) {
  std::unique_lock lock(wakeMutex_);
  while (true) {
    if (woken_) {
      woken_ = false;
      return std::nullopt;
    }
    std::uint32_t now = clock().Now();
    lock.unlock();
    std::optional<InputEvent> due = TakeDueInput(now);
    lock.lock();
    if (due) return due;
    if (deadline && TickReached(now, *deadline)) return std::nullopt;
    // Sleep until the deadline or the first queued input, whichever is earlier: at 1000, with a
    // deadline of 1050 and input at 1020, that is 20 ms. Waking up decides nothing by itself; the
    // loop checks everything again.
    std::optional<std::uint32_t> wakeAt = deadline;
    if (!inputs_.empty() && (!wakeAt || TickDiff(inputs_.front().event.tick, *wakeAt) < 0)) {
      wakeAt = inputs_.front().event.tick;
    }
    if (wakeAt) {
      wakeCv_.wait_for(lock, std::chrono::milliseconds(std::max(TickDiff(*wakeAt, now), 1)));
    } else {
      wakeCv_.wait(lock);
    }
  }
}

std::optional<InputEvent> HeadlessBackend::WaitEvent(std::optional<std::uint32_t> deadline) {
  if (realClock_) return WaitReal(deadline);
  while (true) {
    {
      std::lock_guard lock(wakeMutex_);
      if (woken_) {
        woken_ = false;
        return std::nullopt;
      }
    }
    // Running workers hold the clock: let them reach their next wait first.
    WorkerActivity::Idle idle = activity_ ? activity_->WaitWorkersIdle() : WorkerActivity::Idle{};
    // Posted tasks run before time moves, so the caller gets control back with the clock
    // unchanged.
    if (idle.tasksPending) return std::nullopt;
    std::uint32_t now = virtualClock_.Now();
    // Input is looked at before the deadline, so when both fall on the same tick the input is
    // delivered first.
    if (std::optional<InputEvent> due = TakeDueInput(now)) return due;
    if (deadline && TickReached(now, *deadline)) return std::nullopt;

    // The next stop is the earliest of the deadline, the first input and the workers' own
    // deadline. At 100, with these at 500, 300 and 250, the clock goes to 250 and the loop starts
    // over; once the workers are idle again with no later wait before 300, it goes on to 300 and
    // the input is returned.
    std::optional<std::uint32_t> next = deadline;
    auto consider = [&](std::uint32_t t) {
      if (!next || TickDiff(t, *next) < 0) next = t;
    };
    if (!inputs_.empty()) consider(inputs_.front().event.tick);
    if (idle.nextDeadline) consider(*idle.nextDeadline);
    if (!next) {
      // Nothing can ever happen again: the run is over, close the newest window.
      for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (!it->second.destroyed) {
          InputEvent e;
          e.kind = InputKind::CloseRequested;
          e.window = it->first;
          e.tick = now;
          return e;
        }
      }
      return std::nullopt;
    }
    // A worker's deadline may already have passed; the clock must not go back to it. The workers
    // are told even then, so that they can check their waits again.
    if (TickDiff(*next, now) > 0) virtualClock_.Set(*next);
    if (activity_) activity_->ClockMoved();
  }
}

// --- File chooser ---------------------------------------------------------------------------

void HeadlessBackend::ScriptFileChoice(std::optional<std::string> path) {
  fileAnswers_.push_back(std::move(path));
}

std::optional<std::string> HeadlessBackend::ChooseFileToOpen(std::string_view title,
                                                             std::string_view filter) {
  // The request is logged before an answer is looked for, so cancelled dialogs show up too. A
  // scripted cancel uses up its place in the queue just as a path does.
  fileChoices_.push_back({std::string(title), std::string(filter)});
  if (fileAnswers_.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(fileAnswers_.front());
  fileAnswers_.erase(fileAnswers_.begin());
  return answer;
}

}  // namespace rt
