/*
 * Gathers the scale hints as bounded text, then parses them in order of precedence until one gives
 * a factor. ScaleFactor reads neither the environment nor X, so its result depends on its argument
 * alone. A hint that is absent, malformed or zero yields nothing rather than 1, which lets the
 * next one be tried.
 */
#include "runtime/sdl/desktop_scale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace rt::sdl {
namespace {

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The whole part of "digits" or "digits.digits"; nothing for anything else. Values beyond
// what any factor needs saturate (they are clamped afterwards anyway).
std::optional<long> WholePartOf(std::string_view text, bool fractionAllowed) {
  // Checked before trimming, so surrounding blanks count towards the limit.
  if (text.size() > kMaxHintLength) return std::nullopt;
  text = Trimmed(text);
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  if (whole.empty()) return std::nullopt;
  if (dot != std::string_view::npos) {
    const std::string_view fraction = text.substr(dot + 1);
    if (!fractionAllowed || fraction.empty()) return std::nullopt;
    if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
  }
  long value = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    // Capping at each digit keeps the product small enough that a long run of digits cannot
    // overflow.
    value = std::min(value * 10 + (c - '0'), 1'000'000L);
  }
  return value;
}

int Clamped(long factor) { return static_cast<int>(std::clamp(factor, 1L, long{kMaxScale})); }

std::optional<int> WholeFactor(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto value = WholePartOf(*text, false);
  if (!value || *value <= 0) return std::nullopt;
  return Clamped(*value);
}

std::optional<int> DpiFactor(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto dpi = WholePartOf(*text, true);
  if (!dpi || *dpi <= 0) return std::nullopt;
  // Division rounds down, and clamping lifts a 0 to 1: 72 and 144 give 1, 192 gives 2, 480 gives 5
  // and is cut to 4.
  return Clamped(*dpi / 96);
}

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Keeps one character past the limit, so that WholePartOf refuses an overlong value instead of
  // reading its truncated start.
  return std::string(value, strnlen(value, kMaxHintLength + 1));
}

}  // namespace

int ScaleFactor(const ScaleHints& hints) {
  if (const auto f = WholeFactor(hints.forced)) return *f;
  if (const auto f = WholeFactor(hints.gdkScale)) return *f;
  if (const auto f = DpiFactor(hints.xftDpi)) return *f;
  return 1;
}

ScaleHints DesktopScaleHints(bool readXResources) {
  ScaleHints hints;
  hints.forced = Env("BIRDSHOOT_SCALE");
  hints.gdkScale = Env("GDK_SCALE");
  if (readXResources) hints.xftDpi = ReadXftDpiResource();
  return hints;
}

}  // namespace rt::sdl
