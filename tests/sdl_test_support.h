// Helpers for tests of the SDL2 backend: waiting for its input, opening a shown window, and
// the frames they present.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "runtime/sdl/sdl_backend.h"
#include "support/patterns.h"

namespace sdl_test {

// A frame of colours that differ from pixel to pixel, XOR `salt`; the top byte is 0 (Present
// ignores it, the screen holds 24-bit colour).
inline std::vector<std::uint32_t> Pattern(rt::Size size, std::uint32_t salt = 0) {
  auto argb = fixtures::GradientArgb(size.width, size.height);
  for (auto& p : argb) p = (p ^ salt) & 0x00FFFFFFu;
  return argb;
}

// `first` with the rectangles of `second` (clipped to the frame) put over it: what the
// screen holds after presenting `first` whole, then `second` with those dirty rectangles.
inline std::vector<std::uint32_t> Overlaid(std::vector<std::uint32_t> first,
                                           const std::vector<std::uint32_t>& second, rt::Size size,
                                           std::span<const rt::Rect> rects) {
  const rt::Rect all{0, 0, size.width, size.height};
  for (const rt::Rect& d : rects) {
    const rt::Rect r = d.Intersect(all);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) first[y * size.width + x] = second[y * size.width + x];
  }
  return first;
}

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

}  // namespace sdl_test
