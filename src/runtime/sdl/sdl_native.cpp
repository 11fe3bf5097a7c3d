// Kept apart: the window-system header brings X11's macros (CursorShape, None...) with it,
// so it comes after every header of ours.
#include "runtime/sdl/sdl_backend.h"

#include <SDL_syswm.h>

namespace rt {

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

}  // namespace rt
