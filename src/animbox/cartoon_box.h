// CartoonBox: the animation box control and its object store.
//
// The box owns its live objects (SpriteObject) in drawing order: sorted by layer, ascending,
// the newest last within a layer; the last object is the topmost for hit tests. Pictures and
// sounds are shared through the box's PicturePool. Ids start at 1 and are never reused while
// the box lives.
//
// Events: every step that raises an event learns afterwards whether the box (kBoxDestroyed) or
// the object concerned (kObjectDestroyed) was destroyed by the handler, and stops touching it.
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

#include "animbox/picture_pool.h"
#include "animbox/sprite_object.h"
#include "runtime/core/control.h"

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

// The box's event indices.
inline constexpr std::int32_t kObjectDestroyingEvent = 10;

// Adds the "CartoonBox" type to the registry. For now the box takes any stored data, paints
// nothing of its own and runs no timer; it is a control so that unit lookup finds it.
void RegisterCartoonBoxType(rt::ControlRegistry& registry);

// Decodes picture bytes for an object (key -1: no key; -2: no key, the top-left pixel's colour
// becomes each frame's key; any other value: that colour value). Null when the bytes do not
// decode or decode to an empty picture. Pure: any thread may call it.
std::unique_ptr<sprite::SpritePicture> DecodeObjectPicture(std::span<const std::uint8_t> bytes,
                                                           std::int32_t key);

class CartoonBox : public rt::Control {
 public:
  explicit CartoonBox(const rt::ControlInit& init);
  // Frees every object without events or sounds and empties the pool.
  ~CartoonBox() override;

  // --- The store -----------------------------------------------------------------------------
  const std::vector<std::unique_ptr<SpriteObject>>& objects() const { return objects_; }
  PicturePool& pool() { return pool_; }
  const PicturePool& pool() const { return pool_; }
  // The id the next object will get.
  ObjectId nextId() const { return nextId_; }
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
  // after every object of a lower or equal layer and its area is invalidated.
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
  // Missing object or undecodable bytes: nothing changes.
  void AddObjectPicture(ObjectId id, std::span<const std::uint8_t> bytes, std::int32_t key,
                        std::int32_t delayMs);
  // Adds a decoded picture to the object: its last frame gets `delayMs` (10 when not
  // positive). An object with a source picture gets the frames appended (a source's last frame
  // with delay 0 takes the new delay first; a source shared with another object is copied
  // before it grows, so the other object keeps its frames); otherwise the picture becomes the
  // source. The display picture is then rebuilt, the area invalidated before and after. A
  // missing object or a null or empty picture: nothing.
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
  // (now + timeLimit when positive, else 0), and reads the path (path_points.h) from the
  // centre of the display picture at the whole-pixel position.
  void AutoAdvance(ObjectId id, const AdvanceRequest& request);
  // The whole-pixel position, 0 when no object has that id.
  std::int32_t GetObjectLeft(ObjectId id) const;
  std::int32_t GetObjectTop(ObjectId id) const;
  // Builds the display picture from the source picture and the object's transforms. The caller
  // has released the old display picture. With no transform to apply (no flip, no rotation,
  // no zoom, no trend, no light) the display picture is the pooled source itself; otherwise a
  // transformed copy (Flip, Rotated, Zoom, ApplyTrendColor, ApplyLight) is interned. No source,
  // or a transform that yields nothing: no display picture.
  void RebuildDisplayPicture(SpriteObject& object);
  // Marks the object's rectangle (whole-pixel position, display size), clipped to the box, for
  // painting when the object is visible and its display picture is not empty.
  void InvalidateObject(const SpriteObject& object);
  // Raises a box event with up to five arguments about `subject` (0: none): kBoxDestroyed when
  // the handler destroyed the box (touch nothing of it then), else kObjectDestroyed when the
  // subject is gone, else kAllWell.
  EventResult RaiseBoxEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args,
                            ObjectId subject);

  // The box is being destroyed: objects go without events or sounds.
  void OnDestroy() override;

 private:
  // Frees every object and pool entry, no events, no sounds; ids start again at 1.
  void FreeEverything();
  // Releases the object's pooled pictures and sounds.
  void ReleaseResources(SpriteObject& object);

  std::vector<std::unique_ptr<SpriteObject>> objects_;
  PicturePool pool_;
  ObjectId nextId_ = 1;
};

}  // namespace animbox
