/*
 * Keeps a control's own state (bounds, visibility, tag, pointer) and hands whatever concerns the
 * whole window, such as repainting, timers, capture and focus, to window_. Settings go in directly
 * before the control joins; afterwards SetCommonProperty applies each write, tells the window and
 * then calls the type's callback. The shared flag alive_ ties the rest together: Destroy clears it
 * before the window lets go, the services do nothing once it is false, and tokens can read it
 * after the control's memory is gone.
 */
#include "runtime/core/control.h"

#include <algorithm>

#include "runtime/core/cursors.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"

namespace rt {

Control::Control(const ControlInit& init)
    : window_(init.window), unit_(init.unit), bounds_(init.bounds), designMode_(init.designMode) {}

Control::~Control() {
  // A control destroyed through Destroy has left its window already; one dropped by its own
  // factory, or freed with its window, leaves it here.
  if (*alive_) {
    *alive_ = false;
    if (window_ != nullptr) window_->Forget(*this);
  }
}

Runtime& Control::runtime() const { return window_->runtime(); }

// A type that overrides nothing drops writes to its own properties, reads them as nullopt and
// draws nothing; since Opaque is false, the window still paints what lies beneath it.
bool Control::PropertyEnabled(int) const { return true; }
bool Control::EditCustomData() { return false; }
void Control::SetOwnProperty(int, const PropertyValue&) {}
Bytes Control::AllData() const { return {}; }
std::optional<PropertyValue> Control::GetOwnProperty(int) const { return std::nullopt; }
void Control::Paint(const PaintContext&) {}
bool Control::Opaque() const { return false; }
bool Control::TakesMouse(Point) const { return true; }
bool Control::WantsDoubleClicks() const { return false; }
void Control::OnMouse(const MouseEvent&) {}
void Control::OnKey(const KeyEvent&) {}
void Control::OnTimer(int) {}
void Control::OnCommonPropertyChanged(int) {}
void Control::OnDestroy() {}

// --- Common properties -----------------------------------------------------------------------

void Control::TakeFormSettings(const ControlDescription& d) {
  if (window_ != nullptr && window_->Holds(*this)) return;  // joined: only property writes now
  visible_ = d.visible;
  enabled_ = !d.disabled;
  tag_ = d.tag;
  tabStop_ = d.tabStop;
  mousePointer_ = d.mousePointer;
  // The shape is worked out once per write and stored, so cursor() never has to decode the value
  // again.
  cursor_ = CursorFromPointerValue(d.mousePointer);
}

// Moving keeps the size, while sizing keeps the top-left corner. With left 10 and width 50,
// writing left 30 gives 30 to 80, and both 10 to 60 and 30 to 80 are repainted. The new bounds are
// stored before the window is told.
void Control::SetBoundsProperty(int index, std::int32_t v) {
  Rect old = bounds_;
  Rect r = old;
  if (index == kPropLeft) r = Rect::FromSize(v, old.top, old.width(), old.height());
  if (index == kPropTop) r = Rect::FromSize(old.left, v, old.width(), old.height());
  if (index == kPropWidth) r.right = r.left + std::max(v, 0);
  if (index == kPropHeight) r.bottom = r.top + std::max(v, 0);
  bounds_ = r;
  if (visible_) {
    window_->Invalidate(old);
    window_->Invalidate(r);
  }
}

void Control::SetCommonProperty(int index, const PropertyValue& value) {
  if (index < 0 || index >= kFirstOwnProperty || !alive()) return;
  switch (index) {
    case kPropLeft:
    case kPropTop:
    case kPropWidth:
    case kPropHeight:
      SetBoundsProperty(index, value.AsInt());
      break;
    case kPropTag:
      tag_ = value.kind() == PropertyValue::Kind::Integer
                 ? std::string()
                 : std::string(value.AsBytes().begin(), value.AsBytes().end());
      break;
    case kPropVisible: {
      bool v = value.AsInt() != 0;
      // Writing the value it already has skips the window calls, but the break only leaves the
      // switch, so OnCommonPropertyChanged still runs.
      if (v == visible_) break;
      visible_ = v;
      if (!v) window_->ControlHiddenOrDisabled(*this);
      window_->Invalidate(bounds_);
      break;
    }
    case kPropDisable:
      enabled_ = value.AsInt() == 0;
      if (!enabled_) window_->ControlHiddenOrDisabled(*this);
      break;
    case kPropMousePointer:
      mousePointer_ = value;
      cursor_ = CursorFromPointerValue(value);
      window_->ControlPointerChanged(*this);
      break;
    default:
      break;
  }
  // Tested again because the window was called in between; a control destroyed meanwhile gets no
  // callback.
  if (alive()) OnCommonPropertyChanged(index);
}

std::optional<PropertyValue> Control::CommonProperty(int index) const {
  switch (index) {
    case kPropLeft: return PropertyValue::Int(bounds_.left);
    case kPropTop: return PropertyValue::Int(bounds_.top);
    case kPropWidth: return PropertyValue::Int(bounds_.width());
    case kPropHeight: return PropertyValue::Int(bounds_.height());
    case kPropTag: return PropertyValue::Text(tag_);
    case kPropVisible: return PropertyValue::Int(visible_ ? 1 : 0);
    case kPropDisable: return PropertyValue::Int(enabled_ ? 0 : 1);
    case kPropMousePointer: return mousePointer_;
    default: return std::nullopt;
  }
}

// --- Services --------------------------------------------------------------------------------

void Control::Destroy() {
  // Before the control has joined, its factory's caller still owns it, so there is nothing for the
  // window to hand back.
  if (!alive() || !window_->Holds(*this)) return;
  Rect area = bounds_;
  bool wasVisible = visible_;
  OnDestroy();
  if (!alive()) return;  // OnDestroy ran code that destroyed it already
  *alive_ = false;
  // Remove passes ownership here. The flag is already false, so the destructor will not call
  // Forget for a control the window no longer holds.
  std::unique_ptr<Control> self = window_->Remove(*this);
  if (wasVisible) window_->Invalidate(area);
  runtime().DisposeLater(std::move(self));  // a caller may still be inside it
}

void Control::Invalidate() { Invalidate(Rect{0, 0, bounds_.width(), bounds_.height()}); }

void Control::Invalidate(const Rect& local) {
  if (!alive()) return;
  Rect area{local.left + bounds_.left, local.top + bounds_.top, local.right + bounds_.left,
            local.bottom + bounds_.top};
  // Shifted to window pixels, then cut to the control so that it cannot mark its neighbours: at
  // left 100 with width 50, local 40 to 80 becomes 140 to 180 and is cut to 140 to 150.
  window_->Invalidate(area.Intersect(bounds_));
}

void Control::UpdateNow() {
  if (alive()) window_->UpdateNow();
}

void Control::SetTimer(int id, std::uint32_t periodMs) {
  if (alive()) window_->SetControlTimer(*this, id, periodMs);
}

void Control::KillTimer(int id) {
  if (alive()) window_->KillControlTimer(*this, id);
}

void Control::SetCapture() {
  if (alive()) window_->SetCapture(*this);
}

void Control::ReleaseCapture() {
  if (alive()) window_->ReleaseCapture(*this);
}

bool Control::HasCapture() const { return alive() && window_->capture() == this; }

void Control::TakeFocus() {
  if (alive()) window_->SetFocus(*this);
}

bool Control::RaiseEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args) {
  EventRecord record = EventRecord::Make(unit_.window, unit_.control, eventIndex, args);
  return RaiseEvent(record);
}

bool Control::RaiseEvent(EventRecord& record) {
  if (!alive()) return false;
  // Most of a busy box's events have no handler: those need no watch over the control's life.
  Runtime& runtime = window_->runtime();
  // With no handler bound nothing runs that could destroy the control, so true is right without a
  // token.
  if (!runtime.Binds(record)) return true;
  // The token shares ownership of the flag, so it stays readable even if the handler leads to this
  // object being freed; after RouteEvent no member may be touched.
  AliveToken self = aliveToken();
  runtime.RouteEvent(record);
  return self.alive();
}

}  // namespace rt
