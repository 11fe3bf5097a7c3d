/*
 * Narrows SDL's choice of video driver through its driver hint, which SDL reads when video starts,
 * so PreferWindowSystemDrivers has to run before that. It gathers the compiled drivers and the
 * environment; the other functions decide from their arguments alone.
 */
#include "runtime/sdl/sdl_video_drivers.h"

#include <SDL.h>

#include <array>
#include <vector>

namespace rt::sdl {

bool IsHeadlessVideoDriver(std::string_view name) {
  constexpr std::array<std::string_view, 3> kHeadless{"offscreen", "dummy", "evdev"};
  for (std::string_view h : kHeadless) {
    // Comparing sizes first rules out mere prefixes and keeps the read within a name that need not
    // end in a null.
    if (name.size() == h.size() && SDL_strncasecmp(name.data(), h.data(), h.size()) == 0) return true;
  }
  return false;
}

std::string WindowSystemDrivers(std::span<const std::string_view> compiled, bool waylandNamed) {
  std::string list;
  for (std::string_view name : compiled) {
    // A comma would split the name in SDL's reading of the list.
    if (name.empty() || IsHeadlessVideoDriver(name) || name.find(',') != std::string_view::npos) continue;
    // With x11, wayland and dummy compiled in and no compositor named, the list is just x11.
    if (!waylandNamed && name == "wayland") continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

bool WaylandCompositorNamed(const char* waylandDisplay, const char* runtimeDir) {
  // An absolute path needs no runtime directory; a plain socket name does.
  if (waylandDisplay != nullptr && waylandDisplay[0] == '/') return true;
  return runtimeDir != nullptr && runtimeDir[0] != '\0';
}

bool PreferWindowSystemDrivers() {
  // SDL_GetHint sees SDL_VIDEODRIVER from the environment as well.
  if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked != nullptr && *asked != '\0') {
    // A driver asked for by name is respected even if it is headless.
    return true;
  }
  std::vector<std::string_view> compiled;
  const int count = SDL_GetNumVideoDrivers();
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetVideoDriver(i)) compiled.emplace_back(name);
  }
  const std::string list = WindowSystemDrivers(
      compiled, WaylandCompositorNamed(SDL_getenv("WAYLAND_DISPLAY"), SDL_getenv("XDG_RUNTIME_DIR")));
  if (list.empty()) return false;
  // Override: an empty SDL_VIDEODRIVER in the environment would otherwise mean "any".
  return SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.c_str(), SDL_HINT_OVERRIDE) == SDL_TRUE;
}

}  // namespace rt::sdl
