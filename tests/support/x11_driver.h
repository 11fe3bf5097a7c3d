// X11Driver: watches and drives another program's windows from outside, through its own
// connection to an X server (a private Xvfb in the tests and the figures program).
//
// It finds top-level windows by title (_NET_WM_NAME, else WM_NAME) and by the owner's pid
// (_NET_WM_PID), waits for them to be mapped or gone, reads screen pixels with XGetImage (what
// the server really shows, not what the program believes it drew), sends keys, pointer motion
// and clicks with XTest, and writes screenshots as PNG files.
//
// Xvfb runs no window manager: windows have no frame, so a window's client origin is where it
// sits on the root, and keys go to the window under the pointer (move it there first).
//
// One driver per thread; the X headers stay out of this one (their macros clash with ours).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace testing_support {

// An X window id.
using XWindowId = unsigned long;

// A rectangle of screen or client pixels: left, top, width, height.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Pixels read from the screen: width x height values 0x00RRGGBB, top row first.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // The part inside `r` (image pixels); empty when `r` does not lie wholly inside.
  ScreenImage Crop(const PixelRect& r) const;
};

class X11Driver {
 public:
  using Clock = std::chrono::steady_clock;

  // A connection to `display` (e.g. ":3"); null when the server cannot be reached.
  static std::unique_ptr<X11Driver> Open(const std::string& display);
  ~X11Driver();
  X11Driver(const X11Driver&) = delete;
  X11Driver& operator=(const X11Driver&) = delete;

  // --- Windows -------------------------------------------------------------------------------
  // The first top-level window (a child of the root, top of the stacking first) whose title is
  // `title` and, when `pid` is given, whose _NET_WM_PID is `pid`; mapped or not.
  std::optional<XWindowId> FindWindow(std::string_view title,
                                      std::optional<pid_t> pid = std::nullopt) const;
  // The topmost top-level window whose _NET_WM_PID is `pid`, mapped or not.
  std::optional<XWindowId> FindWindowOfPid(pid_t pid) const;
  // The title of a window: _NET_WM_NAME (UTF-8), else WM_NAME; empty when it has none.
  std::string Title(XWindowId window) const;
  // Whether the window exists and is viewable (mapped, and so are its ancestors).
  bool Viewable(XWindowId window) const;
  // Polls every few milliseconds until a window with that title (and pid) is viewable;
  // nothing once `timeout` has passed.
  std::optional<XWindowId> WaitForWindow(std::string_view title, std::optional<pid_t> pid,
                                         std::chrono::milliseconds timeout) const;
  // Polls until no top-level window with that title (and pid) is viewable; false on timeout.
  bool WaitUntilGone(std::string_view title, std::optional<pid_t> pid,
                     std::chrono::milliseconds timeout) const;
  // Where the window's client area (0, 0) is on the screen, and its size; nothing when the
  // window is gone.
  std::optional<PixelRect> ClientRect(XWindowId window) const;

  // --- Pixels --------------------------------------------------------------------------------
  // The screen's pixels in `r` (screen pixels, clipped to the screen: an area partly outside
  // gives only its inside part); empty when nothing of it is on the screen.
  ScreenImage Grab(const PixelRect& r) const;
  // The screen's pixels over `r`, given in the window's client pixels.
  ScreenImage GrabClient(XWindowId window, const PixelRect& r) const;

  // --- Input ---------------------------------------------------------------------------------
  // Moves the pointer to a screen position.
  void MovePointer(int x, int y);
  // Presses or releases a pointer button (1 left, 2 middle, 3 right) where the pointer is.
  void Button(int button, bool down);
  // Moves the pointer there, then presses and releases the button.
  void Click(int x, int y, int button = 1);
  // Gives `window` the keyboard focus, as a window manager does when a window is activated
  // (without one, the focus stays wherever the program last put it, even on a window since
  // destroyed), then presses and releases the key of an X keysym name ("Return", "Escape",
  // "space"). False when the server's keyboard has no key for it.
  bool TapKey(XWindowId window, std::string_view keysymName);
  // Gives `window` the keyboard focus as TapKey does, then presses (down) or releases the key;
  // a key pressed stays held until released. False when the keyboard has no key for it.
  bool HoldKey(XWindowId window, std::string_view keysymName, bool down);
  // Waits until the server has handled every request sent so far.
  void Sync() const;

 private:
  explicit X11Driver(_XDisplay* display) : display_(display) {}
  std::vector<XWindowId> TopLevelWindows() const;  // bottom of the stacking first
  std::optional<pid_t> PidOf(XWindowId window) const;

  _XDisplay* display_;
};

// Writes the image as an 8-bit RGBA PNG file (fully opaque); false when it cannot be written.
bool WriteScreenshot(const std::string& path, const ScreenImage& image);

// Pixels of `actual` whose red, green or blue differs from `expected` by more than `tolerance`.
struct ImageDifference {
  std::size_t count = 0;    // differing pixels (all pixels when the sizes differ)
  int firstX = -1, firstY = -1;
  std::uint32_t expected = 0, actual = 0;  // at the first one
  PixelRect bounds;         // the smallest rectangle holding every differing pixel
};
// Pixels inside any of `ignore` (image pixels) are not compared.
ImageDifference CompareImages(const ScreenImage& expected, const ScreenImage& actual,
                              int tolerance, const std::vector<PixelRect>& ignore = {});
// "N of M pixels differ by more than T; first at (x, y): expected 0x.., got 0x..; all within
// (l, t) w x h", or "no pixel differs by more than T".
std::string Describe(const ImageDifference& difference, const ScreenImage& image, int tolerance);

}  // namespace testing_support
