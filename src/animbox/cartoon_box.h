// CartoonBox: the animation box control.
//
// The box is a control of the form (properties, border, background, painting, mouse, timer)
// around its ObjectStore (object_store.h), which keeps the live objects, their ids and the
// picture pool and does the eight commands' work. The box is the store's host: it gives the
// store the clock, the client area, repainting, sounds and event routing. Everything that
// moves objects without a command lives here: the tick (frame animation, expiry, automatic
// advance, the automatic rotation, the repaint throttle), the moves with their edge and
// collision tests, the mouse's hit test and pointer state, and the keyboard's watched keys and
// steered object.
//
// Events: every step that raises an event learns afterwards whether the box (kBoxDestroyed) or
// the object concerned (kObjectDestroyed) was destroyed by the handler, and stops touching it
// (box_events.h).
//
// Coordinates: objects live in the box's client area, the control's rectangle less its border
// (clientRect()); (0, 0) is the client area's top-left corner.
//
// The box is implemented in one file per job:
//   object_store.cpp         the objects, ids and pool, and the commands' operations
//   cartoon_box_control.cpp  the control: creation, properties, border, timer, painting glue
//   box_tick.cpp             the timer tick: expiry, frame animation, advance, repaint throttle
//   box_moves.cpp            SetPosition and MoveObject with their edge and collision tests
//   first_overlap.cpp        the collision rule, over the store's collision grid
//   collision_grid.cpp       the grid: objects filed by the 32-pixel cells they cover
//   box_mouse.cpp            ObjectAt, the mouse handlers and the hover watch
//   box_keys.cpp             the watched keys and the keyboard-steered object (box_keys.h)
//   box_rotation.cpp         the automatic rotation and turning an object about its centre
//   box_background.cpp       the background layer and the composition of a repaint
//   smooth_stretch.cpp       the smoothing filter that stretches the background picture
//   box_properties.cpp       the own properties and their stored form
//
// Threads: everything here runs on the main thread. Workers reach the box only through the
// commands (box_commands.h), which hand each call over to the main thread as one step.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "animbox/box_background.h"
#include "animbox/box_compose.h"
#include "animbox/box_events.h"
#include "animbox/box_keys.h"
#include "animbox/box_properties.h"
#include "animbox/object_store.h"
#include "animbox/repaint_throttle.h"
#include "animbox/sprite_object.h"
#include "runtime/core/control.h"
#include "runtime/core/events.h"
#include "runtime/text/font_record.h"

namespace sprite {
class CartoonObject;
}

namespace animbox {

inline constexpr const char* kCartoonBoxTypeName = "CartoonBox";

// The box timer: id 1, asked for every 5 ms and served on the runtime's 64 Hz beat.
inline constexpr int kBoxTimerId = 1;
inline constexpr std::uint32_t kBoxTimerPeriodMs = 5;
// An advance whose distance is used up ends this many ms after its last step.
inline constexpr std::int32_t kAdvanceStoppingMs = 200;

// Flags MoveObject reports.
inline constexpr int kMoveOutside = 1;   // no solid pixel of the object is inside the box
inline constexpr int kMoveAtEdge = 2;    // partly inside, some solid pixel beyond an edge
inline constexpr int kMoveCollided = 4;  // overlaps an object it may collide with

// The border's thickness in pixels for each `border` style (0 none, 1 sunken client edge 2,
// 2 raised frame 3, 3 static edge 1, 4 frame plus client edge 5, 5 single line 1).
int BorderThickness(std::int32_t border);

// Adds the "CartoonBox" type to the registry, with the repaint throttle that every box it
// makes shares. Creation fails (the factory gives null) when the stored data is refused.
void RegisterCartoonBoxType(rt::ControlRegistry& registry);

// The pen, brush and font the box builds from its own properties outside design mode. Nothing
// draws with them; they are kept so that the properties behave as a drawing box's would.
struct DrawingTools {
  struct Pen {
    std::int32_t style = 1;
    std::int32_t width = 0;
    std::uint32_t color = 0;
  } pen;
  struct Brush {
    std::int32_t style = 1;
    std::uint32_t color = 0xFFFFFF;
  } brush;
  std::optional<rt::FontRecord> font;  // none: the default GUI font
};

class CartoonBox : public rt::Control, private ObjectStore::Host {
 public:
  // Use Create: a box whose stored data is refused is never made.
  CartoonBox(const rt::ControlInit& init, BoxProperties properties,
             std::shared_ptr<RepaintThrottle> throttle);
  // Request 1: the box from its stored data, with its border, background and (outside design
  // mode) drawing tools and timer, sharing `throttle` with the other boxes of its type; null
  // when the stored data is refused.
  static std::unique_ptr<CartoonBox> Create(const rt::ControlInit& init,
                                            std::shared_ptr<RepaintThrottle> throttle);
  // Frees every object without events or sounds.
  ~CartoonBox() override;

  // --- The store -----------------------------------------------------------------------------
  // The objects, ids and pool, and the commands' operations on them.
  ObjectStore& store() { return store_; }
  const ObjectStore& store() const { return store_; }
  // The store's CreateObject from a template control (null: a blank object).
  ObjectId CreateObject(const sprite::CartoonObject* from, std::int32_t left, std::int32_t top,
                        bool visible, std::string name);

  // --- The control (cartoon_box_control.cpp) -------------------------------------------------
  // The own properties as stored (box_properties.h).
  const BoxProperties& properties() const { return properties_; }
  // The drawing tools as last built from the properties; none in design mode.
  const std::optional<DrawingTools>& drawingTools() const { return tools_; }
  // Whether the box timer runs (outside design mode, until the box is destroyed).
  bool timerRunning() const { return timerRunning_; }
  // The client area in control pixels: the control's rectangle less the border on each side
  // (never negative in size).
  rt::Rect clientRect() const;
  rt::Size clientSize() const;
  // Marks part of the client area (client pixels, clipped to it) for painting.
  void InvalidateClient(const rt::Rect& area) override;
  // Requests 2, 4, 5 and 6: PicDrawMode is offered only with a picture; a write is clamped and
  // stored, then applies the border, rebuilds the background (and repaints the client area) or
  // rebuilds a drawing tool as the property asks; AllData is the stored form.
  bool PropertyEnabled(int ownIndex) const override;
  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;
  // A new width or height: the background layer is rebuilt and everything repainted.
  void OnCommonPropertyChanged(int index) override;
  // Paints the border and composes the clip's part of the client area: every pixel.
  void Paint(const rt::PaintContext& ctx) override;
  bool Opaque() const override { return true; }
  // The box is being destroyed: the timer stops, objects go without events or sounds.
  void OnDestroy() override;

  // --- Rendering (box_background.cpp, called from the control) -------------------------------
  // Redraws the background layer from BackColor, pic and PicDrawMode at the client size (no
  // layer when a side is 0 or the layer's memory cannot be had).
  void RebuildBackground();
  // Rebuilds the layer only when it is missing or its size differs from the client size.
  void EnsureBackground();
  // The background layer as last built (waiting for the first build when it still runs).
  const BackgroundLayer& background() const {
    FinishFirstBackground();
    return background_;
  }

  // --- The tick (box_tick.cpp) ---------------------------------------------------------------
  // Timer 1: hover watch, the watched keys, the steered object, the object scan (expiry, frame
  // animation, rotation, advance), the repaint throttle, in that order.
  void OnTimer(int timerId) override;
  // The repaint throttle this box shares with the other boxes of its type.
  const RepaintThrottle& repaintThrottle() const { return *throttle_; }
  // Ends the object's advance: resets the advance group (the path with it), raises
  // AutoAdvanceStopped and, with destroyWhenStopped, destroys the object (kObjectDestroyed
  // unless the box went). kAllWell for no object or no advance.
  EventResult StopAdvance(ObjectId id);

  // --- The keyboard (box_keys.cpp; the rules are in box_keys.h) -----------------------------
  // Watches a key at least `intervalMs` apart (a negative interval stops watching it).
  void WatchKey(rt::VirtualKey key, std::int32_t intervalMs);
  // Steers the object by the keys from now on, in place of any object steered before; an id
  // of 0 or less ends the steering. The first held key acts on the next tick.
  void SteerObject(ObjectId id, const SteerRequest& request);
  const BoxKeyboard& keyboard() const { return keyboard_; }
  // The tick's keyboard steps, before its object scan: the first watched key due raises
  // WatchedKeyPressed (kBoxDestroyed when its handler destroyed the box), then the steered
  // object acts on the first of its keys held.
  EventResult ReportWatchedKey(std::uint32_t now);
  EventResult SteerByKeys(std::uint32_t now);

  // --- The automatic rotation (box_rotation.cpp) ---------------------------------------------
  // Starts turning the object by `step` degrees every `interval` ms, for `degrees` in all (0:
  // unlimited) and until `timeLimit` ms from now (0: no limit). It runs only while the
  // object's RotateFollow is set: each tick, after the frame animation, a passed stop tick ends
  // it with AutoRotationStopped; else, once the interval has elapsed, the heading turns by the
  // step (TurnObject) and, with a degree limit, |step| is taken off it, ending the rotation
  // with AutoRotationStopped at 0 or below. A step of 0 ends a rotation without an event; a
  // missing object: nothing.
  void AutoRotate(ObjectId id, const RotationRequest& request);
  // Ends the object's rotation: resets the group and raises AutoRotationStopped. kAllWell for
  // no object or no rotation.
  EventResult StopRotation(ObjectId id);
  // The tick's rotation step for one object.
  EventResult RotateObject(SpriteObject& object, std::uint32_t now);
  // Sets the heading (kept in 0 .. 359). With RotateFollow set and a new heading, the picture
  // is rebuilt turned (old area invalidated first, new after) and the object moves through
  // SetPosition so that its centre (whole-pixel position plus half the picture, halves
  // truncated) stays where it was.
  EventResult TurnObject(SpriteObject& object, std::int32_t angle);

  // --- Moves (box_moves.cpp) -----------------------------------------------------------------
  // Moves the object to a real position through the vetoable ObjectPositionChanging, the
  // repaints of the old and new areas and ObjectPositionChanged. A move within the same whole
  // pixel only stores the reals.
  EventResult SetPosition(SpriteObject& object, double left, double top);
  struct MoveResult {
    EventResult result = kAllWell;
    int flags = 0;  // kMoveOutside | kMoveAtEdge | kMoveCollided
  };
  // SetPosition, then the inside, edge and collision tests with their events. An object that
  // has left the box raises ObjectLeftBox and skips only the edge test: the collision scan,
  // and its reset of the last contact when nothing overlaps, run outside the box as inside.
  MoveResult MoveObject(SpriteObject& object, double left, double top);

  // --- The mouse (box_mouse.cpp) -------------------------------------------------------------
  // The topmost object with a solid pixel at the client point, or -1.
  ObjectId ObjectAt(int x, int y) const;
  // What the left button went down on (an id, -1 for nothing or a destroyed object, 0 while
  // the button is up), and the object last entered (0 for none).
  std::int32_t pressedId() const { return pressedId_; }
  std::int32_t hoverId() const { return hoverId_; }
  // The box tells double clicks apart: a left double click raises ObjectDoubleClicked, a right
  // one nothing (its release still raises ObjectRightButtonUp).
  bool WantsDoubleClicks() const override { return true; }
  // Presses, releases, double clicks and moves over the client area, each with its events.
  void OnMouse(const rt::MouseEvent& event) override;
  // The tick's hover watch: MouseLeftObject once the pointer is no longer over the box.
  // kBoxDestroyed when a handler destroyed the box.
  EventResult WatchHover();

 private:
  // The store's host.
  std::uint32_t Now() const override;
  rt::Size ClientSize() const override { return clientSize(); }
  void PlaySound(std::span<const std::uint8_t> bytes) override;
  bool RouteEvent(rt::EventRecord& record) override { return RaiseEvent(record); }

  // cartoon_box_control.cpp; the drawing tools are built only outside design mode.
  void ApplyBorder();
  void BuildPen();
  void BuildBrush();
  void BuildFont();
  void PaintBorder(const rt::PaintContext& ctx) const;

  ObjectStore store_;
  std::shared_ptr<RepaintThrottle> throttle_;
  BoxProperties properties_;
  std::optional<DrawingTools> tools_;
  // The box's first layer, when it has a picture to decode, is built on a thread of its own
  // while the window's other controls are made; whatever needs the layer first (painting, a rebuild, a size change) waits for it
  // and takes it over. Mutable: the layer's reader is const.
  void StartFirstBackground();
  void FinishFirstBackground() const;
  mutable BackgroundLayer background_;
  mutable std::future<BackgroundLayer> firstBackground_;
  ComposeScratch compose_;  // reused by every paint
  bool timerRunning_ = false;
  std::int32_t pressedId_ = 0;
  std::int32_t hoverId_ = 0;
  BoxKeyboard keyboard_;
};

}  // namespace animbox
