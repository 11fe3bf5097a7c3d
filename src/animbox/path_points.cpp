#include "animbox/path_points.h"

#include <algorithm>

namespace animbox {

namespace {

constexpr std::size_t kPointBytes = 8;
// A curve whose bounding box measures less than this (width plus height) is not split.
constexpr std::int64_t kFlatEnough = 32;

// Offsets from outside wrap around as 32-bit sums do; no overflow is undefined here.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The midpoint with each coordinate halved by an arithmetic shift: floor, also for negatives.
// The sum is taken in 64 bits, so the result is exact and always fits.
PathPoint Mid(PathPoint a, PathPoint b) {
  return {static_cast<std::int32_t>((std::int64_t{a.x} + b.x) >> 1),
          static_cast<std::int32_t>((std::int64_t{a.y} + b.y) >> 1)};
}

void AppendPoint(PathPoint p, ByteBuffer& out) {
  out.AppendI32(p.x);
  out.AppendI32(p.y);
}

}  // namespace

void AppendCurvePoints(PathPoint p0, PathPoint p1, PathPoint p2, int depth, ByteBuffer& out) {
  while (depth > 0) {
    const std::int64_t width =
        std::int64_t{std::max({p0.x, p1.x, p2.x})} - std::min({p0.x, p1.x, p2.x});
    const std::int64_t height =
        std::int64_t{std::max({p0.y, p1.y, p2.y})} - std::min({p0.y, p1.y, p2.y});
    if (width + height < kFlatEnough) break;
    const PathPoint m1 = Mid(p0, p1);
    const PathPoint m2 = Mid(p1, p2);
    const PathPoint m = Mid(m1, m2);
    --depth;
    AppendCurvePoints(p0, m1, m, depth, out);
    // The second half carries on here with the same reduced budget.
    p0 = m;
    p1 = m2;
  }
  AppendPoint(p2, out);
}

void AppendPathPoints(std::span<const std::int32_t> commands, PathPoint centre, ByteBuffer& out) {
  PathPoint current = centre;
  std::size_t i = 0;
  while (i < commands.size()) {
    const std::int32_t kind = commands[i];
    const std::size_t left = commands.size() - i - 1;
    if (kind == 0) {
      if (left < 2) {
        ++i;  // too short: the next integer is read as a kind
        continue;
      }
      current = {WrapAdd(centre.x, commands[i + 1]), WrapAdd(centre.y, commands[i + 2])};
      AppendPoint(current, out);
      i += 3;
    } else if (kind == 1) {
      if (left < 4) {
        ++i;
        continue;
      }
      const PathPoint control{WrapAdd(centre.x, commands[i + 1]),
                              WrapAdd(centre.y, commands[i + 2])};
      const PathPoint end{WrapAdd(centre.x, commands[i + 3]), WrapAdd(centre.y, commands[i + 4])};
      AppendCurvePoints(current, control, end, kCurveDepthBudget, out);
      current = end;
      i += 5;
    } else {
      return;  // an unknown kind ends the path; the points so far stay
    }
  }
}

std::size_t PathPointCount(const ByteBuffer& points) { return points.size() / kPointBytes; }

PathPoint PathPointAt(const ByteBuffer& points, std::size_t index) {
  return {points.I32At(index * kPointBytes), points.I32At(index * kPointBytes + 4)};
}

}  // namespace animbox
