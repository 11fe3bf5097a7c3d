// The runtime's units, windows, event routing, property writes and simple commands.
#include "runtime/core/runtime.h"

#include <algorithm>

#include "runtime/core/random.h"
#include "runtime/image/icon_reader.h"

namespace rt {

// Turns window descriptions into live windows with controls, routes events to bound handlers, and
// carries property writes to the main thread. LoadWindow builds a window and puts it in windows_,
// which the lookups search by id or handle. Bindings live apart from the windows, keyed by window
// id and unit id, so windows sharing an id share their handlers. Closing runs in two stages:
// WindowClosed takes the window out of the list at once, and CollectGarbage frees it later, when
// no handler can still be inside it.
Runtime::Runtime(Backend& backend)
    : backend_(backend),
      virtualTime_(backend.virtualTime()),
      mainThread_(std::this_thread::get_id()),
      beatOrigin_(backend.clock().Now()) {
  if (virtualTime_ != nullptr) virtualTime_->AttachWorkers(this);
}

WindowSpec Runtime::SpecFor(const WindowDescription& d) const {
  WindowSpec spec;
  spec.title = d.title;
  spec.clientSize = d.clientSize;
  spec.resizable = d.resizable;
  spec.minimizeButton = d.minimizeButton;
  spec.maximizeButton = d.maximizeButton;
  if (d.outerPosition) {
    spec.outerPosition = d.outerPosition;
  } else {
    // Centring uses the outer size: a 1920 wide screen and an 800 wide window give x = 560. An 800
    // wide screen and a 1001 wide window give -100, not -101.
    Size screen = backend_.ScreenSize();
    // Integer division truncates toward zero, also for a screen smaller than the window.
    spec.outerPosition = Point{(screen.width - d.outerSize.width) / 2,
                               (screen.height - d.outerSize.height) / 2};
  }
  return spec;
}

Window* Runtime::LoadWindow(const WindowDescription& d) {
  WindowHandle handle = backend_.CreateWindow(SpecFor(d));
  if (handle == 0) return nullptr;
  WindowSettings settings;
  settings.windowId = d.windowId;
  settings.clientSize = d.clientSize;
  settings.escCloses = d.escCloses;
  settings.backgroundColor = d.backgroundColor;
  // The window joins the list before its controls exist, so lookups by id already find it while
  // the factories run.
  windows_.push_back(std::make_unique<Window>(*this, handle, settings));
  Window* w = windows_.back().get();
  if (!d.icon.empty()) {
    // An icon that cannot be read is skipped and loading goes on.
    if (std::optional<IconImage> icon = ReadBestIconImage(d.icon)) {
      backend_.SetWindowIcon(handle, icon->image);
    }
  }
  // Count 0 and count 1 differ only in the flag passed on; with any other count the music does not
  // start.
  if (!d.music.empty() && (d.musicPlayCount == 0 || d.musicPlayCount == 1)) {
    backend_.sound().PlayLasting(d.music, d.musicPlayCount == 0);
  }
  if (!CreateControls(*w, d)) {
    DiscardFailedWindow(w);
    return nullptr;
  }
  w->ApplyStacking(d.stacking);
  // Bindings left under this id are dropped only after every control was created, so a failed load
  // leaves them untouched. An older window with the same id uses the new set from here on.
  std::erase_if(bindings_, [&](const auto& kv) { return kv.first.first == d.windowId; });
  for (const EventBinding& b : d.bindings) {
    if (b.handler) bindings_[{d.windowId, b.unitId}][b.eventIndex] = b.handler;
  }
  backend_.ShowWindow(handle);
  w->Invalidate(Rect{0, 0, d.clientSize.width, d.clientSize.height});

  EventRecord created = EventRecord::Make(d.windowId, 0, kWindowCreatedEvent);
  RouteEvent(created);
  // If the handler closed the window, w still points to live memory: WindowClosed only parked it
  // in deadWindows_.
  return w->closing() ? nullptr : w;
}

bool Runtime::CreateControls(Window& window, const WindowDescription& d) {
  for (const ControlDescription& cd : d.controls) {
    const ControlType* type = types_.Find(cd.typeName);
    // On failure the controls added so far stay in the window and are destroyed with it by
    // DiscardFailedWindow.
    if (type == nullptr || !type->create) return false;
    ControlInit init{&window, UnitRef{d.windowId, cd.controlId}, cd.bounds, cd.storedData, false};
    std::unique_ptr<Control> c = type->create(init);
    if (!c) return false;
    c->TakeFormSettings(cd);
    window.AddControl(std::move(c));
  }
  return true;
}

void Runtime::DiscardFailedWindow(Window* window) {
  backend_.sound().StopAll();
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [window](const auto& p) { return p.get() == window; });
  std::unique_ptr<Window> doomed = std::move(*it);
  windows_.erase(it);
  // Read now, because the backend window is destroyed only after the Window object that holds the
  // handle is gone.
  WindowHandle handle = doomed->handle();
  doomed.reset();  // no callback of it can be running: free at once
  backend_.DestroyWindow(handle);
}

Window* Runtime::FindWindow(std::uint32_t windowId) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->windowId() == windowId && !(*it)->closing()) return it->get();
  }
  return nullptr;
}

// Returns a snapshot, so Pump can walk it while handlers open or close windows; closed ones stay
// allocated until CollectGarbage.
std::vector<Window*> Runtime::windows() const {
  std::vector<Window*> out;
  for (const auto& w : windows_) out.push_back(w.get());
  return out;
}

// Closing windows are returned too, so callers check closing() themselves.
Window* Runtime::WindowByHandle(WindowHandle handle) const {
  for (const auto& w : windows_) {
    if (w->handle() == handle) return w.get();
  }
  return nullptr;
}

Control* Runtime::FindControl(UnitRef unit) const {
  // Control id 0 stands for the window itself, as in bindings, and never names a control.
  if (unit.control == 0) return nullptr;
  for (const auto& w : windows_) {
    if (w->windowId() != unit.window || w->closing()) continue;
    // With several windows of one id, the oldest that has the control wins, whereas FindWindow
    // picks the newest.
    if (Control* c = w->FindControl(unit.control)) return c;
  }
  return nullptr;
}

void Runtime::DestroyControl(UnitRef unit) {
  if (Control* c = FindControl(unit)) c->Destroy();
}

void Runtime::Bind(std::uint32_t windowId, EventBinding binding) {
  // An empty handler is ignored, so it cannot be used to remove a binding.
  if (binding.handler) {
    bindings_[{windowId, binding.unitId}][binding.eventIndex] = std::move(binding.handler);
  }
}

const EventHandler* Runtime::HandlerFor(const EventRecord& record) const {
  auto unit = bindings_.find({record.windowId, record.unitId});
  if (unit == bindings_.end()) return nullptr;
  auto it = unit->second.find(record.eventIndex);
  return it == unit->second.end() ? nullptr : &it->second;
}

bool Runtime::Binds(const EventRecord& record) const { return HandlerFor(record) != nullptr; }

bool Runtime::RouteEvent(EventRecord& record) {
  const EventHandler* bound = HandlerFor(record);
  if (bound == nullptr) return false;
  EventHandler handler = *bound;  // a copy: the handler may rebind or unload its window
  handler(record);
  return true;
}

void Runtime::WindowClosed(Window& closed) {
  Window* window = &closed;
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [window](const auto& p) { return p.get() == window; });
  // A second call for the same window finds no entry and does nothing.
  if (it == windows_.end() || !closed.closing()) return;
  std::unique_ptr<Window> owned = std::move(*it);
  windows_.erase(it);
  // Dispatch lets only the last entry of modal_ take input, so removing a closed box hands input
  // back to the one beneath.
  std::erase(modal_, window);
  backend_.DestroyWindow(owned->handle());
  // The closed window has already left the list, so it does not count itself here.
  bool idStillUsed = std::any_of(windows_.begin(), windows_.end(), [&](const auto& p) {
    return p->windowId() == owned->windowId();
  });
  if (!idStillUsed && owned->windowId() != 0) {
    std::erase_if(bindings_, [&](const auto& kv) { return kv.first.first == owned->windowId(); });
  }
  deadWindows_.push_back(std::move(owned));  // freed once no caller can be inside it
}

void Runtime::DisposeLater(std::unique_ptr<Control> control) {
  if (control) deadControls_.push_back(std::move(control));
}

void Runtime::CollectGarbage() {
  deadControls_.clear();
  deadWindows_.clear();
}

void Runtime::SetProperty(UnitRef unit, int index, const PropertyValue& value) {
  if (IsMainThread()) {
    SetPropertyOnMain(unit, index, value);
    return;
  }
  // The value is captured by copy, and the control is looked up only when the task runs; one
  // destroyed in the meantime makes the write a no-op.
  RunOnMainThread([this, unit, index, value] { SetPropertyOnMain(unit, index, value); });
}

void Runtime::SetPropertyOnMain(UnitRef unit, int index, const PropertyValue& value) {
  Control* c = FindControl(unit);
  if (c == nullptr || index < 0) return;
  // Own properties are renumbered from zero: with the first own index at 8, index 10 reaches the
  // control as 2.
  if (index >= kFirstOwnProperty) {
    c->SetOwnProperty(index - kFirstOwnProperty, value);
  } else {
    c->SetCommonProperty(index, value);
  }
}

std::optional<PropertyValue> Runtime::GetProperty(UnitRef unit, int index) const {
  const Control* c = FindControl(unit);
  if (c == nullptr || index < 0) return std::nullopt;
  if (index >= kFirstOwnProperty) return c->GetOwnProperty(index - kFirstOwnProperty);
  return c->CommonProperty(index);
}

Runtime::PointerTarget Runtime::UnderPointer() const {
  Backend::PointerState ps = backend_.QueryPointer();
  PointerTarget t;
  t.window = WindowByHandle(ps.window);
  t.position = ps.position;
  if (t.window != nullptr && !t.window->closing()) t.control = t.window->ControlAt(ps.position);
  return t;
}

void Runtime::SeedRandom() { SeedRandomFromTick(Now()); }

void Runtime::PlaySoundBytes(std::span<const std::uint8_t> wav, bool loop) {
  backend_.sound().Play(wav, loop);
}

int Runtime::ShowMessageBox(std::string_view text, int /*buttons: only OK is offered*/) {
  if (IsMainThread()) return RunMessageBox(text);
  // Stays 0 if the worker is stopped before the box opens, because the task is then dropped
  // without running.
  auto answer = std::make_shared<int>(0);
  std::string copy(text);
  RunOnMainThread([this, answer, copy] { *answer = RunMessageBox(copy); });
  return *answer;
}

}  // namespace rt
