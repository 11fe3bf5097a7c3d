// Backend: the one interface between the runtime and the machine it runs on.
//
// Everything above it (the window tree, controls, the game) runs unchanged on the SDL2 backend
// (a real window, real input, SDL2_mixer sound) and on the headless backend (a virtual clock,
// scripted input, a readable framebuffer, a recording sound output). The runtime composes
// every top-level window and hands the backend the dirty rectangles to show; the backend never
// draws. Where it can, the backend lends the window the very pixels it presents, so that
// composing is all there is to a frame; otherwise the window composes into a framebuffer of
// its own and Present copies the dirty rectangles.
//
// The class below is the one table of what a platform provides; a backend implements every
// entry (only the file chooser has a default, the answer of a platform without one):
//
//   time       clock()            the 32-bit millisecond tick count
//              virtualTime()      the virtual clock's link to the runtime's workers, or null
//   sound      sound()            the output that plays WAV bytes
//   screen     ScreenSize()       the primary display's size
//   windows    CreateWindow, ShowWindow, DestroyWindow, SetWindowIcon, WindowPosition
//   pixels     PresentBuffer      the pixels the window may compose into, when lent
//              Present            shows the dirty rectangles of a window's framebuffer
//   pointer    SetCursor, QueryPointer
//   input      WaitEvent, Wake    the loop's one place of sleep, and its wake-up from any thread
//   keyboard   KeyHeld            whether a key is held down now
//   dialogs    ChooseFileToOpen   a design-time file chooser
//
// The headless backend is the platform's dummy driver: every entry answered in the simplest
// way that is still true (a virtual clock, scripted input, framebuffers kept in memory); read
// it first when writing another backend.
//
// Threads: every call is made on the main thread except Wake, clock().Now() and sound(),
// which any thread may use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/image/bitmap.h"
#include "runtime/platform/clock.h"
#include "runtime/base/geometry.h"
#include "runtime/base/pixel_view.h"
#include "runtime/platform/sound_output.h"
#include "runtime/platform/virtual_time.h"
#include "runtime/platform/virtual_keys.h"

namespace rt {

// A top-level window of the backend: the main window, or a message box. 0 names none.
using WindowHandle = std::uint32_t;

struct WindowSpec {
  std::string title;  // UTF-8
  Size clientSize;    // the drawable area; the framebuffer has exactly this size
  // Where the outer top-left corner (frame included) should go, in screen pixels; may be
  // negative. Absent: the backend centres the window on the primary display.
  std::optional<Point> outerPosition;
  bool resizable = false;
  bool minimizeButton = true;
  bool maximizeButton = false;
  WindowHandle owner = 0;  // a modal box names the window it belongs to
  // Set for the runtime's message box: the text it shows. A backend may ignore it (the window
  // is drawn by the runtime like any other); the headless backend records it and answers the
  // box by script.
  std::optional<std::string> messageBoxText;
};

enum class StandardCursor : std::uint8_t { Arrow, Hand };

// A cursor made from a cursor file: the decoded image (straight alpha) and its hot spot.
struct CursorImage {
  Bitmap image;
  Point hotspot;
};

// What the pointer should look like. With an image the image is shown, else the standard
// cursor. Backends may cache by the image's address: a shape's image never changes.
struct CursorShape {
  StandardCursor standard = StandardCursor::Arrow;
  std::shared_ptr<const CursorImage> image;
  bool operator==(const CursorShape&) const = default;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };

enum class Key : std::uint8_t { Other, Escape, Return, Space, Tab, F1, F4 };

// Modifier bits of key and mouse events.
inline constexpr std::uint32_t kModCtrl = 1, kModShift = 2, kModAlt = 4;

enum class InputKind : std::uint8_t {
  MouseMove,       // position, buttons held
  ButtonDown,      // position, button
  ButtonUp,        // position, button
  PointerLeft,     // the pointer left the window
  KeyDown,         // key, code, modifiers
  KeyUp,
  CloseRequested,  // close button, Alt+F4 or the window manager's close
  QuitRequested,   // the program was asked to end (a termination signal): every window closes
  Exposed,         // the window's content was lost and must be presented whole again
  FocusGained,
  FocusLost,
};

struct InputEvent {
  InputKind kind = InputKind::MouseMove;
  WindowHandle window = 0;
  std::uint32_t tick = 0;  // clock() time at which it happened
  Point position;          // client pixels of the window, at the moment it happened
  MouseButton button = MouseButton::Left;
  std::uint32_t buttonsHeld = 0;  // bit 1 << MouseButton of every button held
  Key key = Key::Other;
  std::uint32_t code = 0;  // the backend's own key code, for keys that are Other
  std::uint32_t modifiers = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // --- Time and sound ------------------------------------------------------------------------
  // The clock every tick of the runtime comes from: events, timers, Delay. Lives as long as
  // the backend; its Now() may be called from any thread.
  virtual Clock& clock() = 0;
  // A backend whose clock is virtual (it moves only inside WaitEvent, when the runtime's
  // workers let it: virtual_time.h) answers the place where the runtime attaches its worker
  // accounting; a backend on real time answers null. The answer never changes.
  virtual VirtualTime* virtualTime() = 0;
  // The sound output (sound_output.h). Lives as long as the backend; any thread.
  virtual SoundOutput& sound() = 0;

  // --- Screen and windows --------------------------------------------------------------------
  // Size of the primary display, in pixels.
  virtual Size ScreenSize() = 0;
  // Opens a window (hidden until ShowWindow); 0 when it cannot be made.
  virtual WindowHandle CreateWindow(const WindowSpec& spec) = 0;
  // Shows a window made by CreateWindow at its place.
  virtual void ShowWindow(WindowHandle window) = 0;
  // Closes the window for good; its handle names nothing afterwards. An unknown handle:
  // nothing.
  virtual void DestroyWindow(WindowHandle window) = 0;
  // The window's icon: large and small, from one image (straight alpha).
  virtual void SetWindowIcon(WindowHandle window, const Bitmap& icon) = 0;
  // Where the window's outer top-left corner is now, in screen pixels.
  virtual Point WindowPosition(WindowHandle window) = 0;

  // --- Pixels --------------------------------------------------------------------------------
  // The pixels Present shows, lent for composing into: a view of the window's client size, or
  // an empty view when the backend has no such pixels to lend (the window then composes into
  // a buffer of its own). `epoch` changes whenever pixels lent before were lost or replaced
  // (the window system took the surface back, or gave another); whoever composed into them
  // composes the whole window again. The view is valid until the backend's next WaitEvent
  // or the window's end.
  struct PaintBuffer {
    XrgbView pixels;
    std::uint64_t epoch = 0;
  };
  virtual PaintBuffer PresentBuffer(WindowHandle window) = 0;
  // Shows the given parts of the window's framebuffer, which is of the window's client size
  // (a frame of another size shows nothing): the lent pixels themselves, shown without a
  // copy, or any other frame, copied.
  virtual void Present(WindowHandle window, const ConstXrgbView& frame,
                       std::span<const Rect> dirty) = 0;

  // --- Pointer -------------------------------------------------------------------------------
  // The pointer's shape while it is over the window.
  virtual void SetCursor(WindowHandle window, const CursorShape& shape) = 0;
  // The window under the pointer now and the pointer's client position in it; window 0 when
  // the pointer is over none of this program's windows.
  struct PointerState {
    WindowHandle window = 0;
    Point position;
  };
  virtual PointerState QueryPointer() = 0;

  // --- Input ---------------------------------------------------------------------------------
  // Waits for the next input event until the deadline (a clock() tick), or without limit.
  // Returns nothing when the deadline came, or when Wake was called. Main thread only.
  virtual std::optional<InputEvent> WaitEvent(std::optional<std::uint32_t> deadline) = 0;
  // Makes a WaitEvent in progress (or the next one) return at once. Any thread.
  virtual void Wake() = 0;

  // --- Keyboard ------------------------------------------------------------------------------
  // Whether the key of a virtual key code (virtual_keys.h) is held down now, as far as the
  // program can see (a backend whose windows have lost the keyboard sees no key held). A
  // code that names no key: false. Main thread only.
  virtual bool KeyHeld(VirtualKey key) = 0;

  // --- Dialogs -------------------------------------------------------------------------------
  // A design-time file-open dialog for one existing file: `title` is its caption, `filter` the
  // choices in the "name|patterns|name|patterns||" form. Returns the chosen path, or nothing
  // when the user chose nothing. The default is a platform without a file chooser: nothing.
  // Main thread only.
  virtual std::optional<std::string> ChooseFileToOpen(std::string_view title,
                                                      std::string_view filter) {
    (void)title;
    (void)filter;
    return std::nullopt;
  }
};

}  // namespace rt
