// Turning SDL events into the runtime's input events.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/platform/backend.h"

namespace rt::sdl {

// The runtime's key for an SDL key: Escape, Return (either Enter key), Space, Tab, F1, F4, or
// Other for every other key.
Key KeyOf(SDL_Keycode key);
// kModCtrl, kModShift and kModAlt bits of SDL modifier state.
std::uint32_t ModifiersOf(std::uint32_t sdlMods);
// Bits 1 << MouseButton for each button held in an SDL button state.
std::uint32_t ButtonsOf(std::uint32_t sdlButtons);

// The keys of a virtual key code (runtime/platform/virtual_keys.h) as SDL scancodes: one, or
// two for the generic Shift, Ctrl and Alt; SDL_SCANCODE_UNKNOWN fills the rest. Letters and
// digits go through the current keyboard layout; a code with no key gives none.
std::array<SDL_Scancode, 2> ScancodesOf(VirtualKey key);
// Whether any key of the code is down in an SDL keyboard state of `count` entries.
bool KeyHeldIn(const std::uint8_t* state, int count, VirtualKey key);

// The input event for one SDL event, with the window set to the SDL window id and the tick to
// the event's SDL timestamp plus `tickOffset` (the backend's clock minus SDL_GetTicks).
// Nothing for events the runtime does not use (SDL_QUIT included: it names no window), and
// for buttons other than left, right and middle.
std::optional<InputEvent> TranslateEvent(const SDL_Event& event, std::uint32_t tickOffset);

}  // namespace rt::sdl
