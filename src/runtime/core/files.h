// Files and numbers: the run directory, whole-file reads and number texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/property_value.h"

namespace rt {

// The directory of the running executable (from /proc/self/exe), without a trailing '/'
// ("" for the root directory, so that run dir + "/n1.png" is "/n1.png"). Empty if unknown.
std::string GetRunDirectory();

// Makes the run directory the current directory ("/" for a program in the root), as the
// program does first thing at start, so that relative paths are read beside the program
// wherever it was started from. False when the directory is unknown or cannot be entered.
bool EnterRunDirectory();

// The whole file. Empty when it is missing, unreadable, not a regular file (a directory, a
// FIFO, a device: never waited on) or larger than kMaxFileBytes (runtime/base/limits.h).
Bytes ReadFileBytes(const std::string& path);

}  // namespace rt
