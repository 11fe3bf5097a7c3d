/*
 * Owns the controls in a vector that runs from bottom to top, and keeps plain pointers to them for
 * timers, creation order, focus, capture and hover. Those pointers own nothing, so Forget must
 * drop them once a control stops being alive. Timer handlers and control destruction can call back
 * into the window, so the loops here work on collected copies or reread the list at each turn.
 * Close runs once: it raises the destroying event, empties the list from the top, clears the
 * timers and reports to the runtime last.
 */
#include "runtime/core/window.h"

#include <algorithm>

#include "runtime/core/cursors.h"
#include "runtime/core/runtime.h"
#include "runtime/core/timers.h"

namespace rt {

Window::Window(Runtime& runtime, WindowHandle handle, const WindowSettings& settings)
    : runtime_(&runtime),
      windowId_(settings.windowId),
      handle_(handle),
      clientSize_(settings.clientSize),
      escCloses_(settings.escCloses),
      stopsSounds_(settings.stopsSounds),
      background_(settings.backgroundColor.value_or(kButtonFaceColor) & 0x00FFFFFFu) {}

Window::~Window() {
  // Controls go first: their destructors reach back into the window's tables.
  while (!controls_.empty()) {
    // The control leaves the list before it is destroyed, so a destructor that searches the list
    // does not meet its own entry.
    std::unique_ptr<Control> c = std::move(controls_.back());
    controls_.pop_back();
    c.reset();
  }
}

Control* Window::FindControl(std::uint32_t controlId) const {
  for (const auto& c : controls_) {
    if (c->unit().control == controlId && c->alive()) return c.get();
  }
  return nullptr;
}

bool Window::Holds(const Control& control) const {
  return std::any_of(controls_.begin(), controls_.end(),
                     [&control](const auto& c) { return c.get() == &control; });
}

std::vector<Control*> Window::ControlsBottomUp() const {
  std::vector<Control*> out;
  out.reserve(controls_.size());
  for (const auto& c : controls_) out.push_back(c.get());
  return out;
}

Control* Window::ControlAt(Point p) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = it->get();
    if (!c->visible() || !c->enabled() || !c->bounds().Contains(p)) continue;
    // TakesMouse gets the point relative to the control's corner; a control that declines lets the
    // search go on to those beneath it.
    if (c->TakesMouse({p.x - c->bounds().left, p.y - c->bounds().top})) return c;
  }
  return nullptr;
}

void Window::AddControl(std::unique_ptr<Control> control) {
  Control* c = control.get();
  if (c->tabStop() && focus_ == nullptr) focus_ = c;
  creationOrder_.push_back(c);
  controls_.push_back(std::move(control));
  if (c->visible()) Invalidate(c->bounds());
}

void Window::ApplyStacking(const std::vector<std::uint32_t>& topDown) {
  std::vector<std::unique_ptr<Control>> listed;
  for (std::uint32_t id : topDown) {
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [id](const auto& c) { return c && c->unit().control == id; });
    // An unknown id, or one listed a second time, finds nothing and is skipped. With A, B, C from
    // the bottom and the ids of A, C given, B stays, then C and A are pushed: B, C, A.
    if (it != controls_.end()) {
      listed.push_back(std::move(*it));
      controls_.erase(it);
    }
  }
  // The unlisted stay at the bottom; the listed go above them, the first one on top.
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) controls_.push_back(std::move(*it));
}

void Window::Forget(const Control& control) {
  if (control.alive()) return;
  std::erase_if(timers_, [&control](const TimerEntry& t) { return t.control == &control; });
  if (capture_ == &control) capture_ = nullptr;
  if (focus_ == &control) focus_ = nullptr;
  if (hover_ == &control) hover_ = nullptr;
  std::erase(creationOrder_, &control);
}

std::unique_ptr<Control> Window::Remove(const Control& control) {
  if (control.alive()) return nullptr;
  // Done before the search, so the pointers are dropped even when the control is not in the list.
  Forget(control);
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [&control](const auto& c) { return c.get() == &control; });
  if (it == controls_.end()) return nullptr;
  std::unique_ptr<Control> owned = std::move(*it);
  controls_.erase(it);
  return owned;
}

void Window::SetCapture(Control& control) { capture_ = &control; }

void Window::ReleaseCapture(const Control& control) {
  if (capture_ == &control) capture_ = nullptr;
}

void Window::SetFocus(Control& control) { focus_ = &control; }

void Window::ControlHiddenOrDisabled(const Control& control) { ReleaseCapture(control); }

void Window::SetControlTimer(Control& control, int id, std::uint32_t period) {
  std::uint32_t now = runtime_->Now();
  // With the beat origin at 0, now 100 and period 50, tick 150 rounds up to beat 10, which lies at
  // 156.
  std::uint32_t fireAt = BeatAtOrAfter(runtime_->beatOrigin(), now + period);
  for (TimerEntry& t : timers_) {
    // A timer is known by its control and id together, so setting it again restarts the entry
    // instead of adding a second.
    if (t.control == &control && t.id == id) {
      t.period = period;
      t.fireAt = fireAt;
      return;
    }
  }
  timers_.push_back({&control, id, period, fireAt});
}

void Window::KillControlTimer(const Control& control, int id) {
  std::erase_if(timers_,
                [&control, id](const TimerEntry& t) { return t.control == &control && t.id == id; });
}

std::optional<std::uint32_t> Window::RunTimers(std::uint32_t now) {
  // Collect first: a handler may set, kill or destroy anything.
  struct Due {
    Control::AliveToken token;
    Control* control;
    int id;
  };
  std::vector<Due> due;
  for (TimerEntry& t : timers_) {
    if (TickReached(now, t.fireAt)) {
      due.push_back({t.control->aliveToken(), t.control, t.id});
      // Counted from now rather than from the missed tick, and set before any handler runs, so a
      // period that a handler sets is not overwritten.
      t.fireAt = BeatAtOrAfter(runtime_->beatOrigin(), now + t.period);
    }
  }
  for (const Due& d : due) {
    // An earlier handler may have destroyed this control or closed the window; the token is asked
    // before the pointer is used.
    if (!d.token.alive() || closing_) continue;
    bool stillSet = std::any_of(timers_.begin(), timers_.end(), [&d](const TimerEntry& t) {
      return t.control == d.control && t.id == d.id;
    });
    if (stillSet) d.control->OnTimer(d.id);
  }
  std::optional<std::uint32_t> next;
  for (const TimerEntry& t : timers_) {
    // The signed difference keeps the order across the wrap of the tick counter: 5 comes after
    // 0xFFFFFFF0.
    if (!next || TickDiff(t.fireAt, *next) < 0) next = t.fireAt;
  }
  return next;
}

void Window::SetBackgroundColor(std::optional<std::uint32_t> rgb) {
  background_ = rgb.value_or(kButtonFaceColor) & 0x00FFFFFFu;
  Invalidate(Rect{0, 0, clientSize_.width, clientSize_.height});
}

void Window::Close() {
  if (closing_) return;
  // Set before the event is raised, so a handler that calls Close again returns at once.
  closing_ = true;
  Runtime& rt = *runtime_;
  if (!destroyingRaised_) {
    destroyingRaised_ = true;
    EventRecord record = EventRecord::Make(windowId_, 0, kWindowDestroyingEvent);
    rt.RouteEvent(record);
  }
  if (stopsSounds_) rt.backend().sound().StopAll();
  // Topmost first, as child windows go when their parent is destroyed.
  while (!controls_.empty()) {
    // Read afresh each turn, since Destroy may change the list. The loop relies on Destroy leaving
    // the control not alive or out of the list.
    Control* c = controls_.back().get();
    if (c->alive()) {
      c->Destroy();
    } else {
      controls_.pop_back();
    }
  }
  timers_.clear();
  rt.WindowClosed(*this);
}

}  // namespace rt
