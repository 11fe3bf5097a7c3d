// Helpers for tests of the SDL2 backend: waiting for its input, opening a shown window.
#pragma once

#include <functional>
#include <optional>

#include "runtime/sdl/sdl_backend.h"

namespace sdl_wait {

// Runs the backend's wait until an event matches or two seconds pass.
inline std::optional<rt::InputEvent> WaitFor(rt::SdlBackend& backend,
                                             const std::function<bool(const rt::InputEvent&)>& match) {
  const std::uint32_t until = backend.clock().Now() + 2000;
  while (!rt::TickReached(backend.clock().Now(), until)) {
    if (auto e = backend.WaitEvent(until); e && match(*e)) return e;
  }
  return std::nullopt;
}

// Creates and shows a window titled "test window", and waits until the window system has it
// on screen; 0 when the backend refuses it.
inline rt::WindowHandle OpenShown(rt::SdlBackend& backend, rt::Size size, std::optional<rt::Point> at,
                                  rt::WindowHandle owner = 0) {
  rt::WindowSpec ask;
  ask.title = "test window";
  ask.clientSize = size;
  ask.outerPosition = at;
  ask.owner = owner;
  const rt::WindowHandle w = backend.CreateWindow(ask);
  if (w == 0) return 0;
  backend.ShowWindow(w);
  WaitFor(backend, [&](const rt::InputEvent& e) { return e.kind == rt::InputKind::Exposed && e.window == w; });
  return w;
}

}  // namespace sdl_wait
