/*
 * Fills an event record from its source and arguments; argCount doubles as the write index, so
 * surplus arguments are dropped before they overrun the array.
 */
#include "runtime/core/events.h"

namespace rt {

EventRecord EventRecord::Make(std::uint32_t windowId, std::uint32_t unitId, std::int32_t index,
                              std::initializer_list<std::int32_t> arguments) {
  EventRecord r;
  r.windowId = windowId;
  r.unitId = unitId;
  r.eventIndex = index;
  for (std::int32_t a : arguments) {
    if (r.argCount == static_cast<std::int32_t>(r.args.size())) break;
    r.args[static_cast<std::size_t>(r.argCount++)] = a;
  }
  return r;
}

}  // namespace rt
