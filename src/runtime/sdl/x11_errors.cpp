#include "runtime/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace rt::sdl {
namespace {

// Xlib's handler is process-wide, so what it falls back to is too.
XErrorHandler g_previousHandler = nullptr;

int HandleError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void DropErrorsOfMessagesToGoneWindows() {
  static std::once_flag once;
  std::call_once(once, [] { g_previousHandler = XSetErrorHandler(HandleError); });
}

}  // namespace rt::sdl
