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

std::uint32_t ModifiersOf(std::uint32_t sdlMods) {
  std::uint32_t out = 0;
  if (sdlMods & KMOD_CTRL) out |= kModCtrl;
  if (sdlMods & KMOD_SHIFT) out |= kModShift;
  if (sdlMods & KMOD_ALT) out |= kModAlt;
  return out;
}

std::uint32_t ButtonsOf(std::uint32_t sdlButtons) {
  std::uint32_t out = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) out |= 1u << static_cast<int>(MouseButton::Left);
  if (sdlButtons & SDL_BUTTON_RMASK) out |= 1u << static_cast<int>(MouseButton::Right);
  if (sdlButtons & SDL_BUTTON_MMASK) out |= 1u << static_cast<int>(MouseButton::Middle);
  return out;
}

namespace {

std::optional<MouseButton> ButtonOf(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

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

std::optional<InputEvent> TranslateEvent(const SDL_Event& event, std::uint32_t tickOffset) {
  InputEvent out;
  out.tick = event.common.timestamp + tickOffset;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      out.kind = InputKind::MouseMove;
      out.window = event.motion.windowID;
      out.position = {event.motion.x, event.motion.y};
      out.buttonsHeld = ButtonsOf(event.motion.state);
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
      out.buttonsHeld = ButtonsOf(SDL_GetMouseState(nullptr, nullptr));
      out.modifiers = ModifiersOf(SDL_GetModState());
      return out;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = event.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
      out.window = event.key.windowID;
      out.key = KeyOf(event.key.keysym.sym);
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
