// Control: the base of every control in a window, and the services the platform offers it.
//
// A control is a rectangle of its window with a place in the window's z-order, a visible and an
// enabled state and the eight common properties; the platform paints it, feeds it mouse, key and
// timer callbacks and routes its events. Everything here runs on the main thread.
//
// Writing a control type: derive from Control, take a ControlInit in the constructor and pass it
// on, override the requests (own properties from own index 0 = property 8) and the callbacks you
// need, and register a ControlType whose factory makes it (units.h). Painting: call Invalidate
// when something changed; Paint is then called (later, or at once with UpdateNow) with a clip
// rectangle to draw into the window's framebuffer. A control is destroyed only through Destroy
// (Runtime::DestroyControl names it by unit) or its window's close; after a RaiseEvent that
// returned false it must return at once without touching its members.
//
// The control keeps its common properties and their rules (SetCommonProperty); what concerns
// the window as a whole (capture, focus, timers, the cursor shown) it asks of its window, and
// the window loader hands it its form's settings once, before it joins the window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/core/events.h"
#include "runtime/core/property_value.h"
#include "runtime/core/units.h"
#include "runtime/platform/backend.h"
#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"
#include "runtime/text/font.h"

namespace rt {

class Runtime;
class Window;

// Where and what to paint. Coordinates in `clip` are window client pixels; LocalClip and View
// take the control's own coordinates (its top-left = 0, 0).
struct PaintContext {
  XrgbView framebuffer;  // the whole window framebuffer
  Point origin;          // the control's top-left in the framebuffer
  Rect clip;             // the pixels to paint now; inside the control and the window
  // The same for every area of one paint of the window and new at the next (never 0), so a
  // control may keep what it worked out from its own state for one area for the next ones:
  // nothing the window dispatches runs between the areas of a paint.
  std::uint64_t paintSerial = 0;

  Rect LocalClip() const {
    return {clip.left - origin.x, clip.top - origin.y, clip.right - origin.x,
            clip.bottom - origin.y};
  }
  // The framebuffer under `local` (control pixels) cut to the clip: its (0, 0) is the
  // top-left of local.Intersect(LocalClip()). View(LocalClip()) is the whole clip.
  XrgbView View(const Rect& local) const {
    const Rect r = local.Intersect(LocalClip());
    return framebuffer.Sub({r.left + origin.x, r.top + origin.y, r.right + origin.x,
                            r.bottom + origin.y});
  }
};

enum class MouseKind : std::uint8_t {
  Move,
  ButtonDown,
  ButtonUp,
  DoubleClick,  // a second press soon and near the first; only for WantsDoubleClicks controls
  Leave,        // the pointer has left the control (moved onto another, or off the window)
};

struct MouseEvent {
  MouseKind kind = MouseKind::Move;
  MouseButton button = MouseButton::Left;  // for ButtonDown, ButtonUp, DoubleClick
  Point position;                          // control pixels, at the moment it happened
  std::uint32_t buttonsHeld = 0;           // bit 1 << MouseButton of each held button
  std::uint32_t modifiers = 0;             // kModCtrl, kModShift, kModAlt
  std::uint32_t tick = 0;
};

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

struct KeyEvent {
  bool down = true;
  Key key = Key::Other;
  std::uint32_t code = 0;
  std::uint32_t modifiers = 0;
  std::uint32_t tick = 0;
};

class Control {
 public:
  // Takes its window, name, place and design mode from the factory's ControlInit.
  explicit Control(const ControlInit& init);
  // A control that still lives (dropped by its factory, or freed with its window) leaves its
  // window's tables here.
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // --- Identity and common state -------------------------------------------------------------
  // Its name: the form's window id and its control id.
  UnitRef unit() const { return unit_; }
  // The window it lives in, and that window's runtime.
  Window& window() const { return *window_; }
  Runtime& runtime() const;
  // Its rectangle, in window client pixels (common properties 0 to 3).
  Rect bounds() const { return bounds_; }
  // Whether it is shown (property 5) and takes input (property 6 is its opposite).
  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  // Whether it lives in a designer rather than a running program (always false in the game).
  bool designMode() const { return designMode_; }
  // Whether Tab stops at it (ControlDescription::tabStop).
  bool tabStop() const { return tabStop_; }
  // Property 4: a text the control keeps for its program.
  const std::string& tag() const { return tag_; }
  // Property 7, as it was written (cursors.h).
  const PropertyValue& mousePointer() const { return mousePointer_; }
  // The shape its MousePointer stands for (cursors.h).
  const CursorShape& cursor() const { return cursor_; }
  // False once the control has been destroyed (its memory may still be valid for a while).
  bool alive() const { return *alive_; }
  // A token that tells, later, whether a control still exists; aliveToken() makes them.
  class AliveToken {
   public:
    AliveToken() = default;  // names no control: never alive
    // A token that reads the control's flag of life (which only the control writes).
    explicit AliveToken(std::shared_ptr<const bool> flag) : flag_(std::move(flag)) {}
    bool alive() const { return flag_ && *flag_; }

   private:
    std::shared_ptr<const bool> flag_;
  };
  AliveToken aliveToken() const { return AliveToken(alive_); }

  // --- Common properties (0 to 7, units.h) ---------------------------------------------------
  // Takes the form's settings (visible, disabled, tag, tab stop, pointer) while the control has
  // not joined its window yet: nothing is painted and no callback runs. The window loader calls
  // it between the factory and Window::AddControl; once the control is in its window it does
  // nothing (property writes change it from then on).
  void TakeFormSettings(const ControlDescription& description);
  // Writes common property `index` as a property write does: left, top, width and height move
  // or size the control (a negative size counts as 0) and repaint its old and new place when
  // it is visible; visible and disable change its state (a control hidden or disabled loses
  // the mouse capture, a hidden one repaints its place); tag takes a text (an integer gives the
  // empty text); MousePointer shows its new shape at once where the pointer is over it. Then
  // OnCommonPropertyChanged(index), if the control still exists. Any other index: nothing.
  void SetCommonProperty(int index, const PropertyValue& value);
  // Reads common property `index`; nothing for any other index.
  std::optional<PropertyValue> CommonProperty(int index) const;

  // --- Requests (numbers in units.h) ---------------------------------------------------------
  // 2: whether a designer may change the own property now.
  virtual bool PropertyEnabled(int ownIndex) const;
  // 3: a design-time editor for custom data; true when new data was chosen.
  virtual bool EditCustomData();
  // 4: an own property was written (clamp, store, apply).
  virtual void SetOwnProperty(int ownIndex, const PropertyValue& value);
  // 5: the stored form of the own properties.
  virtual Bytes AllData() const;
  // 6: an own property's value; nothing for an index the type does not have.
  virtual std::optional<PropertyValue> GetOwnProperty(int ownIndex) const;

  // --- Callbacks -----------------------------------------------------------------------------
  // Draws the control's part of ctx.clip. The pixels below it (window background and lower
  // controls) are already painted, so a transparent control draws only its own marks.
  virtual void Paint(const PaintContext& ctx);
  // True when Paint draws every pixel of the control's rectangle: the window then paints
  // nothing beneath it (neither its background nor lower controls) where it covers an area.
  virtual bool Opaque() const;
  // Whether mouse input at a control point is for this control; false lets it fall through to
  // the control below. The default takes every point of a visible, enabled control.
  virtual bool TakesMouse(Point local) const;
  // Whether a fast second press arrives as MouseKind::DoubleClick (else as ButtonDown).
  virtual bool WantsDoubleClicks() const;
  // Mouse input for the control (it is under the pointer, holds the capture, or is left).
  virtual void OnMouse(const MouseEvent& event);
  // Keys while the control has the window's focus.
  virtual void OnKey(const KeyEvent& event);
  // Timer `timerId` (set with SetTimer) is due.
  virtual void OnTimer(int timerId);
  // A common property (0 to 7) has been written and applied by the platform.
  virtual void OnCommonPropertyChanged(int index);
  // Called once when the control is being destroyed, before it leaves its window.
  virtual void OnDestroy();

  // --- Services ------------------------------------------------------------------------------
  // Destroys the control: OnDestroy runs, it leaves its window (its timers, capture and focus
  // go, its place is repainted) and its memory is freed once the loop is back at its top, so a
  // caller inside it may still return through it. Nothing when it is destroyed already or has
  // not joined its window.
  void Destroy();
  // Marks the whole control, or a part (control pixels), to be painted.
  void Invalidate();
  void Invalidate(const Rect& local);
  // Paints and presents every invalid area of the window now.
  void UpdateNow();
  // Starts (or restarts) timer `id` with the period in ms (served on the 64 Hz beat, timers.h).
  void SetTimer(int id, std::uint32_t periodMs);
  // Stops timer `id`; nothing when it is not set.
  void KillTimer(int id);
  // Mouse capture: every mouse event of the window goes to this control until it releases it,
  // is hidden, disabled or destroyed. ReleaseCapture: nothing when it does not hold it.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // Keyboard focus of the window.
  void TakeFocus();
  // Raises the event with this control's window id and unit id; returns whether the control
  // still exists afterwards. The record form lets the caller read a handler's return value.
  bool RaiseEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args = {});
  bool RaiseEvent(EventRecord& record);

 private:
  void SetBoundsProperty(int index, std::int32_t value);

  Window* window_;
  UnitRef unit_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  bool designMode_ = false;
  bool tabStop_ = false;
  std::string tag_;
  PropertyValue mousePointer_;
  CursorShape cursor_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rt
