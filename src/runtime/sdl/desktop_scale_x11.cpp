// Kept apart: the window-system headers bring X11's macros with them, so they come after
// every header of ours.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "runtime/sdl/desktop_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace rt::sdl {
namespace {

// A resource database larger than this is not a desktop's settings: it is not read.
constexpr std::size_t kMaxResourceBytes = std::size_t{1} << 20;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
struct DatabaseDestroyer {
  void operator()(_XrmHashBucketRec* db) const { XrmDestroyDatabase(db); }
};

}  // namespace

std::optional<std::string> ReadXftDpiResource() {
  // A connection of our own (SDL's is not reachable before a window exists); the resource
  // string came with the connection, so this costs no round trip.
  std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) return std::nullopt;
  const char* resources = XResourceManagerString(display.get());
  if (resources == nullptr || strnlen(resources, kMaxResourceBytes + 1) > kMaxResourceBytes)
    return std::nullopt;
  XrmInitialize();
  std::unique_ptr<_XrmHashBucketRec, DatabaseDestroyer> db(XrmGetStringDatabase(resources));
  if (!db) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(db.get(), "Xft.dpi", "Xft.Dpi", &type, &value) || value.addr == nullptr)
    return std::nullopt;
  const std::size_t length = strnlen(value.addr, std::min<std::size_t>(value.size, kMaxHintLength + 1));
  return std::string(value.addr, length);
}

}  // namespace rt::sdl
