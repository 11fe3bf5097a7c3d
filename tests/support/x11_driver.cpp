/*
 * Finds and watches windows on an X display, sends them pointer and key input, and grabs and
 * compares what the screen shows. Open makes the connection that the driver's methods share and
 * silences X errors, so a failed query shows up only as an empty or false result. Window searches
 * scan the root's children, and the waits repeat that scan until a deadline. Input goes through
 * the XTest extension and is followed by a sync, so the server has handled it before the call
 * returns. Grabbed pixels are 0x00RRGGBB; they can be cropped, compared and described, or saved as
 * PNG with alpha added.
 */
#include "support/x11_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/png_fixtures.h"

// Last: X11's headers define macros (None, Status) that would break other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testing_support {
namespace {

// Pause between two scans in the waits, which can therefore overrun their timeout slightly.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// Frees what Xlib handed out, whatever the path out of a function.
struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};
// XDestroyImage frees the pixel data along with the structure; XFree would release only the
// structure.
struct XImageDeleter {
  void operator()(XImage* image) const {
    if (image) XDestroyImage(image);
  }
};

// Errors about windows that vanished between a listing and a query are expected here: the
// watched program opens and closes windows while we look.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Right and bottom edges are exclusive: left 10 and width 5 cover x from 10 to 14.
bool Inside(const PixelRect& r, int x, int y) {
  return x >= r.left && y >= r.top && x < r.left + r.width && y < r.top + r.height;
}

}  // namespace

// A rectangle that reaches outside the image gives an empty result, not a clipped one as in Grab.
ScreenImage ScreenImage::Crop(const PixelRect& r) const {
  ScreenImage out;
  if (r.width <= 0 || r.height <= 0 || r.left < 0 || r.top < 0 || r.left + r.width > width ||
      r.top + r.height > height)
    return out;
  out.width = r.width;
  out.height = r.height;
  out.pixels.reserve(static_cast<std::size_t>(r.width) * r.height);
  for (int y = r.top; y < r.top + r.height; ++y) {
    // Start of row y in the flat pixel array: with width 100, row 2 starts at index 200.
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
    out.pixels.insert(out.pixels.end(), row + r.left, row + r.left + r.width);
  }
  return out;
}

std::unique_ptr<X11Driver> X11Driver::Open(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return nullptr;
  // The handler holds for the whole process, not just this connection. Xlib's default one would
  // end the process on the first error, such as a query on a window that has just closed.
  XSetErrorHandler(IgnoreXErrors);
  return std::unique_ptr<X11Driver>(new X11Driver(d));
}

X11Driver::~X11Driver() { XCloseDisplay(display_); }

// Lists direct children of the root only, in the server's stacking order from bottom to top. The
// searches below walk it backwards to meet the topmost window first. A failed query gives an empty
// list.
std::vector<XWindowId> X11Driver::TopLevelWindows() const {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  std::vector<XWindowId> out;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
    return out;
  std::unique_ptr<::Window, XFreeDeleter> owned(children);
  out.assign(children, children + count);
  return out;
}

// Relies on the window's owner having set _NET_WM_PID; a window without it gives nothing.
std::optional<pid_t> X11Driver::PidOf(XWindowId window) const {
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) != Success)
    return std::nullopt;
  // Owned before the checks, because Xlib can return a buffer even when the type does not match.
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (type != XA_CARDINAL || format != 32 || items != 1 || !data) return std::nullopt;
  // Format-32 properties come back as longs, whatever the width of a long.
  return static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(data));
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME, which XFetchName reads. The
// result is empty when neither is there.
std::string X11Driver::Title(XWindowId window) const {
  const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 4096 bytes of title are read.
  if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                         &after, &data) == Success) {
    std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    if (type == utf8 && format == 8 && data) return std::string(reinterpret_cast<char*>(data), items);
  }
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name) {
    std::unique_ptr<char, XFreeDeleter> owned(name);
    return name;
  }
  return {};
}

// IsViewable needs the window and all its ancestors to be mapped. A window covered by others still
// counts.
bool X11Driver::Viewable(XWindowId window) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  return attributes.map_state == IsViewable;
}

// Returns the topmost match, mapped or not; WaitForWindow also asks for a viewable one.
std::optional<XWindowId> X11Driver::FindWindow(std::string_view title,
                                               std::optional<pid_t> pid) const {
  const auto windows = TopLevelWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    // Compares optionals: a window without a pid never equals a given one, so it is skipped.
    if (pid && PidOf(*it) != pid) continue;
    if (Title(*it) == title) return *it;
  }
  return std::nullopt;
}

std::optional<XWindowId> X11Driver::FindWindowOfPid(pid_t pid) const {
  const auto windows = TopLevelWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (PidOf(*it) == pid) return *it;
  }
  return std::nullopt;
}

// The deadline is tested after a scan, so even a zero timeout looks once.
std::optional<XWindowId> X11Driver::WaitForWindow(std::string_view title,
                                                  std::optional<pid_t> pid,
                                                  std::chrono::milliseconds timeout) const {
  const auto until = Clock::now() + timeout;
  while (true) {
    // Several windows may carry the title (an old one unmapped); any viewable one will do.
    const auto windows = TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (pid && PidOf(*it) != pid) continue;
      if (Title(*it) == title && Viewable(*it)) return *it;
    }
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Gone means that no matching window is viewable: unmapping is enough, the window need not be
// destroyed. Like WaitForWindow, it scans at least once.
bool X11Driver::WaitUntilGone(std::string_view title, std::optional<pid_t> pid,
                              std::chrono::milliseconds timeout) const {
  const auto until = Clock::now() + timeout;
  while (true) {
    bool present = false;
    for (const XWindowId w : TopLevelWindows()) {
      if (pid && PidOf(w) != pid) continue;
      present = present || (Title(w) == title && Viewable(w));
    }
    if (!present) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The attributes' own x and y are relative to the parent, so the window's origin (0, 0) is
// translated to root coordinates instead. The size leaves out the border.
std::optional<PixelRect> X11Driver::ClientRect(XWindowId window) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
    return std::nullopt;
  return PixelRect{x, y, attributes.width, attributes.height};
}

// Clips the rectangle to the screen, so the result can be smaller than asked for and its pixel (0,
// 0) is the clipped corner. Left -10 with width 50 gives 40 columns starting at screen x 0.
ScreenImage X11Driver::Grab(const PixelRect& r) const {
  const Screen* screen = DefaultScreenOfDisplay(display_);
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.left + r.width, WidthOfScreen(screen));
  const int bottom = std::min(r.top + r.height, HeightOfScreen(screen));
  ScreenImage out;
  // Nothing is left on the screen; asking XGetImage for such an area would be an X error.
  if (right <= left || bottom <= top) return out;
  std::unique_ptr<XImage, XImageDeleter> image(
      XGetImage(display_, DefaultRootWindow(display_), left, top,
                static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                AllPlanes, ZPixmap));
  if (!image) return out;
  out.width = right - left;
  out.height = bottom - top;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  // True when the image memory already has the layout of a little-endian 32-bit 0xRRGGBB value.
  // Otherwise XGetPixel sorts out depth and byte order pixel by pixel, which is slower.
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                      image->byte_order == LSBFirst;
  for (int y = 0; y < out.height; ++y) {
    std::uint32_t* row = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
    if (direct) {
      // The common case (depth 24 in 32-bit pixels): rows copied as they are.
      const auto* src = reinterpret_cast<const std::uint32_t*>(image->data +
                                                               static_cast<std::ptrdiff_t>(y) *
                                                                   image->bytes_per_line);
      // The top byte is unused at this depth and may hold anything, so it is cleared to keep equal
      // colours equal.
      for (int x = 0; x < out.width; ++x) row[x] = src[x] & 0x00FFFFFFu;
    } else {
      for (int x = 0; x < out.width; ++x)
        row[x] = static_cast<std::uint32_t>(XGetPixel(image.get(), x, y)) & 0x00FFFFFFu;
    }
  }
  return out;
}

// The rectangle is relative to the window, but the pixels come from the root: whatever lies on top
// of the window is in the picture, and only the screen's edges clip it.
ScreenImage X11Driver::GrabClient(XWindowId window, const PixelRect& r) const {
  const auto client = ClientRect(window);
  if (!client) return {};
  return Grab(PixelRect{client->left + r.left, client->top + r.top, r.width, r.height});
}

void X11Driver::MovePointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  // Waits until the server has processed the motion. The program under the pointer may still have
  // the event in its queue.
  XSync(display_, False);
}

void X11Driver::Button(int button, bool down) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(display_, False);
}

// Takes root coordinates. The pointer has to move first, since the server delivers a button event
// to wherever the pointer is.
void X11Driver::Click(int x, int y, int button) {
  MovePointer(x, y);
  Button(button, true);
  Button(button, false);
}

// Returns false, with nothing sent, when the name is unknown or no key on the current keyboard map
// produces it. Modifiers are not added, so a capital letter needs Shift held through HoldKey.
bool X11Driver::TapKey(XWindowId window, std::string_view keysymName) {
  const KeySym sym = XStringToKeysym(std::string(keysymName).c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(display_, sym);
  if (code == 0) return false;
  // XTest key events go to the window with the focus, so it is set before the key. True means that
  // the events were sent, not that the window took the focus.
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
  return true;
}

// As TapKey, but sends only one half of the stroke. Each call with down true needs a later one
// with false, or the server keeps the key pressed.
bool X11Driver::HoldKey(XWindowId window, std::string_view keysymName, bool down) {
  const KeySym sym = XStringToKeysym(std::string(keysymName).c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(display_, sym);
  if (code == 0) return false;
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XSync(display_, False);
  return true;
}

// False keeps events already queued on this connection; True would discard them.
void X11Driver::Sync() const { XSync(display_, False); }

bool WriteScreenshot(const std::string& path, const ScreenImage& image) {
  if (image.empty()) return false;
  std::vector<std::uint32_t> argb(image.pixels.size());
  // Screen pixels have a zero top byte, which as PNG alpha would make the picture fully
  // transparent.
  std::transform(image.pixels.begin(), image.pixels.end(), argb.begin(),
                 [](std::uint32_t p) { return p | 0xFF000000u; });
  const std::vector<std::uint8_t> png = fixtures::EncodePngRgba(image.width, image.height, argb);
  if (png.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts too,
  // because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && written;
}

ImageDifference CompareImages(const ScreenImage& expected, const ScreenImage& actual,
                              int tolerance, const std::vector<PixelRect>& ignore) {
  ImageDifference d;
  // Images of different sizes are not compared pixel by pixel: the larger pixel count is reported
  // as differing, and the ignore list plays no part.
  if (expected.width != actual.width || expected.height != actual.height ||
      expected.pixels.size() != actual.pixels.size()) {
    d.count = std::max(expected.pixels.size(), actual.pixels.size());
    d.bounds = PixelRect{0, 0, actual.width, actual.height};
    return d;
  }
  // Starts as an inside-out box, so the first differing pixel sets all four edges.
  int minX = actual.width, minY = actual.height, maxX = -1, maxY = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (std::any_of(ignore.begin(), ignore.end(),
                      [&](const PixelRect& r) { return Inside(r, x, y); }))
        continue;
      const std::uint32_t e = expected.at(x, y), a = actual.at(x, y);
      bool differs = false;
      for (int shift = 0; shift < 24; shift += 8) {
        const int de = static_cast<int>((e >> shift) & 0xFF), da = static_cast<int>((a >> shift) & 0xFF);
        // One channel beyond the tolerance is enough, and a difference equal to it still passes.
        // With tolerance 2, 0x102030 against 0x102033 differs, as blue is 3 off. The top byte is
        // not looked at.
        differs = differs || std::abs(de - da) > tolerance;
      }
      if (!differs) continue;
      // The scan goes row by row, so this is the leftmost pixel of the topmost differing row.
      if (d.count++ == 0) {
        d.firstX = x;
        d.firstY = y;
        d.expected = e;
        d.actual = a;
      }
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  // The edges are inclusive, hence the + 1: columns 3 to 7 give a width of 5.
  if (d.count > 0) d.bounds = PixelRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
  return d;
}

// The tolerance is only quoted in the text, so pass the one given to CompareImages. The image
// supplies just the total pixel count.
std::string Describe(const ImageDifference& d, const ScreenImage& image, int tolerance) {
  char line[256];
  if (d.count == 0) {
    std::snprintf(line, sizeof line, "no pixel differs by more than %d", tolerance);
    return line;
  }
  std::snprintf(line, sizeof line,
                "%zu of %zu pixels differ by more than %d; first at (%d, %d): expected 0x%06X, "
                "got 0x%06X; all within (%d, %d) %d x %d",
                d.count, image.pixels.size(), tolerance, d.firstX, d.firstY, d.expected, d.actual,
                d.bounds.left, d.bounds.top, d.bounds.width, d.bounds.height);
  return line;
}

}  // namespace testing_support
