// The window's input: mouse dispatch (capture, double clicks, leaving), cursor, keys, closing.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/platform/clock.h"

namespace rt {

void Window::HandleInput(const InputEvent& event) {
  switch (event.kind) {
    case InputKind::MouseMove:
    case InputKind::ButtonDown:
    case InputKind::ButtonUp:
    case InputKind::PointerLeft:
      HandleMouse(event);
      break;
    case InputKind::KeyDown:
    case InputKind::KeyUp: {
      bool down = event.kind == InputKind::KeyDown;
      // When Escape does not close the window, it goes on to the focus control like an ordinary
      // key.
      if (down && event.key == Key::Escape && escCloses_) {
        Close();
        break;
      }
      if (down && event.key == Key::F4 && (event.modifiers & kModAlt) != 0) {
        Close();
        break;
      }
      // Tab with Ctrl or Alt is not a focus move and reaches the focus control.
      if (event.key == Key::Tab && (event.modifiers & (kModCtrl | kModAlt)) == 0) {
        if (down) MoveFocus((event.modifiers & kModShift) != 0);
        break;  // the release of Tab is the window's too
      }
      if (focus_ != nullptr && focus_->alive()) {
        focus_->OnKey({down, event.key, event.code, event.modifiers, event.tick});
      }
      break;
    }
    case InputKind::CloseRequested:
    case InputKind::QuitRequested:
      Close();
      break;
    case InputKind::Exposed:
      Invalidate(Rect{0, 0, clientSize_.width, clientSize_.height});
      break;
    case InputKind::FocusGained:
    case InputKind::FocusLost:
      break;
  }
}

void Window::MoveFocus(bool backwards) {
  // Tab order is creation order here: every control of a form has tab order 0.
  std::vector<Control*> stops;
  for (Control* c : creationOrder_) {
    if (c->alive() && c->tabStop() && c->visible() && c->enabled()) stops.push_back(c);
  }
  if (stops.empty()) return;
  auto at = std::find(stops.begin(), stops.end(), focus_);
  // When the focus is not among the stops, these start values make Tab land on the first stop and
  // Shift+Tab on the last.
  std::ptrdiff_t i = at == stops.end() ? (backwards ? 0 : -1) : at - stops.begin();
  const auto n = static_cast<std::ptrdiff_t>(stops.size());
  // The remainder of a negative number is negative in C++, so n is added before the second
  // remainder: with three stops, -1 becomes 2.
  i = ((backwards ? i - 1 : i + 1) % n + n) % n;
  focus_ = stops[static_cast<std::size_t>(i)];
}

void Window::DeliverMouse(Control* target, MouseKind kind, const InputEvent& event) {
  MouseEvent m;
  m.kind = kind;
  m.button = event.button;
  // Relative to the control's corner: x 55 over a control whose left is 40 gives 15. Under capture
  // the result can be negative or beyond the control's size.
  m.position = {event.position.x - target->bounds().left, event.position.y - target->bounds().top};
  m.buttonsHeld = event.buttonsHeld;
  m.modifiers = event.modifiers;
  m.tick = event.tick;
  target->OnMouse(m);
}

void Window::UpdateHover(Control* now, const InputEvent& event) {
  if (hover_ == now) return;
  Control* old = hover_;
  // Updated before Leave is delivered, so a handler that leads back here sees the new state and
  // the same Leave is not sent twice.
  hover_ = now;
  if (old != nullptr && old->alive()) DeliverMouse(old, MouseKind::Leave, event);
}

void Window::HandleMouse(const InputEvent& event) {
  pointer_ = event.position;
  pointerInside_ = event.kind != InputKind::PointerLeft;
  // Hover follows the control really under the pointer, even while another one holds the capture.
  Control* under = pointerInside_ ? ControlAt(event.position) : nullptr;
  UpdateHover(under, event);
  // The Leave handler may have closed the window, and then nothing more is delivered.
  if (closing_) return;
  if (event.kind == InputKind::PointerLeft) return;
  if (under != nullptr && !under->alive()) under = nullptr;  // the Leave handler destroyed it
  Control* target = capture_ != nullptr ? capture_ : under;

  MouseKind kind = MouseKind::Move;
  if (event.kind == InputKind::ButtonUp) kind = MouseKind::ButtonUp;
  if (event.kind == InputKind::ButtonDown) {
    kind = MouseKind::ButtonDown;
    const LastPress& last = lastPress_;
    const std::int32_t sincePress = TickDiff(event.tick, last.tick);
    // The token is tested before the target is compared, so a new control at the address of a
    // destroyed one does not complete its pair. A press at tick 1000 pairs with one at 1500 but
    // not at 1501.
    bool isDouble = target != nullptr && last.valid && last.control.alive() &&
                    last.target == target && last.button == event.button &&
                    sincePress >= 0 && static_cast<std::uint32_t>(sincePress) <= kDoubleClickMs &&
                    InDoubleClickArea(last.position, event.position);
    if (isDouble) {
      // The pair is used up even when the target does not want double clicks; it then gets a plain
      // ButtonDown.
      lastPress_.valid = false;  // a third press starts a new pair
      if (target->WantsDoubleClicks()) kind = MouseKind::DoubleClick;
    } else if (target != nullptr) {
      lastPress_ = {target->aliveToken(), target, event.button, event.tick, event.position, true};
    } else {
      lastPress_.valid = false;
    }
  }
  if (target != nullptr) DeliverMouse(target, kind, event);
  if (!closing_) UpdateCursor();
}

void Window::UpdateCursor() {
  if (!pointerInside_) return;
  // The capturing control decides the shape even when the pointer is outside its bounds.
  Control* c = capture_ != nullptr ? capture_ : ControlAt(pointer_);
  CursorShape shape = c != nullptr ? c->cursor() : CursorShape{};
  // The backend is called only when the shape differs from the one last set.
  if (shownCursor_ && *shownCursor_ == shape) return;
  shownCursor_ = shape;
  runtime_->backend().SetCursor(handle_, shape);
}

void Window::ControlPointerChanged(const Control&) {
  if (!pointerInside_) {
    // No motion seen yet: the pointer may rest over the window all the same.
    Backend::PointerState ps = runtime_->backend().QueryPointer();
    // The pointer is over another window, so the stored state stays untouched and the next mouse
    // event here sets the shape.
    if (ps.window != handle_) return;
    pointer_ = ps.position;
    pointerInside_ = true;
  }
  UpdateCursor();
}

}  // namespace rt
