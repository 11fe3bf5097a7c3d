// Window: a top-level window of the runtime and its tree of controls.
//
// A window owns its controls (a z-ordered list, bottom first), a framebuffer of its client size
// and the invalid areas still to paint. Painting fills each invalid area with the background
// (RGB 240, 240, 240, the button face, unless a colour is set), lets every visible control that
// overlaps it paint from the bottom up, and presents only the areas painted. Mouse input goes
// to the capturing control, else to the topmost visible, enabled control that takes the point;
// the pointer shows the MousePointer of the control under it. Keys go to the focus control;
// Tab and Shift+Tab move the focus among the tab stops; Esc closes the window when its
// description says so.
//
// Load a window with Runtime::LoadWindow from a WindowDescription. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/control.h"
#include "runtime/core/events.h"
#include "runtime/core/property_value.h"
#include "runtime/platform/backend.h"

namespace rt {

class Runtime;

inline constexpr std::uint32_t kButtonFaceColor = 0x00F0F0F0;  // 0x00RRGGBB
// Two presses of one button on one control are a double click when the second comes within
// this many ms of the first and within this many pixels on each axis.
inline constexpr std::uint32_t kDoubleClickMs = 500;
inline constexpr int kDoubleClickDistance = 4;

// One control of a form, as the loader creates it.
struct ControlDescription {
  std::string typeName = {};  // a name in the runtime's ControlRegistry
  std::uint32_t controlId = 0;
  Rect bounds = {};
  bool visible = true;
  bool disabled = false;
  std::string tag = {};
  PropertyValue mousePointer = {};  // see cursors.h
  Bytes storedData = {};            // the type's own stored form
  // Whether Tab stops at it: the first tab stop in creation order has the focus when the
  // window opens, and Tab (Shift+Tab) moves it to the next (previous) visible, enabled one.
  bool tabStop = false;
};

struct WindowDescription {
  std::uint32_t windowId = 0;  // the form's window id
  std::string title;
  Size clientSize{952, 600};
  // The outer size the window is centred by: top-left ((screen w - w) / 2, (screen h - h) / 2).
  Size outerSize{955, 626};
  // Absent: centred as above; present: the outer top-left.
  std::optional<Point> outerPosition;
  Bytes icon;                 // ICO bytes; empty or undecodable: no icon
  // WAV bytes started once the window exists, before its controls. Not owned (a music track
  // is large): the bytes must stay valid and unchanged as long as the backend, for the sound
  // output plays them from where they lie.
  std::span<const std::uint8_t> music;
  int musicPlayCount = 0;     // 0 loop endlessly, 1 once, anything else: not played
  bool escCloses = true;
  std::optional<std::uint32_t> backgroundColor;  // 0x00RRGGBB; absent: the button face
  std::vector<ControlDescription> controls;      // in creation order
  // Control ids from the top down: the first goes to the top, each next directly below the one
  // before; controls not listed stay below them in creation order (later ones higher).
  std::vector<std::uint32_t> stacking;
  std::vector<EventBinding> bindings;
  // The frame: a fixed single frame with a minimize button and no maximize button unless asked.
  bool resizable = false;
  bool minimizeButton = true;
  bool maximizeButton = false;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Runtime& runtime() const { return *runtime_; }
  std::uint32_t windowId() const { return windowId_; }
  WindowHandle handle() const { return handle_; }
  Size clientSize() const { return clientSize_; }
  bool closing() const { return closing_; }

  // The control that has the keyboard focus, or null.
  Control* focus() const { return focus_ != nullptr && focus_->alive() ? focus_ : nullptr; }
  // The control with that id, or null (also for one being destroyed).
  Control* FindControl(std::uint32_t controlId) const;
  // Controls from the bottom of the z-order to the top.
  std::vector<Control*> ControlsBottomUp() const;
  // The topmost visible, enabled control that takes the point (client pixels), or null.
  Control* ControlAt(Point p) const;

  // Marks part of the client area (client pixels) to be painted.
  void Invalidate(const Rect& area);
  // The areas still to paint (merged; for tests and diagnostics).
  const std::vector<Rect>& invalidAreas() const { return invalid_; }
  // Paints and presents every invalid area now.
  void UpdateNow();
  // The composed framebuffer, of the client size.
  ConstXrgbView framebuffer() const {
    return {framebuffer_, clientSize_.width, clientSize_.height};
  }
  void SetBackgroundColor(std::optional<std::uint32_t> rgb);

  // Closes the window as its close button does: raises Destroying once, stops every sound,
  // destroys the controls and the backend window. Nothing when it is already closing.
  void Close();

 private:
  friend class Runtime;
  friend class Control;
  Window(Runtime& runtime, std::uint32_t windowId, WindowHandle handle, Size clientSize);

  struct TimerEntry {
    Control* control;
    int id;
    std::uint32_t period;
    std::uint32_t fireAt;
  };
  struct LastPress {
    Control::AliveToken control;
    Control* target = nullptr;
    MouseButton button = MouseButton::Left;
    std::uint32_t tick = 0;
    Point position;
    bool valid = false;
  };

  void AddControl(std::unique_ptr<Control> control);
  void ApplyStacking(const std::vector<std::uint32_t>& topDown);
  void DestroyControl(Control* control);
  void MoveFocus(bool backwards);
  void ForgetControl(Control* control);  // from ~Control / OnDestroy: timers, capture, focus
  void Paint();
  void PaintArea(const Rect& area);
  void HandleInput(const InputEvent& event);
  void HandleMouse(const InputEvent& event);
  void DeliverMouse(Control* target, MouseKind kind, const InputEvent& event);
  void UpdateHover(Control* now, const InputEvent& event);
  void UpdateCursor();
  void ControlPointerChanged(Control* control);
  void SetControlTimer(Control* control, int id, std::uint32_t period);
  void KillControlTimer(Control* control, int id);
  // Fires the due timers; returns the next fire tick of any timer.
  std::optional<std::uint32_t> RunTimers(std::uint32_t now);

  Runtime* runtime_;
  std::uint32_t windowId_;
  WindowHandle handle_;
  Size clientSize_;
  bool escCloses_ = true;
  bool stopsSounds_ = true;  // a loaded window's close stops every sound; a box's does not
  bool closing_ = false;
  bool destroyingRaised_ = false;
  std::uint32_t background_ = kButtonFaceColor;
  std::vector<std::unique_ptr<Control>> controls_;  // bottom first
  std::vector<Control*> creationOrder_;             // the same controls, in creation order
  std::vector<std::uint32_t> framebuffer_;
  std::vector<Rect> invalid_;
  std::vector<TimerEntry> timers_;
  Control* capture_ = nullptr;
  Control* focus_ = nullptr;
  Control* hover_ = nullptr;  // the control the pointer was last over
  LastPress lastPress_;
  std::optional<CursorShape> shownCursor_;
  Point pointer_;
  bool pointerInside_ = false;
};

}  // namespace rt
