// ObjectStore: the animation box's live objects, their ids, the picture pool, and the eight
// commands' operations on them.
//
// The store keeps its objects (SpriteObject) in drawing order: sorted by layer, ascending, the
// newest last within a layer; the last object is the topmost for hit tests. An object's layer
// never changes once it is in the list, so the list is also sorted by (layer, place.rank), the
// rank being the store's count of objects taken in. Pictures and sounds are shared through the
// store's PicturePool and held by the objects as PoolRefs. Ids start at 1 and are never reused
// while the store lives: once INT32_MAX has been handed out, CreateObject makes nothing and
// gives 0.
//
// The store knows no window and no runtime. What it needs of the box that owns it goes through
// a Host: the clock, the client size, repainting an area, playing a sound, and routing an
// event. The animation box (CartoonBox) is the host in the program; a test can be one with a
// few lines:
//
//   struct Host : animbox::ObjectStore::Host { ... };  // Now, ClientSize, RouteEvent, ...
//   Host host;
//   animbox::ObjectStore store(host, {windowId, unitId});
//   const animbox::ObjectId id = store.CreateObject(nullptr, 10, 20, true, "bird");
//   store.AddObjectPicture(id, pngBytes, -1, 10);
//
// Lookup: beside the list the store keeps a hash map from id to object, so FindObject takes
// constant time; the "is the object still there?" test after an event looks only when some
// object went during the handler (a count of removals says so), and then by id. IndexOf
// finds the object by id and its position by a binary search on (layer, rank), O(log n).
//
// Collisions: from the first collision query on, the store keeps a collision grid
// (collision_grid.h), the broad phase of the collision rule (first_overlap.h), so a move's scan
// costs what the objects near the mover cost. The grid files objects by place and display
// picture: those change through SetPosition, RebuildDisplayPicture and AddDecodedPicture, which
// refile the object; code that writes `left`, `top` or the display picture itself calls Refile
// afterwards. Type and the collision flag may be written at any time.
//
// Events: every operation that raises one (destruction raises ObjectDestroying) learns
// afterwards whether the box (kBoxDestroyed) or the object concerned (kObjectDestroyed) went in
// the handler, and then stops touching it (box_events.h).
//
// Budgets (box_limits.h): an object's source picture stays within kMaxObjectPictureBytes and
// the pool within its budget (kMaxPoolBytes unless the store is made with another); a picture
// that would break either is refused like bytes that do not decode. A failed allocation in any
// operation here ends it as its ordinary failure does (nothing made, nothing changed, or no
// display picture), never with an exception.
//
// Threads: the box's thread only. Workers reach the store through the commands
// (box_commands.h), which hand each call over to that thread as one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "animbox/box_events.h"
#include "animbox/box_limits.h"
#include "animbox/collision_grid.h"
#include "animbox/picture_pool.h"
#include "animbox/sprite_object.h"
#include "runtime/core/events.h"
#include "runtime/core/units.h"
#include "runtime/base/geometry.h"
#include "sprite/cartoon_object_data.h"
#include "sprite/sprite_picture.h"

namespace animbox {

// What an object is cloned from: a template's settings and its decoded, untransformed picture.
struct ObjectTemplate {
  const sprite::CartoonObjectData& data;
  const sprite::SpritePicture& picture;
};

// The arguments of an automatic advance after the object's id.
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

class ObjectStore {
 public:
  // What the store needs of the box it belongs to.
  class Host {
   public:
    // The millisecond tick count now.
    virtual std::uint32_t Now() const = 0;
    // The client area's size: objects live in (0, 0) to this corner.
    virtual rt::Size ClientSize() const = 0;
    // Marks an area of the client area (already clipped to it, never empty) for painting.
    virtual void InvalidateClient(const rt::Rect& area) = 0;
    // Plays a sound block once, asynchronously.
    virtual void PlaySound(std::span<const std::uint8_t> bytes) = 0;
    // Runs the handler bound to the record's event, which may fill its return part; false
    // when the handler destroyed the box.
    virtual bool RouteEvent(rt::EventRecord& record) = 0;

   protected:
    virtual ~Host() = default;
  };

  using ObjectList = std::vector<std::unique_ptr<SpriteObject>>;

  // `unit` names the box in every event record; the pool holds at most `poolBudget` bytes.
  ObjectStore(Host& host, rt::UnitRef unit, std::size_t poolBudget = kMaxPoolBytes);
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;
  // Frees every object without events or sounds.
  ~ObjectStore();

  // --- What it holds -------------------------------------------------------------------------
  const ObjectList& objects() const { return objects_; }
  const PicturePool& pool() const { return pool_; }
  PicturePool& pool() { return pool_; }
  // The id the next object will get; 0 once the ids are used up.
  ObjectId nextId() const { return nextId_; }
  // Makes `first` the next id (0 or less: the ids are used up), so that tests reach the end of
  // the id range without making two billion objects. Never an id in use: CreateObject makes
  // nothing (and gives 0) where the next id names a live object.
  void StartIdsAt(ObjectId first);
  // The object with that id, or null (ids of 0 or less find nothing). Constant time.
  SpriteObject* FindObject(ObjectId id) const;
  // The object's list position, or -1. O(log n).
  int IndexOf(ObjectId id) const;
  // The collision grid over the objects, built from the list on the first call (a box whose
  // objects never ask whom they collide with keeps none) and kept from then on.
  const CollisionGrid& grid() const;
  // Frees every object without events or sounds (the pool empties with them); ids start
  // again at 1. The box's own destruction.
  void Clear();

  // --- The commands --------------------------------------------------------------------------
  // Creates an object at (left, top) and returns its id. With a template (`from` not null) the
  // object takes the template's type, picture (pooled), animation settings, transforms, layer,
  // angle, sounds, collision flag and lifetime (expiryTick = now + ExistTime when ExistTime is
  // not 0), its display picture is built and the template's CreateSound plays once. Without
  // one every field is 0 or empty except trendColor white and both zooms 1000. The object goes
  // after every object of a lower or equal layer and its area is invalidated. A template picture
  // beyond kMaxObjectPictureBytes leaves the object without picture. 0 and no object when the
  // ids are used up or the object's memory cannot be had.
  ObjectId CreateObject(const ObjectTemplate* from, std::int32_t left, std::int32_t top,
                        bool visible, std::string name);
  // Destroys the object at a list position: raises ObjectDestroying (the id) first and returns
  // that event's result when the handler destroyed the box or the object; otherwise removes
  // the object, invalidates its area, plays its destroy sound once and drops its pictures and
  // sounds. A position outside the list: kAllWell, nothing happens.
  EventResult DestroyAt(int index);
  // DestroyAt of the object's position; an id that names no object: kAllWell, nothing.
  EventResult DestroyById(ObjectId id);
  // DestroyById of each id in order, stopping at once (kBoxDestroyed) when a handler destroys
  // the box.
  EventResult DestroyObjects(std::span<const ObjectId> ids);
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
  // Starts the object's automatic advance (nothing for step <= 0, a missing object or one
  // without display picture): sets the advance group, lastStepTick = now, the stop tick
  // (now + timeLimit when positive, 1 where that wraps to 0; else 0), and reads the path
  // (path_points.h) from the centre of the display picture at the whole-pixel position.
  // Along a path the tick heads for each point at atan2(dx, -dy) degrees clockwise from up,
  // taken as written: a point on the centre itself (dx = +0, -dy = -0) heads 180, down.
  void AutoAdvance(ObjectId id, const AdvanceRequest& request);
  // The whole-pixel position, 0 when no object has that id.
  std::int32_t GetObjectLeft(ObjectId id) const;
  std::int32_t GetObjectTop(ObjectId id) const;

  // --- What the tick, the moves and the mouse use --------------------------------------------
  // Builds the object's display picture anew from its source and transforms, replacing (and so
  // releasing) the one it had. With no transform to apply (no flip, no rotation, no zoom, no
  // trend, no light) the display picture is the pooled source itself; otherwise a transformed
  // copy (Flip, Rotated, Zoom, ApplyTrendColor, ApplyLight) is interned. No source, a
  // transform that yields nothing, a copy that could exceed kMaxObjectPictureBytes
  // (DisplayWithinBudget) or one the pool or memory cannot take: no display picture.
  void RebuildDisplayPicture(SpriteObject& object);
  // Files the object in the collision grid where its place and display picture put it now;
  // for whoever changed `left`, `top` or the display picture without the store. Never throws.
  void Refile(SpriteObject& object);
  // Marks the object's rectangle (whole-pixel position, display size), clipped to the client
  // area, for painting when the object is visible and its display picture is not empty.
  void InvalidateObject(const SpriteObject& object);
  // The same for a move: the rectangle the object covered at `before` (its whole-pixel
  // position then) and the one it covers now; two that overlap are marked as one, their
  // bounding box, which adds at most the corners a diagonal step leaves.
  void InvalidateMove(const SpriteObject& object, rt::Point before);
  // A record of one of the box's events with up to five arguments, its return part cleared.
  rt::EventRecord EventRecordFor(std::int32_t eventIndex,
                                 std::initializer_list<std::int32_t> args) const;
  // Raises the record's event about `subject` (0: none; else a live object): kBoxDestroyed
  // when the handler destroyed the box (touch nothing of it then), else kObjectDestroyed when
  // the subject went during the handler, else kAllWell. The handler's return value is left in the record.
  EventResult RaiseEvent(rt::EventRecord& record, ObjectId subject);
  // The same for a record made from the index and arguments.
  EventResult RaiseEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args,
                         ObjectId subject);

 private:
  // CreateObject's fields of a new object (everything but its id).
  void FillObject(SpriteObject& o, const ObjectTemplate* from, std::int32_t left,
                  std::int32_t top, bool visible, std::string name);
  // RebuildDisplayPicture's work; may throw std::bad_alloc.
  PictureRef BuildDisplayPicture(const SpriteObject& o);
  // The object's new source for AddDecodedPicture, or null when a budget or memory refuses it.
  std::unique_ptr<sprite::SpritePicture> GrownSource(const SpriteObject& o,
                                                     std::unique_ptr<sprite::SpritePicture> added,
                                                     std::int32_t delay) const;

  Host& host_;
  rt::UnitRef unit_;
  PicturePool pool_;    // before the objects: their references go first
  ObjectList objects_;
  std::unordered_map<ObjectId, SpriteObject*> byId_;
  mutable CollisionGrid grid_;
  mutable bool gridKept_ = false;  // grid_ holds every object
  ObjectId nextId_ = 1;
  std::uint64_t taken_ = 0;      // objects taken in so far: the last rank given
  std::uint64_t destroyed_ = 0;  // objects taken out so far
};

}  // namespace animbox
