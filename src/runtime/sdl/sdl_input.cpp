/*
 * Translates between SDL's input codes and the runtime's. Events come in through TranslateEvent,
 * which picks a mapping by event type and gives nothing where the runtime has no counterpart.
 * Held-key questions run the other way: KeyHeldIn turns a virtual key into scancodes with
 * ScancodesOf and looks them up in a keyboard state array. Nothing is stored here, but SDL's live
 * modifier state, mouse state and keyboard layout are read, so some results depend on when the
 * call is made.
 */
#include "runtime/sdl/sdl_input.h"

namespace rt::sdl {

Key KeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_F1: return Key::F1;
    case SDLK_F4: return Key::F4;
    default: return Key::Other;
  }
}

// Each KMOD mask tested covers the left and the right key, so either side sets the bit; lock and
// GUI keys are dropped.
std::uint32_t ModifiersOf(std::uint32_t sdlMods) {
  std::uint32_t out = 0;
  if (sdlMods & KMOD_CTRL) out |= kModCtrl;
  if (sdlMods & KMOD_SHIFT) out |= kModShift;
  if (sdlMods & KMOD_ALT) out |= kModAlt;
  return out;
}

// SDL's masks run left, middle, right, so each bit is moved to its MouseButton position rather
// than the whole mask copied.
std::uint32_t ButtonsOf(std::uint32_t sdlButtons) {
  std::uint32_t out = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) out |= 1u << static_cast<int>(MouseButton::Left);
  if (sdlButtons & SDL_BUTTON_RMASK) out |= 1u << static_cast<int>(MouseButton::Right);
  if (sdlButtons & SDL_BUTTON_MMASK) out |= 1u << static_cast<int>(MouseButton::Middle);
  return out;
}

namespace {

SDL_Scancode FixedScancodeOf(VirtualKey key) {
  // SDL's keypad scancodes run from 1 to 9 with 0 after them, so 0 is left to the switch.
  // kVkNumpad0 + 3 gives SDL_SCANCODE_KP_1 + 2, keypad 3.
  if (key >= kVkNumpad0 + 1 && key <= kVkNumpad0 + 9) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + static_cast<int>(key - kVkNumpad0 - 1));
  }
  if (key >= kVkF1 && key <= kVkF1 + 11) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + static_cast<int>(key - kVkF1));
  }
  // SDL's scancodes for F13 to F24 do not follow on from F12, so they need their own base: kVkF1 +
  // 12 gives F13.
  if (key >= kVkF1 + 12 && key <= kVkF1 + 23) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + static_cast<int>(key - kVkF1 - 12));
  }
  switch (key) {
    case kVkBack: return SDL_SCANCODE_BACKSPACE;
    case kVkTab: return SDL_SCANCODE_TAB;
    case kVkReturn: return SDL_SCANCODE_RETURN;
    case kVkPause: return SDL_SCANCODE_PAUSE;
    case kVkCapital: return SDL_SCANCODE_CAPSLOCK;
    case kVkEscape: return SDL_SCANCODE_ESCAPE;
    case kVkSpace: return SDL_SCANCODE_SPACE;
    case kVkPrior: return SDL_SCANCODE_PAGEUP;
    case kVkNext: return SDL_SCANCODE_PAGEDOWN;
    case kVkEnd: return SDL_SCANCODE_END;
    case kVkHome: return SDL_SCANCODE_HOME;
    case kVkLeft: return SDL_SCANCODE_LEFT;
    case kVkUp: return SDL_SCANCODE_UP;
    case kVkRight: return SDL_SCANCODE_RIGHT;
    case kVkDown: return SDL_SCANCODE_DOWN;
    case kVkInsert: return SDL_SCANCODE_INSERT;
    case kVkDelete: return SDL_SCANCODE_DELETE;
    case kVkNumpad0: return SDL_SCANCODE_KP_0;
    case kVkMultiply: return SDL_SCANCODE_KP_MULTIPLY;
    case kVkAdd: return SDL_SCANCODE_KP_PLUS;
    case kVkSubtract: return SDL_SCANCODE_KP_MINUS;
    case kVkDecimal: return SDL_SCANCODE_KP_PERIOD;
    case kVkDivide: return SDL_SCANCODE_KP_DIVIDE;
    case kVkLShift: return SDL_SCANCODE_LSHIFT;
    case kVkRShift: return SDL_SCANCODE_RSHIFT;
    case kVkLControl: return SDL_SCANCODE_LCTRL;
    case kVkRControl: return SDL_SCANCODE_RCTRL;
    case kVkLMenu: return SDL_SCANCODE_LALT;
    case kVkRMenu: return SDL_SCANCODE_RALT;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

std::optional<MouseButton> ButtonOf(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

// SDL_WINDOWEVENT_RESIZED falls to the default because SDL sends SIZE_CHANGED as well, and one
// Exposed is enough.
std::optional<InputKind> WindowEventKind(std::uint8_t sdlWindowEvent) {
  switch (sdlWindowEvent) {
    case SDL_WINDOWEVENT_LEAVE: return InputKind::PointerLeft;
    case SDL_WINDOWEVENT_CLOSE: return InputKind::CloseRequested;
    // A new size means a new window surface whose content is undefined.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: return InputKind::Exposed;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return InputKind::FocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST: return InputKind::FocusLost;
    default: return std::nullopt;
  }
}

}  // namespace

std::array<SDL_Scancode, 2> ScancodesOf(VirtualKey key) {
  std::array<SDL_Scancode, 2> out{SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN};
  // SDL's letter keycodes are the lower-case characters, and the lookup finds the key that types
  // one: on a French AZERTY layout kVkA gives SDL_SCANCODE_Q, the key at that position.
  if (key >= kVkA && key <= kVkA + 25) {
    out[0] = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(SDLK_a + static_cast<int>(key - kVkA)));
  } else if (key >= kVk0 && key <= kVk0 + 9) {
    out[0] = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(SDLK_0 + static_cast<int>(key - kVk0)));
  } else if (key == kVkShift) {
    out = {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
  } else if (key == kVkControl) {
    out = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
  } else if (key == kVkMenu) {
    out = {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
  } else {
    out[0] = FixedScancodeOf(key);
  }
  return out;
}

bool KeyHeldIn(const std::uint8_t* state, int count, VirtualKey key) {
  if (state == nullptr) return false;
  for (SDL_Scancode code : ScancodesOf(key)) {
    // Unknown is filler, not a key, and the count check keeps the read inside the array. One held
    // key is enough, so either Shift answers for kVkShift.
    if (code != SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0) return true;
  }
  return false;
}

std::optional<InputEvent> TranslateEvent(const SDL_Event& event, std::uint32_t tickOffset) {
  InputEvent out;
  // Unsigned addition wraps, so the offset also works when the backend's clock is behind SDL's:
  // timestamp 1000 with an offset of 2^32 - 600 gives 400.
  out.tick = event.common.timestamp + tickOffset;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      out.kind = InputKind::MouseMove;
      out.window = event.motion.windowID;
      out.position = {event.motion.x, event.motion.y};
      out.buttonsHeld = ButtonsOf(event.motion.state);
      // Motion events carry the held buttons but no modifiers, so these come from SDL's state at
      // the time of translation.
      out.modifiers = ModifiersOf(SDL_GetModState());
      return out;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const auto button = ButtonOf(event.button.button);
      if (!button) return std::nullopt;
      out.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
      out.window = event.button.windowID;
      out.position = {event.button.x, event.button.y};
      out.button = *button;
      // A button event names only the button that changed; the full set has to be asked of SDL.
      out.buttonsHeld = ButtonsOf(SDL_GetMouseState(nullptr, nullptr));
      out.modifiers = ModifiersOf(SDL_GetModState());
      return out;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
      out.window = event.key.windowID;
      out.key = KeyOf(event.key.keysym.sym);
      // The full keycode is kept beside the key, so that keys which all become Key::Other can
      // still be told apart.
      out.code = static_cast<std::uint32_t>(event.key.keysym.sym);
      out.modifiers = ModifiersOf(event.key.keysym.mod);
      return out;
    case SDL_WINDOWEVENT: {
      const auto kind = WindowEventKind(event.window.event);
      if (!kind) return std::nullopt;
      out.kind = *kind;
      out.window = event.window.windowID;
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace rt::sdl
