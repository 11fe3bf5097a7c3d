// The whole-number factor at which windows are shown on a scaled desktop.
//
// A program that knows nothing of scaling is shown the way a scaled desktop shows such
// programs: every window opens at `factor` times its size, each frame is presented enlarged by
// the factor, and pointer positions are divided by it, so that sizes, places, hit tests and
// layout above the backend are those of factor 1.
//
// The desktop says it is scaled by, in this order (the first that reads as valid counts):
//   BIRDSHOOT_SCALE  a whole factor, to force one (1 turns scaling off);
//   GDK_SCALE        the toolkit's whole window scale;
//   Xft.dpi          the X resource (dots per inch, 96 unscaled): factor floor(dpi / 96).
// Text that does not read as a number (or reads as 0 or less) is passed over; every factor
// is kept within 1 .. kMaxScale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace rt::sdl {

inline constexpr int kMaxScale = 4;
// Hint texts longer than this are not numbers anyone means.
inline constexpr std::size_t kMaxHintLength = 32;

// What the desktop says, each as the text found; absent when it says nothing.
struct ScaleHints {
  std::optional<std::string> forced;    // BIRDSHOOT_SCALE
  std::optional<std::string> gdkScale;  // GDK_SCALE
  std::optional<std::string> xftDpi;    // the X resource Xft.dpi
};

// The factor the hints ask for: 1 .. kMaxScale, 1 when none of them reads as valid.
int ScaleFactor(const ScaleHints& hints);

// This process's hints: the two environment variables, and Xft.dpi from the resource
// database of the X display (XResourceManagerString) when `readXResources` is set (the video
// driver is X11's). A display that cannot be opened, or has no such resource, says nothing.
ScaleHints DesktopScaleHints(bool readXResources);

// The Xft.dpi resource of the X display DISPLAY names, as its text (at most kMaxHintLength + 1
// characters, so a longer one still reads as too long); nothing when the display cannot be
// opened, its resource database is missing or larger than 1 MiB, or holds no Xft.dpi.
std::optional<std::string> ReadXftDpiResource();

}  // namespace rt::sdl
