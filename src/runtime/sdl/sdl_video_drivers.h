// Which SDL video drivers the game may start on.
//
// SDL falls back on its offscreen and dummy drivers (and the dummy's evdev variant) when no
// window system answers, and a game started there runs unseen with its music playing. So
// unless SDL_VIDEODRIVER (or the program's own hint) names a driver, SDL is told to try only
// the drivers that show a window; with no display every one of them fails and start-up fails
// with it, as it should.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rt::sdl {

// Whether the driver draws nowhere a person could see.
bool IsHeadlessVideoDriver(std::string_view name);

// The comma-separated list of `compiled` drivers (in SDL's order of preference) that are not
// headless; empty when none is left. Without `waylandNamed` the Wayland driver is left out
// too: no compositor can be reached, and libwayland would say so on stderr.
std::string WindowSystemDrivers(std::span<const std::string_view> compiled, bool waylandNamed);

// Whether the environment can name a Wayland compositor: WAYLAND_DISPLAY is an absolute
// socket path, or XDG_RUNTIME_DIR (where a socket name is looked up) is set.
bool WaylandCompositorNamed(const char* waylandDisplay, const char* runtimeDir);

// Before SDL video starts: when no driver was asked for by name, limits SDL to the window
// system drivers it was built with. False when there is none (video must not be started).
bool PreferWindowSystemDrivers();

}  // namespace rt::sdl
