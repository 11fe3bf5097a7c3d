// Lets GoogleTest print a refusal as its text ("PNG chunk CRC mismatch") in failure messages.
#pragma once

#include <ostream>

#include "runtime/base/refusal.h"

namespace rt {

inline void PrintTo(Refusal why, std::ostream* os) { *os << RefusalText(why); }

}  // namespace rt
