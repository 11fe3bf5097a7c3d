// The animation box's command set: what the game calls on a box it names by its UnitRef.
//
// Two ways in: CallBoxCommand takes a command number and a list of typed values (argument 0 the
// box's UnitRef, then the command's arguments; an optional one left out is rt::Absent and takes
// its default), and typed functions do the same for C++ callers. Commands never fail loudly: a
// UnitRef that names no box makes a command do nothing (getters and CreateObject give 0), and an
// id that names no object does nothing (getters give 0).
//
// Threads: every command may be called from any thread. Off the main thread it is handed over
// with rt::Runtime::RunOnMainThread and runs there as one step, in order with the box's timer,
// painting and mouse handling; a command of a stopped worker is dropped whole (a getter or
// CreateObject then gives 0). AddObjectPicture decodes the bytes off the main thread first and
// hands over only the decoded picture: called from a worker, the decode runs on a helper thread
// that owns a copy of the bytes, and the worker waits for it only until it is stopped (it then
// leaves within a few milliseconds, adding nothing, and the helper finishes alone), so that
// stopping a worker and ending the program never wait for a long decode.
//
// Numbers and arguments (after the box) of the command set:
//   0 GetObjectLeft      id                                  -> left truncated toward zero
//   1 GetObjectTop       id                                  -> top truncated toward zero
//   2 CreateObject       template (optional CartoonObject UnitRef; left out: blank), left, top,
//                        visible (optional, true), name (optional text)      -> the new id
//   3 DestroyObjects     any number of ids
//   4 AutoAdvance        id, step, interval, distance (0), time limit (0), stop on collision
//                        (0), boundary stop (0), destroy when stopped (false), path (optional
//                        one-dimensional int array; any other dimension count: no path),
//                        path loops (1; taken only when all ten arguments are passed and the
//                        tenth is not left out)
//   5 AddObjectPicture   id, picture bytes, colour key (-1 none, -2 automatic; default -1),
//                        frame delay (10)
//   6 PlayAnimation      id, loops, destroy when done (0), frame delay extra (0), loop delay (0)
//   7 DestroyAllObjects  -
// and the box's keyboard and rotation, which the game does not use (box_keys.h):
//   8 WatchKey           virtual key, minimum interval ms (0; negative: stop watching)
//   9 SteerObject        id (0 or less: steer nothing), step, interval (0), collision check
//                        (0), frame action (0; 1 one animation loop, 2 the next frame), up
//                        (arrow up), down (arrow down), left (arrow left), right (arrow right),
//                        turn left (0: none), turn right (0: none) as virtual key codes
//  10 AutoRotate         id, step degrees, interval ms, degrees in all (0: unlimited), time
//                        limit ms (0: none)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "animbox/cartoon_box.h"
#include "runtime/core/command_args.h"
#include "runtime/core/units.h"

namespace rt {
class Runtime;
}

namespace animbox {

enum BoxCommand : int {
  kCmdGetObjectLeft = 0,
  kCmdGetObjectTop = 1,
  kCmdCreateObject = 2,
  kCmdDestroyObjects = 3,
  kCmdAutoAdvance = 4,
  kCmdAddObjectPicture = 5,
  kCmdPlayAnimation = 6,
  kCmdDestroyAllObjects = 7,
  kCmdWatchKey = 8,
  kCmdSteerObject = 9,
  kCmdAutoRotate = 10,
  kBoxCommandCount = 11,
};

// Runs command `command` over the argument list and returns its result (0 for the commands
// without one, for an unknown command and for a missing box). Any thread.
std::int32_t CallBoxCommand(rt::Runtime& runtime, int command, rt::CommandArgs args);

// The box a UnitRef names, or null when that control is missing or of another type. Main thread.
CartoonBox* FindCartoonBox(const rt::Runtime& runtime, rt::UnitRef box);

// Typed commands, each as its number above. Any thread.
std::int32_t GetObjectLeft(rt::Runtime& runtime, rt::UnitRef box, ObjectId id);
std::int32_t GetObjectTop(rt::Runtime& runtime, rt::UnitRef box, ObjectId id);
// A template UnitRef that names no template makes a blank object, as a left-out one does.
ObjectId CreateObject(rt::Runtime& runtime, rt::UnitRef box, std::optional<rt::UnitRef> templ,
                      std::int32_t left, std::int32_t top, bool visible = true,
                      std::string name = {});
// Destroys each named object in order; stops when a handler destroys the box.
void DestroyObjects(rt::Runtime& runtime, rt::UnitRef box, std::span<const ObjectId> ids);
// The request's path is read during the call (the caller's memory is not kept).
void AutoAdvance(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                 const AdvanceRequest& request);
void AddObjectPicture(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                      std::span<const std::uint8_t> bytes, std::int32_t key = -1,
                      std::int32_t delayMs = 10);
void PlayAnimation(rt::Runtime& runtime, rt::UnitRef box, ObjectId id, std::int32_t loops,
                   bool destroyWhenDone = false, std::int32_t frameDelayExtra = 0,
                   std::int32_t loopDelay = 0);
void DestroyAllObjects(rt::Runtime& runtime, rt::UnitRef box);
void WatchKey(rt::Runtime& runtime, rt::UnitRef box, rt::VirtualKey key, std::int32_t intervalMs);
void SteerObject(rt::Runtime& runtime, rt::UnitRef box, ObjectId id, const SteerRequest& request);
void AutoRotate(rt::Runtime& runtime, rt::UnitRef box, ObjectId id,
                const RotationRequest& request);

}  // namespace animbox
