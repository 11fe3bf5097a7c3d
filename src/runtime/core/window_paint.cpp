// The window's invalid areas, its composition into the pixels presented, and its presenting.
#include <algorithm>
#include <iterator>

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"

namespace rt {

void Window::Invalidate(const Rect& area) {
  if (closing_) return;
  invalid_.Add(area.Intersect(Rect{0, 0, clientSize_.width, clientSize_.height}));
}

ConstXrgbView Window::framebuffer() const {
  const XrgbView lent = runtime_->backend().PresentBuffer(handle_).pixels;
  if (lent.size() == clientSize_) return lent;
  return {framebuffer_, clientSize_.width, clientSize_.height};
}

XrgbView Window::PaintTarget() {
  const Backend::PaintBuffer lent = runtime_->backend().PresentBuffer(handle_);
  XrgbView target = lent.pixels;
  if (target.size() != clientSize_) {
    if (framebuffer_.empty()) {
      framebuffer_.assign(static_cast<std::size_t>(std::max(clientSize_.width, 0)) *
                              static_cast<std::size_t>(std::max(clientSize_.height, 0)),
                          kButtonFaceColor);
    }
    target = XrgbView(framebuffer_, clientSize_.width, clientSize_.height);
  }
  if (target.data() != paintedInto_ || lent.epoch != paintedEpoch_) {
    Invalidate(Rect{0, 0, clientSize_.width, clientSize_.height});
    paintedInto_ = target.data();
    paintedEpoch_ = lent.epoch;
  }
  return target;
}

void Window::PaintArea(const XrgbView& target, const Rect& area) {
  // A painter may invalidate, but must not destroy: iterate over a snapshot of live tokens.
  std::vector<Control*> order = ControlsBottomUp();
  // Painting starts at the topmost opaque control that covers the whole area: nothing beneath
  // it would show.
  auto first = order.begin();
  bool covered = false;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control* c = *it;
    if (c->alive() && c->visible() && c->Opaque() && c->bounds().Intersect(area) == area) {
      first = std::prev(it.base());
      covered = true;
      break;
    }
  }
  if (!covered) Fill(target.Sub(area), background_);
  for (auto it = first; it != order.end(); ++it) {
    Control* c = *it;
    if (!c->alive() || !c->visible()) continue;
    Rect clip = area.Intersect(c->bounds());
    if (clip.empty()) continue;
    c->Paint(PaintContext{target, {c->bounds().left, c->bounds().top}, clip, paintSerial_});
  }
}

void Window::Paint() {
  if (closing_) return;
  const XrgbView target = PaintTarget();
  if (invalid_.empty() || target.empty()) return;
  // Areas invalidated while painting go to the next paint.
  const std::vector<Rect> areas = invalid_.rects();
  invalid_.Clear();
  ++paintSerial_;
  for (const Rect& a : areas) PaintArea(target, a);
  runtime_->backend().Present(handle_, target, areas);
}

void Window::UpdateNow() { Paint(); }

}  // namespace rt
