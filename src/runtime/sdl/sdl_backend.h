// SdlBackend: the real machine under the runtime, on SDL2 video and SDL2_mixer sound.
//
// Windows are SDL windows of fixed size (unless asked resizable), made hidden and placed when
// shown: the outer top-left corner goes where it was asked to go (the frame the window manager
// reports, if any, is allowed for), or the window is centred on the primary display. A
// window's handle is its SDL window id. At factor 1, when the window surface is 32-bit XRGB or
// ARGB, needs no locking and holds the client size, the backend lends the surface's pixels
// (PresentBuffer): the window composes straight into them and presenting only tells SDL which
// rectangles to show. Otherwise presenting copies the dirty rectangles of the window's own
// framebuffer into the surface (converting, or enlarging on a scaled desktop). A new surface
// (first present, size change) is shown whole, and its epoch tells the window that what it
// composed is gone; when the window system has lost the content an Exposed event asks the
// runtime for a whole present.
//
// Input events carry the backend clock's tick at which SDL saw them. WaitEvent sleeps in SDL
// (no polling); Wake pushes an event of the backend's own type, from any thread. SDL_QUIT (a
// termination signal) arrives as QuitRequested, which closes every window. Only one SdlBackend may exist at a time (SDL video is per process).
//
// On a scaled desktop (desktop_scale.h) the backend shows everything at a whole factor and
// keeps it to itself: windows open at factor times their client size, frames and their dirty
// rectangles are presented enlarged, and every position it reports (pointer, window, screen
// size) is divided by the factor. At factor 1 nothing of this runs.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "runtime/platform/backend.h"
#include "runtime/platform/monotonic_clock.h"
#include "runtime/sdl/sdl_cursors.h"
#include "runtime/sdl/sdl_handles.h"

namespace rt {

class SdlBackend final : public Backend {
 public:
  // Starts SDL video and opens the sound output (SDL2_mixer, or silence when no audio device
  // opens, without a word from the audio libraries). Null when SDL video cannot start (no
  // display: SDL's offscreen and dummy drivers are used only when SDL_VIDEODRIVER names them)
  // or an SdlBackend already exists.
  static std::unique_ptr<SdlBackend> Create();
  // Destroys every window and cursor, closes the sound output and shuts SDL down.
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  Clock& clock() override { return clock_; }
  // None: the clock is real time.
  VirtualTime* virtualTime() override { return nullptr; }
  SoundOutput& sound() override { return *sound_; }
  // The primary display's bounds (divided by the scale); 0 x 0 when SDL cannot tell.
  Size ScreenSize() override;

  // 0 for a client size that is not positive or larger than a picture may be, or when SDL
  // refuses. The window manager is told the frame that was asked for (Motif hints: resizing,
  // the minimize and maximize buttons and functions); a message box, or any window with an
  // owner, is a modal dialog (dialog type, modal state, transient for its owner if any).
  WindowHandle CreateWindow(const WindowSpec& spec) override;
  // Maps the window at its place (see above); an owned window is raised.
  void ShowWindow(WindowHandle window) override;
  void DestroyWindow(WindowHandle window) override;
  // An empty or inconsistent bitmap leaves the icon as it is.
  void SetWindowIcon(WindowHandle window, const Bitmap& icon) override;
  Point WindowPosition(WindowHandle window) override;

  // The window surface's pixels, when they can be lent (above); else an empty view.
  PaintBuffer PresentBuffer(WindowHandle window) override;
  // Pixels that do not hold the whole frame are not shown. Rectangles are clipped to it.
  void Present(WindowHandle window, const ConstXrgbView& frame,
               std::span<const Rect> dirty) override;

  // Applies at once when the pointer is over the window, else when it enters the window.
  void SetCursor(WindowHandle window, const CursorShape& shape) override;
  // The topmost shown window (the last shown) whose client area holds the pointer.
  PointerState QueryPointer() override;

  std::optional<InputEvent> WaitEvent(std::optional<std::uint32_t> deadline) override;
  void Wake() override;
  // SDL's keyboard state as of the last events taken (SDL clears it when the program's windows
  // lose the keyboard), through sdl::ScancodesOf.
  bool KeyHeld(VirtualKey key) override;

  // The window system's id of the window (an X11 Window), or 0: for tests and diagnostics.
  std::uint64_t NativeWindow(WindowHandle window) const;
  // The factor windows are shown at (1 .. sdl::kMaxScale), fixed when the backend starts.
  int scale() const { return scale_; }
  // Image cursors the backend holds now (bounded: images nobody else holds are let go).
  std::size_t cachedImageCursors() const { return cursors_ ? cursors_->imageCursors() : 0; }

 private:
  struct WindowRecord {
    sdl::WindowPtr window;
    WindowSpec asked;  // what CreateWindow was given
    Size shownSize;    // the client size in window-system pixels: asked times the scale
    CursorShape cursor;
    SDL_Surface* surface = nullptr;  // the window surface last seen; not owned
    bool surfaceStale = true;        // the next present shows the whole frame
    std::uint64_t surfaceEpoch = 0;  // counts the surfaces replaced or taken back
    std::uint64_t shownOrder = 0;    // 0: not shown yet
    bool framePlaced = false;        // placed knowing the window manager's frame
  };

  SdlBackend() = default;
  WindowRecord* Find(WindowHandle window);
  const WindowRecord* Find(WindowHandle window) const;
  void Place(WindowRecord& record);
  // The window's surface now (SDL makes a new one after a size change), noting a new one.
  static SDL_Surface* Surface(WindowRecord& record);
  // Sets the window manager hints of a window not mapped yet (X11 only; elsewhere nothing).
  static void DescribeToWindowManager(SDL_Window* window, const WindowSpec& spec);
  // A position as the window system sees it, and back as the runtime sees it (rounded
  // towards -infinity).
  Point Scaled(Point p) const;
  Point Unscaled(Point p) const;
  // What to report for one SDL event, after the backend's own bookkeeping.
  std::optional<InputEvent> Handle(const SDL_Event& event);

  MonotonicClock clock_;
  std::unique_ptr<SoundOutput> sound_;
  std::unique_ptr<sdl::CursorCache> cursors_;
  std::map<WindowHandle, WindowRecord> windows_;
  std::uint64_t showCounter_ = 0;
  std::uint32_t wakeEventType_ = 0;
  std::atomic<bool> wakePending_{false};
  bool videoStarted_ = false;
  int scale_ = 1;
};

}  // namespace rt
