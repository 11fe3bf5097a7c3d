// Window: a top-level window of the runtime and its tree of controls.
//
// A window owns its controls (a z-ordered list, bottom first) and the invalid areas still to
// paint, a region of disjoint rectangles (region.h). Painting fills each invalid area with the
// background (RGB 240, 240, 240, the button face, unless a colour is set), lets every visible
// control that overlaps it paint from the bottom up, and presents only the areas painted. It
// composes straight into the pixels the backend presents when the backend lends them
// (Backend::PresentBuffer), else into a framebuffer of its own that Present copies; whenever
// the pixels composed before were lost or the buffer changed, the next paint composes the
// whole client area. Mouse input goes
// to the capturing control, else to the topmost visible, enabled control that takes the point;
// the pointer shows the MousePointer of the control under it. Keys go to the focus control;
// Tab and Shift+Tab move the focus among the tab stops; Esc closes the window when its
// settings say so. The window keeps these rules of capture, focus, timers and cursor; its
// controls ask for them through their services (control.h).
//
// Windows are made by the runtime: Runtime::LoadWindow from a WindowDescription, and the
// message box. The runtime's loop drives each window (RunTimers, UpdateNow, HandleInput) and
// hears of its end (Runtime::WindowClosed). Main thread only.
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
#include "runtime/core/region.h"
#include "runtime/platform/backend.h"

namespace rt {

class Runtime;

inline constexpr std::uint32_t kButtonFaceColor = 0x00F0F0F0;  // 0x00RRGGBB
// Two presses of one button on one control are a double click when the second comes within
// kDoubleClickMs of the first and inside the double-click area: a rectangle of
// kDoubleClickWidth x kDoubleClickHeight pixels centred on the first press, so for a first
// press at x the second's column lies in x - 2 .. x + 1 (and likewise its row).
inline constexpr std::uint32_t kDoubleClickMs = 500;
inline constexpr int kDoubleClickWidth = 4;
inline constexpr int kDoubleClickHeight = 4;

// True when `second` lies inside the double-click area around `first` (above).
constexpr bool InDoubleClickArea(Point first, Point second) {
  const int dx = second.x - first.x + kDoubleClickWidth / 2;
  const int dy = second.y - first.y + kDoubleClickHeight / 2;
  return dx >= 0 && dx < kDoubleClickWidth && dy >= 0 && dy < kDoubleClickHeight;
}

// A form's window, as Runtime::LoadWindow makes it.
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

// What a window is made with, besides its backend window.
struct WindowSettings {
  std::uint32_t windowId = 0;  // the form's window id; 0 for a message box
  Size clientSize;
  bool escCloses = true;
  std::optional<std::uint32_t> backgroundColor;  // 0x00RRGGBB; absent: the button face
  bool stopsSounds = true;  // a loaded window's close stops every sound; a box's does not
};

class Window {
 public:
  // A window over the backend window `handle` (already made, of the settings' client size),
  // with no controls. The runtime makes windows and keeps them in its list; one made elsewhere
  // gets no input from the loop.
  Window(Runtime& runtime, WindowHandle handle, const WindowSettings& settings);
  // Frees the controls left (their destructors still reach the window's tables).
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The runtime it belongs to.
  Runtime& runtime() const { return *runtime_; }
  // The form's window id (0 for a message box).
  std::uint32_t windowId() const { return windowId_; }
  // The backend window it draws into.
  WindowHandle handle() const { return handle_; }
  // The size of its client area and framebuffer, in pixels.
  Size clientSize() const { return clientSize_; }
  // True from the start of Close on.
  bool closing() const { return closing_; }

  // --- The tree of controls ------------------------------------------------------------------
  // Puts a control on top of the z-order and repaints its place when it is visible. The first
  // tab stop added while no control has the focus gets it.
  void AddControl(std::unique_ptr<Control> control);
  // Restacks by control ids from the top down: the first goes to the top, each next directly
  // below the one before; controls not listed stay below them in the order they had.
  void ApplyStacking(const std::vector<std::uint32_t>& topDown);
  // The control with that id, or null (also for one being destroyed).
  Control* FindControl(std::uint32_t controlId) const;
  // Whether the control is in the window's z-order.
  bool Holds(const Control& control) const;
  // Controls from the bottom of the z-order to the top.
  std::vector<Control*> ControlsBottomUp() const;
  // The topmost visible, enabled control that takes the point (client pixels), or null.
  Control* ControlAt(Point p) const;

  // --- Painting ------------------------------------------------------------------------------
  // Marks part of the client area (client pixels) to be painted.
  void Invalidate(const Rect& area);
  // The areas still to paint: disjoint rectangles (for tests and diagnostics).
  const std::vector<Rect>& invalidAreas() const { return invalid_.rects(); }
  // Paints and presents every invalid area now.
  void UpdateNow();
  // The composed pixels, of the client size: the backend's when it lends them, else the
  // window's own (empty before the first paint). Valid until the next paint or event wait.
  ConstXrgbView framebuffer() const;
  // The colour painted beneath the controls (absent: the button face); repaints the window.
  void SetBackgroundColor(std::optional<std::uint32_t> rgb);

  // --- Input, timers and the end (the runtime's loop) ----------------------------------------
  // Handles one input event of the backend window: mouse (capture, hover, double clicks,
  // cursor), keys (Esc, Alt+F4, Tab, the focus control), close requests, lost content.
  void HandleInput(const InputEvent& event);
  // Fires the timers due at `now`; returns the next fire tick of any timer.
  std::optional<std::uint32_t> RunTimers(std::uint32_t now);
  // Closes the window as its close button does: raises Destroying once, stops every sound
  // (unless its settings say not), destroys the controls, then tells the runtime, which lets
  // the backend window go. Nothing when it is already closing.
  void Close();

  // --- For its controls (Control's services call these with the control itself) ------------
  // Starts or restarts the control's timer `id`: it fires on the first 64 Hz beat at or after
  // period ms from now, and so on (timers.h).
  void SetControlTimer(Control& control, int id, std::uint32_t period);
  // Stops the control's timer `id`; nothing when it is not set.
  void KillControlTimer(const Control& control, int id);
  // Mouse capture: every mouse event of the window goes to the capturing control until it
  // releases it, is hidden, disabled or destroyed. A control of this window only.
  void SetCapture(Control& control);
  // Releases the capture if the control holds it.
  void ReleaseCapture(const Control& control);
  // The capturing control, or null.
  Control* capture() const { return capture_; }
  // Gives the control (of this window) the keyboard focus.
  void SetFocus(Control& control);
  // The control that has the keyboard focus, or null.
  Control* focus() const { return focus_ != nullptr && focus_->alive() ? focus_ : nullptr; }
  // The control was just hidden or disabled: it loses the capture.
  void ControlHiddenOrDisabled(const Control& control);
  // The control's MousePointer changed: the pointer's shape follows at once when it is over
  // the window (asking the backend where it is when no motion has been seen yet).
  void ControlPointerChanged(const Control& control);
  // Drops everything the window holds of a control that no longer lives (timers, capture,
  // focus, hover, tab order); nothing for a living one. Control's destructor calls it.
  void Forget(const Control& control);
  // Takes a control that no longer lives out of the z-order and Forgets it; returns it (null
  // when it is not in the z-order). A living control stays where it is: null.
  std::unique_ptr<Control> Remove(const Control& control);

 private:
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

  void MoveFocus(bool backwards);
  // Where the next paint composes (see above); invalidates the whole client area when that is
  // not where the last paint composed, or the backend lost what was composed there.
  XrgbView PaintTarget();
  void Paint();
  void PaintArea(const XrgbView& target, const Rect& area);
  void HandleMouse(const InputEvent& event);
  void DeliverMouse(Control* target, MouseKind kind, const InputEvent& event);
  void UpdateHover(Control* now, const InputEvent& event);
  void UpdateCursor();

  Runtime* runtime_;
  std::uint32_t windowId_;
  WindowHandle handle_;
  Size clientSize_;
  bool escCloses_ = true;
  bool stopsSounds_ = true;
  bool closing_ = false;
  bool destroyingRaised_ = false;
  std::uint32_t background_ = kButtonFaceColor;
  std::vector<std::unique_ptr<Control>> controls_;  // bottom first
  std::vector<Control*> creationOrder_;             // the same controls, in creation order
  std::vector<std::uint32_t> framebuffer_;  // made at the first paint the backend lends nothing for
  Region invalid_;
  const std::uint32_t* paintedInto_ = nullptr;  // the buffer of the last paint
  std::uint64_t paintSerial_ = 0;                // counts the paints that painted something
  std::uint64_t paintedEpoch_ = 0;               // the backend's epoch of that buffer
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
