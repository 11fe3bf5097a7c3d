// Events: the record a control fills to report something, and the bindings that route it.
//
// A control raises an event on the main thread (Control::RaiseEvent); the runtime runs the
// handler bound to (window id, unit id, event index), if any, synchronously, and unbound
// events are ignored. A handler may do anything the main thread may do, including destroying
// the raising control or its window: the raiser learns that from RaiseEvent's result and must
// then return without touching itself (its memory stays valid until its caller has unwound).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace rt {

// Window events, raised with unit id 0.
inline constexpr std::int32_t kWindowCreatedEvent = 0;
inline constexpr std::int32_t kWindowDestroyingEvent = 2;

struct EventRecord {
  std::uint32_t windowId = 0;
  std::uint32_t unitId = 0;  // 0 for the window's own events
  std::int32_t eventIndex = 0;
  std::int32_t argCount = 0;
  std::array<std::int32_t, 5> args{};
  bool hasReturn = false;  // a handler that returns a value sets both
  std::int32_t returnValue = 0;

  // A record with the given arguments (at most five are kept); the return part cleared.
  static EventRecord Make(std::uint32_t windowId, std::uint32_t unitId, std::int32_t index,
                          std::initializer_list<std::int32_t> arguments = {});
};

// A game handler. It reads the arguments from the record and may set the return value.
using EventHandler = std::function<void(EventRecord&)>;

// One line of a form's event wiring.
struct EventBinding {
  std::uint32_t unitId = 0;  // 0: the window's own event
  std::int32_t eventIndex = 0;
  EventHandler handler;
};

}  // namespace rt
