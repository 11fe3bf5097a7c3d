/*
 * Turns numbered or typed calls on an animation box into steps on the main thread. CallBoxCommand
 * unpacks the argument list and calls the typed functions, and these go through WithBox, which
 * looks the box up anew inside the step, so no box pointer is held between steps. Results come
 * back through locals that start at 0 and keep that value when the step does not run.
 * AddObjectPicture alone does real work before its step: it decodes the bytes first and hands over
 * the finished picture.
 */
#include "animbox/box_commands.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "animbox/decode_unless_stopped.h"
#include "runtime/core/runtime.h"
#include "sprite/cartoon_object.h"

namespace animbox {

namespace {

// Runs fn(box) on the main thread as one step; nothing when the box is missing or the calling
// worker was stopped before the step began.
template <typename Fn>
void WithBox(rt::Runtime& runtime, rt::UnitRef unit, Fn&& fn) {
  // The step captures by reference, and callers read their results straight afterwards, so this
  // relies on RunOnMainThread returning only once the step has run or been dropped.
  runtime.RunOnMainThread([&] {
    if (CartoonBox* box = FindCartoonBox(runtime, unit)) fn(*box);
  });
}

// The path-loops argument counts only when the tenth argument after the box is passed.
constexpr std::size_t kPathArg = 9;
// Index 0 is the box, so index 10 is the tenth argument after it.
constexpr std::size_t kPathLoopsArg = 10;

// Unpacks the arguments into a request and passes it to the typed AutoAdvance. Indexes count from
// the box at 0: the object id is at 1 and the request's fields start at 2.
std::int32_t AutoAdvanceFromArgs(rt::Runtime& runtime, rt::UnitRef box, rt::CommandArgs args) {
  AdvanceRequest request;
  request.step = rt::ArgInt(args, 2);
  request.interval = rt::ArgInt(args, 3);
  request.distance = rt::ArgInt(args, 4);
  request.timeLimit = rt::ArgInt(args, 5);
  request.stopOnCollision = rt::ArgInt(args, 6);
  request.boundaryStop = rt::ArgInt(args, 7);
  request.destroyWhenStopped = rt::ArgBool(args, 8);
  // An argument that is no array, or an array with another number of dimensions, leaves the
  // request's path as it was constructed.
  if (const rt::IntArray* path = rt::ArgArray(args, kPathArg);
      path != nullptr && path->dimensions == 1) {
    request.path = path->values;
  }
  // A left-out count must become 1 here, not the 0 that the other left-out numbers get.
  request.pathLoops = rt::ArgPresent(args, kPathLoopsArg) ? rt::ArgInt(args, kPathLoopsArg, 1) : 1;
  AutoAdvance(runtime, box, rt::ArgInt(args, 1), request);
  return 0;
}

// Reads from index 2 on; the caller takes the object id at index 1 itself.
SteerRequest SteerRequestFromArgs(rt::CommandArgs args) {
  SteerRequest r;
  r.step = rt::ArgInt(args, 2);
  r.interval = rt::ArgInt(args, 3);
  r.checkCollisions = rt::ArgInt(args, 4) != 0;
  r.frameAction = rt::ArgInt(args, 5);
  // Each key falls back to the value that SteerRequest's own construction gave it, so the defaults
  // are kept in that type and not repeated here.
  auto key = [&](std::size_t i, rt::VirtualKey fallback) {
    return static_cast<rt::VirtualKey>(rt::ArgInt(args, i, static_cast<std::int32_t>(fallback)));
  };
  r.keys.up = key(6, r.keys.up);
  r.keys.down = key(7, r.keys.down);
  r.keys.left = key(8, r.keys.left);
  r.keys.right = key(9, r.keys.right);
  r.keys.turnLeft = key(10, r.keys.turnLeft);
  r.keys.turnRight = key(11, r.keys.turnRight);
  return r;
}

}  // namespace

// A missing control and a control of another type both end as null, because dynamic_cast passes a
// null pointer through.
CartoonBox* FindCartoonBox(const rt::Runtime& runtime, rt::UnitRef box) {
  return dynamic_cast<CartoonBox*>(runtime.FindControl(box));
}

// Decodes arguments on the calling thread; only the typed function it picks moves to the main
// thread. Without a box reference in argument 0 nothing is dispatched.
std::int32_t CallBoxCommand(rt::Runtime& runtime, int command, rt::CommandArgs args) {
  const std::optional<rt::UnitRef> box = rt::ArgUnit(args, 0);
  if (!box) return 0;
  switch (command) {
    case kCmdGetObjectLeft:
      return GetObjectLeft(runtime, *box, rt::ArgInt(args, 1));
    case kCmdGetObjectTop:
      return GetObjectTop(runtime, *box, rt::ArgInt(args, 1));
    case kCmdCreateObject:
      return CreateObject(runtime, *box, rt::ArgUnit(args, 1), rt::ArgInt(args, 2),
                          rt::ArgInt(args, 3), rt::ArgBool(args, 4, true), rt::ArgText(args, 5));
    // Left-out ids are skipped and do not end the list: box, 5, absent, 7 destroys 5 and then 7.
    case kCmdDestroyObjects: {
      std::vector<ObjectId> ids;
      for (std::size_t i = 1; i < args.size(); ++i) {
        if (rt::ArgPresent(args, i)) ids.push_back(rt::ArgInt(args, i));
      }
      DestroyObjects(runtime, *box, ids);
      return 0;
    }
    case kCmdAutoAdvance:
      return AutoAdvanceFromArgs(runtime, *box, args);
    case kCmdAddObjectPicture:
      AddObjectPicture(runtime, *box, rt::ArgInt(args, 1), rt::ArgBytes(args, 2),
                       rt::ArgInt(args, 3, -1), rt::ArgInt(args, 4, 10));
      return 0;
    case kCmdPlayAnimation:
      PlayAnimation(runtime, *box, rt::ArgInt(args, 1), rt::ArgInt(args, 2),
                    rt::ArgInt(args, 3) != 0, rt::ArgInt(args, 4), rt::ArgInt(args, 5));
      return 0;
    case kCmdDestroyAllObjects:
      DestroyAllObjects(runtime, *box);
      return 0;
    case kCmdWatchKey:
      WatchKey(runtime, *box, static_cast<rt::VirtualKey>(rt::ArgInt(args, 1)),
               rt::ArgInt(args, 2));
      return 0;
    case kCmdSteerObject:
      SteerObject(runtime, *box, rt::ArgInt(args, 1), SteerRequestFromArgs(args));
      return 0;
    // The four values fill the RotationRequest by position (step, interval, degrees in all, time
    // limit), so their order here must match that type.
    case kCmdAutoRotate:
      AutoRotate(runtime, *box, rt::ArgInt(args, 1),
                 {rt::ArgInt(args, 2), rt::ArgInt(args, 3), rt::ArgInt(args, 4),
                  rt::ArgInt(args, 5)});
      return 0;
    default:
      return 0;
  }
}

// The 0 returned for a missing box or a dropped step cannot be told from an object whose left edge
// is at 0.
std::int32_t GetObjectLeft(rt::Runtime& runtime, rt::UnitRef box, ObjectId id) {
  std::int32_t result = 0;
  WithBox(runtime, box, [&](CartoonBox& b) { result = b.store().GetObjectLeft(id); });
  return result;
}

std::int32_t GetObjectTop(rt::Runtime& runtime, rt::UnitRef box, ObjectId id) {
  std::int32_t result = 0;
  WithBox(runtime, box, [&](CartoonBox& b) { result = b.store().GetObjectTop(id); });
  return result;
}

ObjectId CreateObject(rt::Runtime& runtime, rt::UnitRef box, std::optional<rt::UnitRef> templ,
                      std::int32_t left, std::int32_t top, bool visible, std::string name) {
  // Stays 0, the "no object" answer, unless the step runs and finds the box.
  ObjectId result = 0;
  WithBox(runtime, box, [&](CartoonBox& b) {
    // The template is looked up in the same step that uses it, so its pointer never leaves the
    // main thread. Null, for a left-out or unknown template, is passed on to the box.
    const sprite::CartoonObject* from =
        templ ? sprite::FindCartoonObject(runtime, *templ) : nullptr;
    result = b.CreateObject(from, left, top, visible, std::move(name));
  });
  return result;
}

// All ids go over in a single step, so other main-thread work queued by workers does not come
// between them.
void DestroyObjects(rt::Runtime& runtime, rt::UnitRef box, std::span<const ObjectId> ids) {
  WithBox(runtime, box, [&](CartoonBox& b) { b.store().DestroyObjects(ids); });
}

void AutoAdvance(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                 const AdvanceRequest& request) {
  WithBox(runtime, box, [&](CartoonBox& b) { b.store().AutoAdvance(id, request); });
}

// Works in two stages: decode into a picture owned here, then hand it to the store in a short
// main-thread step. The box is looked up only in the second stage, so a box that disappears during
// the decode just means nothing is added.
void AddObjectPicture(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                      std::span<const std::uint8_t> bytes, std::int32_t key,
                      std::int32_t delayMs) {
  // Decoding is the slow part and touches no box: it runs off the main thread, and a worker's
  // stop does not wait for it.
  std::unique_ptr<sprite::SpritePicture> picture;
  // On the main thread the decode runs in place and the caller's bytes are used directly, as they
  // outlive the call.
  if (runtime.IsMainThread()) {
    picture = DecodeObjectPicture(bytes, key);
  } else {
    // The helper may still be decoding after this function has returned, when the caller's bytes
    // may be gone. Shared ownership keeps the copy alive until the last user lets go.
    std::shared_ptr<const rt::Bytes> copy;
    try {
      copy = std::make_shared<const rt::Bytes>(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
      return;  // no memory for the helper's copy: as bytes that do not decode
    }
    // The lambda must capture by value: a reference to these locals would dangle once a stopped
    // worker leaves.
    picture = DecodeUnlessStopped(runtime, [copy, key] { return DecodeObjectPicture(*copy, key); });
  }
  // Null covers both bytes that do not decode and a worker stopped while waiting.
  if (!picture) return;
  // Ownership moves only if the step runs and finds the box; otherwise the picture is freed when
  // this function returns.
  WithBox(runtime, box,
          [&](CartoonBox& b) { b.store().AddDecodedPicture(id, std::move(picture), delayMs); });
}

void PlayAnimation(rt::Runtime& runtime, rt::UnitRef box, ObjectId id, std::int32_t loops,
                   bool destroyWhenDone, std::int32_t frameDelayExtra, std::int32_t loopDelay) {
  WithBox(runtime, box, [&](CartoonBox& b) {
    b.store().PlayAnimation(id, loops, destroyWhenDone, frameDelayExtra, loopDelay);
  });
}

void DestroyAllObjects(rt::Runtime& runtime, rt::UnitRef box) {
  WithBox(runtime, box, [](CartoonBox& b) { b.store().DestroyAllObjects(); });
}

// Key watching, steering, rotation and object creation are called on the box itself, while the
// other commands go to its store.
void WatchKey(rt::Runtime& runtime, rt::UnitRef box, rt::VirtualKey key, std::int32_t intervalMs) {
  WithBox(runtime, box, [&](CartoonBox& b) { b.WatchKey(key, intervalMs); });
}

// The request is captured by reference, so it has to stay alive until WithBox returns; the
// temporary made in CallBoxCommand does.
void SteerObject(rt::Runtime& runtime, rt::UnitRef box, ObjectId id, const SteerRequest& request) {
  WithBox(runtime, box, [&](CartoonBox& b) { b.SteerObject(id, request); });
}

void AutoRotate(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                const RotationRequest& request) {
  WithBox(runtime, box, [&](CartoonBox& b) { b.AutoRotate(id, request); });
}

}  // namespace animbox
