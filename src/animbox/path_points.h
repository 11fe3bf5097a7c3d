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

// The depth budget a path's curve starts with: at most 8 points per curve.
inline constexpr int kCurveDepthBudget = 3;

// Appends the points of the commands, starting from `centre`, to `out`. Offsets whose sum with
// the centre leaves the i32 range wrap around.
void AppendPathPoints(std::span<const std::int32_t> commands, PathPoint centre, ByteBuffer& out);

// Appends the points of the quadratic curve p0 -> p1 -> p2: while the depth budget lasts and the
// bounding box's width plus height is 32 or more, the curve splits at its midpoints (coordinates
// halved with an arithmetic shift, i.e. floor); the first half is processed recursively with the
// budget reduced by one and the second half continues with that same reduced budget. Every piece
// that is not split further appends its end point, so p2 is appended last, exactly once.
// Callers start with kCurveDepthBudget.
void AppendCurvePoints(PathPoint p0, PathPoint p1, PathPoint p2, int depth, ByteBuffer& out);

// The number of points a buffer holds, and point i (index < PathPointCount).
std::size_t PathPointCount(const ByteBuffer& points);
PathPoint PathPointAt(const ByteBuffer& points, std::size_t index);

}  // namespace animbox
