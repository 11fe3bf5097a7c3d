// The window's invalid areas, its composition into the framebuffer and its presenting.
#include <algorithm>
#include <iterator>

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"

namespace rt {
namespace {

// Past this many separate areas the window paints their union: fewer, larger presents.
constexpr std::size_t kMaxInvalidAreas = 32;

bool TouchOrOverlap(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void Window::Invalidate(const Rect& area) {
  Rect r = area.Intersect(Rect{0, 0, clientSize_.width, clientSize_.height});
  if (r.empty() || closing_) return;
  // Merge with every area it touches until it touches none: the list stays disjoint.
  bool merged = true;
  while (merged) {
    merged = false;
    for (auto it = invalid_.begin(); it != invalid_.end(); ++it) {
      if (TouchOrOverlap(*it, r)) {
        r = r.Union(*it);
        invalid_.erase(it);
        merged = true;
        break;
      }
    }
  }
  invalid_.push_back(r);
  if (invalid_.size() > kMaxInvalidAreas) {
    Rect all;
    for (const Rect& a : invalid_) all = all.Union(a);
    invalid_.assign(1, all);
  }
}

void Window::PaintArea(const Rect& area) {
  const XrgbView target(framebuffer_, clientSize_.width, clientSize_.height);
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
    c->Paint(PaintContext{target, {c->bounds().left, c->bounds().top}, clip});
  }
}

void Window::Paint() {
  if (invalid_.empty() || closing_ || framebuffer_.empty()) return;
  std::vector<Rect> areas;
  areas.swap(invalid_);
  for (const Rect& a : areas) PaintArea(a);
  runtime_->backend().Present(handle_, framebuffer(), areas);
}

void Window::UpdateNow() { Paint(); }

}  // namespace rt
