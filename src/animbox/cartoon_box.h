// CartoonBox: the animation box control and its object store.
//
// The box owns its live objects (SpriteObject) in drawing order: sorted by layer, ascending,
// the newest last within a layer; the last object is the topmost for hit tests. Pictures and
// sounds are shared through the box's PicturePool. Ids start at 1 and are never reused while
// the box lives: once INT32_MAX has been handed out, CreateObject makes nothing and gives 0.
//
// Budgets (box_limits.h): an object's source picture stays within kMaxObjectPictureBytes and
// the pool within kMaxPoolBytes; a picture that would break either is refused like bytes that
// do not decode. A failed allocation in any operation here ends it as its ordinary failure
// does (nothing made, nothing changed, or no display picture), never with an exception.
//
// Events: every step that raises an event learns afterwards whether the box (kBoxDestroyed) or
// the object concerned (kObjectDestroyed) was destroyed by the handler, and stops touching it.
//
// Coordinates: objects live in the box's client area, the control's rectangle less its border
// (clientRect()); (0, 0) is the client area's top-left corner.
//
// The box is implemented in one file per job:
//   cartoon_box.cpp          the object store and the commands' operations
//   cartoon_box_control.cpp  the control: creation, properties, border, timer, painting glue
//   box_tick.cpp             the timer tick: expiry, frame animation, advance, repaint throttle
//   box_moves.cpp            SetPosition and MoveObject with their edge and collision tests
//   box_mouse.cpp            ObjectAt, the mouse handlers and the hover watch
//   box_background.cpp       the background layer and the composition of a repaint
//   smooth_stretch.cpp       the smoothing filter that stretches the background picture
//   box_properties.cpp       the own properties and their stored form
//
// Threads: everything here runs on the main thread. Workers reach the box only through the
// commands (box_commands.h), which hand each call over to the main thread as one step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/box_properties.h"
#include "animbox/picture_pool.h"
#include "animbox/sprite_object.h"
#include "runtime/core/control.h"
#include "runtime/core/events.h"
#include "runtime/text/font_record.h"

namespace sprite {
class CartoonObject;
}

namespace animbox {

inline constexpr const char* kCartoonBoxTypeName = "CartoonBox";

// Event results.
enum EventResult : int {
  kAllWell = 0,
  kBoxDestroyed = 1,
  kObjectDestroyed = 2,
};

// The box's events, by index (the game binds its handlers by these numbers).
enum BoxEvent : std::int32_t {
  kObjectLeftButtonDownEvent = 0,   // (object id or 0)
  kObjectRightButtonDownEvent = 1,  // (object id or 0)
  kObjectLeftButtonUpEvent = 2,     // (object id or 0, pressed object)
  kObjectRightButtonUpEvent = 3,    // (object id or 0)
  kObjectDoubleClickedEvent = 4,    // (object id or 0)
  kMouseEnteredObjectEvent = 5,     // (object id, pressed object)
  kMouseLeftObjectEvent = 6,        // (object id, pressed object)
  kMouseMovedInBoxEvent = 7,        // (x, y, pressed object)
  kObjectPositionChangingEvent = 8, // (object id, new left, new top); a false return forbids
  kObjectPositionChangedEvent = 9,  // (object id, left, top)
  kObjectDestroyingEvent = 10,      // (object id)
  kObjectCollidedEvent = 11,        // (moving object, its old left, old top, other object)
  kObjectHitBoundaryEvent = 12,     // (object id, old left, old top, boundary bits 1/2/4/8)
  kObjectLeftBoxEvent = 13,         // (object id)
  kAutoAdvanceStoppedEvent = 14,    // (object id)
  kAutoRotationStoppedEvent = 15,   // never raised: no command starts an automatic rotation
  kAnimationFinishedEvent = 16,     // (object id)
  kWatchedKeyPressedEvent = 17,     // never raised: no command sets watched keys
};

// The box timer: id 1, asked for every 5 ms and served on the runtime's 64 Hz beat.
inline constexpr int kBoxTimerId = 1;
inline constexpr std::uint32_t kBoxTimerPeriodMs = 5;
// The tick forces a repaint of every box when more than this many ms passed since the last.
inline constexpr std::int32_t kRepaintThrottleMs = 100;
// An advance whose distance is used up ends this many ms after its last step.
inline constexpr std::int32_t kAdvanceStoppingMs = 200;

// Flags MoveObject reports.
inline constexpr int kMoveOutside = 1;   // no solid pixel of the object is inside the box
inline constexpr int kMoveAtEdge = 2;    // partly inside, some solid pixel beyond an edge
inline constexpr int kMoveCollided = 4;  // overlaps an object it may collide with

// The process-wide tick of the last repaint the tick forced (shared by every box; 0 at
// start). Reset puts it back to 0, for tests that start a fresh clock.
std::uint32_t LastUpdateTick();
void ResetRepaintThrottle();

// The border's thickness in pixels for each `border` style (0 none, 1 sunken client edge 2,
// 2 raised frame 3, 3 static edge 1, 4 frame plus client edge 5, 5 single line 1).
int BorderThickness(std::int32_t border);

// Adds the "CartoonBox" type to the registry. Creation fails (the factory gives null) when the
// stored data is refused.
void RegisterCartoonBoxType(rt::ControlRegistry& registry);

// Whether a source picture of `frames` frames of width x height stays within
// kMaxObjectPictureBytes.
bool WithinObjectBudget(std::int64_t width, std::int64_t height, std::size_t frames);
// Whether the display picture that a turn (rotate) and the zoom factors make of `source` is
// sure to stay within kMaxObjectPictureBytes; RebuildDisplayPicture makes none otherwise, so a
// huge zoom of a large picture is never even tried.
bool DisplayWithinBudget(const sprite::SpritePicture& source, bool rotate, std::int32_t zoomX,
                         std::int32_t zoomY);

// Decodes picture bytes for an object (key -1: no key; -2: no key, the top-left pixel's colour
// becomes each frame's key; any other value: that colour value). Null when the bytes do not
// decode, decode to an empty picture, decode beyond kMaxObjectPictureBytes or cannot get their
// memory. Pure: any thread may call it.
std::unique_ptr<sprite::SpritePicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                           std::int32_t key);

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
  int penBuilds = 0;                   // how often each was built, for diagnostics and tests
  int brushBuilds = 0;
  int fontBuilds = 0;
};

class CartoonBox : public rt::Control {
 public:
  // Use Create: a box whose stored data is refused is never made.
  CartoonBox(const rt::ControlInit& init, BoxProperties properties);
  // Request 1: the box from its stored data, with its border, background and (outside design
  // mode) drawing tools and timer; null when the stored data is refused.
  static std::unique_ptr<CartoonBox> Create(const rt::ControlInit& init);
  // Frees every object without events or sounds and empties the pool.
  ~CartoonBox() override;

  // --- The store -----------------------------------------------------------------------------
  const std::vector<std::unique_ptr<SpriteObject>>& objects() const { return objects_; }
  PicturePool& pool() { return pool_; }
  const PicturePool& pool() const { return pool_; }
  // The id the next object will get; 0 once the ids are used up.
  ObjectId nextId() const { return nextId_; }
  // Makes `first` the next id (0 or less: the ids are used up), so that tests reach the end of
  // the id range without making two billion objects.
  void StartIdsAt(ObjectId first);
  // The object with that id, or null (ids of 0 or less find nothing).
  SpriteObject* FindObject(ObjectId id) const;
  // The object's list position, or -1.
  int IndexOf(ObjectId id) const;

  // --- Operations ----------------------------------------------------------------------------
  // Creates an object at (left, top) and returns its id. With a template (`from` not null) the
  // object takes the template's type, picture (pooled), animation settings, transforms, layer,
  // angle, sounds, collision flag and lifetime (expiryTick = now + ExistTime when ExistTime is
  // not 0), its display picture is built and the template's CreateSound plays once. Without
  // one every field is 0 or empty except TrendColor white and both zooms 1000. The object goes
  // after every object of a lower or equal layer and its area is invalidated. A template picture
  // beyond kMaxObjectPictureBytes leaves the object without picture. 0 and no object when the
  // ids are used up or the object's memory cannot be had.
  ObjectId CreateObject(const sprite::CartoonObject* from, std::int32_t left, std::int32_t top,
                        bool visible, std::string name);
  // Destroys the object at a list position: raises ObjectDestroying (the id) first and returns
  // that event's result when the handler destroyed the box or the object; otherwise removes
  // the object, invalidates its area, plays its DestroySound once and releases its pictures
  // and sounds. A position outside the list: kAllWell, nothing happens.
  EventResult DestroyAt(int index);
  // DestroyAt of the object's position; an id that names no object: kAllWell, nothing.
  EventResult DestroyById(ObjectId id);
  // Destroys the objects from the first on until none is left, stopping at once (result
  // kBoxDestroyed) when a handler destroys the box.
  EventResult DestroyAllObjects();
  // Decodes picture bytes (DecodeObjectPicture) and adds them as AddDecodedPicture does.
  // Missing object or undecodable bytes (budgets included): nothing changes.
  void AddObjectPicture(ObjectId id, std::span<const std::uint8_t> bytes, std::int32_t key,
                        std::int32_t delayMs);
  // Adds a decoded picture to the object: its last frame gets `delayMs` (10 when not
  // positive). An object with a source picture gets the frames appended (a source's last frame
  // with delay 0 takes the new delay first; a source shared with another object is copied
  // before it grows, so the other object keeps its frames); otherwise the picture becomes the
  // source. The display picture is then rebuilt, the area invalidated before and after. A
  // missing object, a null or empty picture, a source that would grow beyond
  // kMaxObjectPictureBytes (frames padded to the larger size), a pool beyond its budget or no
  // memory for the grown copy: nothing changes.
  void AddDecodedPicture(ObjectId id, std::unique_ptr<sprite::SpritePicture> picture,
                         std::int32_t delayMs);
  // Starts (loops >= 0; 0 = endless) the object's frame animation with the given delays, or
  // stops it (loops < 0) keeping the current frame. The frame index and its start tick stay.
  void PlayAnimation(ObjectId id, std::int32_t loops, bool destroyWhenDone,
                     std::int32_t frameDelayExtra, std::int32_t loopDelay);
  struct AdvanceRequest {
    std::int32_t step = 0;
    std::int32_t interval = 0;
    std::int32_t distance = 0;
    std::int32_t timeLimit = 0;
    std::int32_t stopOnCollision = 0;
    std::int32_t boundaryStop = 0;
    bool destroyWhenStopped = false;
    std::span<const std::int32_t> path;  // empty: straight ahead
    std::int32_t pathLoops = 1;
  };
  // Starts the object's automatic advance (nothing for step <= 0, a missing object or one
  // without display picture): sets the advance fields, lastAdvanceTick = now, the stop tick
  // (now + timeLimit when positive, 1 where that wraps to 0; else 0), and reads the path (path_points.h) from the
  // centre of the display picture at the whole-pixel position.
  void AutoAdvance(ObjectId id, const AdvanceRequest& request);
  // The whole-pixel position, 0 when no object has that id.
  std::int32_t GetObjectLeft(ObjectId id) const;
  std::int32_t GetObjectTop(ObjectId id) const;
  // Builds the display picture from the source picture and the object's transforms. The caller
  // has released the old display picture. With no transform to apply (no flip, no rotation,
  // no zoom, no trend, no light) the display picture is the pooled source itself; otherwise a
  // transformed copy (Flip, Rotated, Zoom, ApplyTrendColor, ApplyLight) is interned. No source,
  // a transform that yields nothing, a copy that could exceed kMaxObjectPictureBytes
  // (DisplayWithinBudget) or one the pool or memory cannot take: no display picture.
  void RebuildDisplayPicture(SpriteObject& object);
  // Marks the object's rectangle (whole-pixel position, display size), clipped to the box, for
  // painting when the object is visible and its display picture is not empty.
  void InvalidateObject(const SpriteObject& object);
  // Raises a box event with up to five arguments about `subject` (0: none): kBoxDestroyed when
  // the handler destroyed the box (touch nothing of it then), else kObjectDestroyed when the
  // subject is gone, else kAllWell.
  EventResult RaiseBoxEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args,
                            ObjectId subject);

  // Raises the event of a filled record (EventRecordFor) so that the caller can read the
  // handler's return value; results as RaiseBoxEvent.
  rt::EventRecord EventRecordFor(std::int32_t eventIndex,
                                 std::initializer_list<std::int32_t> args) const;
  EventResult RaiseBoxEvent(rt::EventRecord& record, ObjectId subject);

  // --- The control (cartoon_box_control.cpp) -------------------------------------------------
  const BoxProperties& properties() const { return properties_; }
  const DrawingTools& drawingTools() const { return tools_; }
  bool timerRunning() const { return timerRunning_; }
  // The client area in control pixels: the control's rectangle less the border on each side
  // (never negative in size).
  rt::Rect clientRect() const;
  rt::Size clientSize() const;
  // Marks part of the client area (client pixels, clipped to it) for painting.
  void InvalidateClient(const rt::Rect& area);
  bool PropertyEnabled(int ownIndex) const override;
  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;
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
  const BackgroundLayer& background() const { return background_; }

  // --- The tick (box_tick.cpp) ---------------------------------------------------------------
  // Timer 1: hover watch, the object scan (expiry, frame animation, advance), the repaint
  // throttle, in that order.
  void OnTimer(int timerId) override;
  // Ends the object's advance: clears the advance group and the path, raises
  // AutoAdvanceStopped and, with destroyWhenStopped, destroys the object (kObjectDestroyed
  // unless the box went). kAllWell for no object or no advance.
  EventResult StopAdvance(ObjectId id);

  // --- Moves (box_moves.cpp) -----------------------------------------------------------------
  // Moves the object to a real position through the vetoable ObjectPositionChanging, the
  // repaints of the old and new areas and ObjectPositionChanged. A move within the same whole
  // pixel only stores the reals.
  EventResult SetPosition(SpriteObject& object, double left, double top);
  struct MoveResult {
    EventResult result = kAllWell;
    int flags = 0;  // kMoveOutside | kMoveAtEdge | kMoveCollided
  };
  // SetPosition, then the inside, edge and collision tests with their events.
  MoveResult MoveObject(SpriteObject& object, double left, double top);

  // --- The mouse (box_mouse.cpp) -------------------------------------------------------------
  // The topmost object with a solid pixel at the client point, or -1.
  ObjectId ObjectAt(int x, int y) const;
  std::int32_t pressedId() const { return pressedId_; }
  std::int32_t hoverId() const { return hoverId_; }
  bool WantsDoubleClicks() const override { return true; }
  void OnMouse(const rt::MouseEvent& event) override;
  // The tick's hover watch: MouseLeftObject once the pointer is no longer over the box.
  // kBoxDestroyed when a handler destroyed the box.
  EventResult WatchHover();

 private:
  // Frees every object and pool entry, no events, no sounds; ids start again at 1.
  void FreeEverything();
  // CreateObject's fields of a new object (everything but its id).
  void FillObject(SpriteObject& o, const sprite::CartoonObject* from, std::int32_t left,
                  std::int32_t top, bool visible, std::string name);
  // RebuildDisplayPicture's work; may throw std::bad_alloc.
  void BuildDisplayPicture(SpriteObject& o);
  // Releases the object's pooled pictures and sounds.
  void ReleaseResources(SpriteObject& object);

  // cartoon_box_control.cpp
  void ApplyBorder();
  void BuildPen();
  void BuildBrush();
  void BuildFont();
  void PaintBorder(const rt::PaintContext& ctx) const;

  std::vector<std::unique_ptr<SpriteObject>> objects_;
  PicturePool pool_;
  ObjectId nextId_ = 1;
  BoxProperties properties_;
  DrawingTools tools_;
  BackgroundLayer background_;
  bool timerRunning_ = false;
  std::int32_t pressedId_ = 0;
  std::int32_t hoverId_ = 0;
};

}  // namespace animbox
