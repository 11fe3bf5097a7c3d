// Cursors: the shape a MousePointer value stands for.
//
// Empty, a text, an integer 0 or the 4-byte value 0 mean the arrow. A 4-byte little-endian
// standard id (or an integer value) names a standard cursor: 32649 the hand, 32512 and every id
// this platform does not know the arrow. Any other byte block is a cursor (or icon) file: its
// best image and hot spot become the shape; bytes that do not decode give the arrow.
#pragma once

#include <cstdint>

#include "runtime/core/property_value.h"
#include "runtime/platform/backend.h"

namespace rt {

inline constexpr std::int32_t kStandardArrowId = 32512;
inline constexpr std::int32_t kStandardHandId = 32649;

// The shape of a MousePointer value; decodes cursor-file bytes (bounded by the icon reader).
CursorShape CursorFromPointerValue(const PropertyValue& value);

}  // namespace rt
