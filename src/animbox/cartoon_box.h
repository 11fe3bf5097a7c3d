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

// Adds the "CartoonBox" type to the registry.
void RegisterCartoonBoxType(rt::ControlRegistry& registry);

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

  // --- Operations (PLACEHOLDER: the box's owner completes this list) --------------------------
  // Creates an object, blank or cloned from a template, at (left, top); returns its id.
  ObjectId CreateObject(const sprite::CartoonObject* from, std::int32_t left, std::int32_t top,
                        bool visible, std::string name);
  // Destroys the object at a list position / with an id; raises ObjectDestroying first.
  EventResult DestroyAt(int index);
  EventResult DestroyById(ObjectId id);
  // Destroys every object, stopping early when the box itself is destroyed.
  EventResult DestroyAllObjects();
  // Decodes picture bytes (key -1: none, -2: automatic, else a colour value) and adds their
  // frames to the object; the last new frame gets `delayMs` (10 when not positive).
  void AddObjectPicture(ObjectId id, std::span<const std::uint8_t> bytes, std::int32_t key,
                        std::int32_t delayMs);
  // The same with a picture already decoded (decoding may happen on a worker first).
  void AddDecodedPicture(ObjectId id, std::unique_ptr<sprite::SpritePicture> picture,
                         std::int32_t delayMs);
  // Starts (loops >= 0) or stops (loops < 0) the object's frame animation.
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
  // Starts the object's automatic advance (nothing for step <= 0 or an object without picture).
  void AutoAdvance(ObjectId id, const AdvanceRequest& request);
  // The whole-pixel position, 0 when no object has that id.
  std::int32_t GetObjectLeft(ObjectId id) const;
  std::int32_t GetObjectTop(ObjectId id) const;
  // Builds the display picture from the source picture and the object's transforms. The caller
  // has released the old display picture.
  void RebuildDisplayPicture(SpriteObject& object);
  // Marks the object's rectangle for painting when it is visible and has a picture.
  void InvalidateObject(const SpriteObject& object);
  // Raises a box event with up to five arguments about `subject` (0: none); the result tells
  // whether the box or the subject survived.
  EventResult RaiseBoxEvent(std::int32_t eventIndex, std::initializer_list<std::int32_t> args,
                            ObjectId subject);

 private:
  std::vector<std::unique_ptr<SpriteObject>> objects_;
  PicturePool pool_;
  ObjectId nextId_ = 1;
};

}  // namespace animbox
