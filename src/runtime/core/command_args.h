// Command arguments: the typed values a command of a control library receives.
//
// A command is called with a list of values, one per declared argument. An optional argument
// the caller leaves out arrives as Absent and the command uses its default; a list shorter than
// the declared arguments reads as Absent at the end. Readers below never fail: a value of
// another kind than asked reads as the default, so a command never fails loudly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/core/property_value.h"
#include "runtime/core/units.h"

namespace rt {

// An optional argument left out by the caller.
struct Absent {
  bool operator==(const Absent&) const = default;
};

// An integer array argument. A command that wants a one-dimensional array ignores an array
// with any other number of dimensions.
struct IntArray {
  std::vector<std::int32_t> values;
  int dimensions = 1;
  bool operator==(const IntArray&) const = default;
};

using CommandArg = std::variant<Absent, std::int32_t, bool, std::string, Bytes, UnitRef, IntArray>;
using CommandArgs = std::span<const CommandArg>;

// Whether argument i was passed (is inside the list and not Absent).
inline bool ArgPresent(CommandArgs args, std::size_t i) {
  return i < args.size() && !std::holds_alternative<Absent>(args[i]);
}

// An integer (a bool reads as 0 or 1), or the default.
inline std::int32_t ArgInt(CommandArgs args, std::size_t i, std::int32_t fallback = 0) {
  if (i >= args.size()) return fallback;
  if (const auto* v = std::get_if<std::int32_t>(&args[i])) return *v;
  if (const auto* b = std::get_if<bool>(&args[i])) return *b ? 1 : 0;
  return fallback;
}

// A bool (an integer reads as non-zero), or the default.
inline bool ArgBool(CommandArgs args, std::size_t i, bool fallback = false) {
  if (i >= args.size()) return fallback;
  if (const auto* b = std::get_if<bool>(&args[i])) return *b;
  if (const auto* v = std::get_if<std::int32_t>(&args[i])) return *v != 0;
  return fallback;
}

// A text, or empty.
inline std::string ArgText(CommandArgs args, std::size_t i) {
  if (i < args.size())
    if (const auto* s = std::get_if<std::string>(&args[i])) return *s;
  return {};
}

// A byte block (a missing one counts as empty).
inline std::span<const std::uint8_t> ArgBytes(CommandArgs args, std::size_t i) {
  if (i < args.size())
    if (const auto* b = std::get_if<Bytes>(&args[i])) return *b;
  return {};
}

// A control's UnitRef, or nothing.
inline std::optional<UnitRef> ArgUnit(CommandArgs args, std::size_t i) {
  if (i < args.size())
    if (const auto* u = std::get_if<UnitRef>(&args[i])) return *u;
  return std::nullopt;
}

// An integer array, or nothing.
inline const IntArray* ArgArray(CommandArgs args, std::size_t i) {
  if (i < args.size()) return std::get_if<IntArray>(&args[i]);
  return nullptr;
}

}  // namespace rt
