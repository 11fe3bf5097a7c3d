#include "runtime/core/control.h"

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"

namespace rt {

Control::Control(const ControlInit& init)
    : window_(init.window), unit_(init.unit), bounds_(init.bounds), designMode_(init.designMode) {}

Control::~Control() {
  // A control destroyed through its window has been forgotten already; one dropped by its own
  // factory, or freed with its window, is forgotten here.
  if (*alive_) {
    *alive_ = false;
    if (window_ != nullptr) window_->ForgetControl(this);
  }
}

Runtime& Control::runtime() const { return window_->runtime(); }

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

void Control::Invalidate() { Invalidate(Rect{0, 0, bounds_.width(), bounds_.height()}); }

void Control::Invalidate(const Rect& local) {
  if (!alive()) return;
  Rect area{local.left + bounds_.left, local.top + bounds_.top, local.right + bounds_.left,
            local.bottom + bounds_.top};
  window_->Invalidate(area.Intersect(bounds_));
}

void Control::UpdateNow() {
  if (alive()) window_->UpdateNow();
}

void Control::SetTimer(int id, std::uint32_t periodMs) {
  if (alive()) window_->SetControlTimer(this, id, periodMs);
}

void Control::KillTimer(int id) {
  if (alive()) window_->KillControlTimer(this, id);
}

void Control::SetCapture() {
  if (alive()) window_->capture_ = this;
}

void Control::ReleaseCapture() {
  if (alive() && window_->capture_ == this) window_->capture_ = nullptr;
}

bool Control::HasCapture() const { return alive() && window_->capture_ == this; }

void Control::TakeFocus() {
  if (alive()) window_->focus_ = this;
}

bool Control::RaiseEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args) {
  EventRecord record = EventRecord::Make(unit_.window, unit_.control, eventIndex, args);
  return RaiseEvent(record);
}

bool Control::RaiseEvent(EventRecord& record) {
  AliveToken self = aliveToken();
  if (!self.alive()) return false;
  window_->runtime().RouteEvent(record);
  return self.alive();
}

}  // namespace rt
