// Kept apart: the window-system header brings X11's macros (CursorShape, None...) with it,
// so it comes after every header of ours.
#include "runtime/sdl/sdl_backend.h"

#include <SDL_syswm.h>

#include <array>
#include <vector>

namespace rt {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The Motif window manager hints, as window managers read them from _MOTIF_WM_HINTS: five
// longs (flags, functions, decorations, input mode, status).
constexpr long kMwmHintsFunctions = 1L << 0, kMwmHintsDecorations = 1L << 1;
constexpr long kMwmFuncResize = 1L << 1, kMwmFuncMove = 1L << 2, kMwmFuncMinimize = 1L << 3,
               kMwmFuncMaximize = 1L << 4, kMwmFuncClose = 1L << 5;
constexpr long kMwmDecorBorder = 1L << 1, kMwmDecorResizeH = 1L << 2, kMwmDecorTitle = 1L << 3,
               kMwmDecorMenu = 1L << 4, kMwmDecorMinimize = 1L << 5, kMwmDecorMaximize = 1L << 6;

Atom AtomOf(Display* display, const char* name) { return XInternAtom(display, name, False); }

void SetMotifHints(Display* display, Window window, const WindowSpec& spec) {
  long functions = kMwmFuncMove | kMwmFuncClose;
  long decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
  if (spec.resizable) {
    functions |= kMwmFuncResize;
    decorations |= kMwmDecorResizeH;
  }
  if (spec.minimizeButton) {
    functions |= kMwmFuncMinimize;
    decorations |= kMwmDecorMinimize;
  }
  if (spec.maximizeButton) {
    functions |= kMwmFuncMaximize;
    decorations |= kMwmDecorMaximize;
  }
  const std::array<long, 5> hints{kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations,
                                  0, 0};
  const Atom motif = AtomOf(display, "_MOTIF_WM_HINTS");
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints.data()), static_cast<int>(hints.size()));
}

// A window not mapped yet states its own _NET_WM_STATE (once mapped, only the window manager
// may change it); whatever SDL put there stays.
void AddNetWmState(Display* display, Window window, Atom state) {
  const Atom netWmState = AtomOf(display, "_NET_WM_STATE");
  std::vector<Atom> states;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success && data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      states.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  for (Atom a : states) {
    if (a == state) return;
  }
  states.push_back(state);
  XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void MakeModalDialog(Display* display, Window window) {
  const Atom dialog = AtomOf(display, "_NET_WM_WINDOW_TYPE_DIALOG");
  XChangeProperty(display, window, AtomOf(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
  AddNetWmState(display, window, AtomOf(display, "_NET_WM_STATE_MODAL"));
}
#endif

}  // namespace

std::uint64_t SdlBackend::NativeWindow(WindowHandle handle) const {
  const WindowRecord* record = Find(handle);
  if (!record) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(record->window.get(), &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return static_cast<std::uint64_t>(info.info.x11.window);
#endif
  return 0;
}

void SdlBackend::DescribeToWindowManager(SDL_Window* window, const WindowSpec& spec) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  SetMotifHints(display, xwindow, spec);
  // Transient-for the owner is SDL's part (SDL_SetWindowModalFor); the rest is ours.
  if (spec.owner != 0 || spec.messageBoxText) MakeModalDialog(display, xwindow);
  XFlush(display);
#else
  (void)spec;
#endif
}

}  // namespace rt
