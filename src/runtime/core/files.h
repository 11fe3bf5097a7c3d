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

// The whole file. Empty when it is missing, unreadable, not a regular file (a directory, a
// FIFO, a device: never waited on) or larger than kMaxFileBytes (runtime/base/limits.h).
Bytes ReadFileBytes(const std::string& path);

}  // namespace rt
