// Advance paths: turning an AutoAdvance path argument into the points an object moves through.
//
// The path is a list of integer commands, all offsets relative to the object's centre at the
// start: kind 0 dx dy appends the point (centre + (dx, dy)); kind 1 x1 y1 x2 y2 appends a
// quadratic curve from the current point through (centre + (x1, y1)) to (centre + (x2, y2)),
// subdivided into points. A kind followed by too few integers contributes nothing and the next
// integer is read as a kind; any other kind ends the reading (points read so far stay). The
// points go into a ByteBuffer as (x, y) i32 pairs.
#pragma once

#include <cstdint>
#include <span>

#include "animbox/byte_buffer.h"

namespace animbox {

struct PathPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PathPoint&) const = default;
};

// Appends the points of the commands, starting from `centre`, to `out`.
void AppendPathPoints(std::span<const std::int32_t> commands, PathPoint centre, ByteBuffer& out);

// Appends the points of the quadratic curve p0 -> p1 -> p2: while the depth budget lasts and the
// bounding box's width plus height is 32 or more, the curve splits at its midpoints (coordinates
// halved with an arithmetic shift); every piece that is not split further appends its end point.
void AppendCurvePoints(PathPoint p0, PathPoint p1, PathPoint p2, int depth, ByteBuffer& out);

// The number of points a buffer holds, and point i.
std::size_t PathPointCount(const ByteBuffer& points);
PathPoint PathPointAt(const ByteBuffer& points, std::size_t index);

}  // namespace animbox
