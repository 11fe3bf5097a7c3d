// Advance paths: reading the commands and subdividing the quadratic curves into points.
#include "animbox/path_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace animbox {
namespace {

std::vector<PathPoint> PointsOf(const ByteBuffer& buffer) {
  std::vector<PathPoint> out;
  for (std::size_t i = 0; i < PathPointCount(buffer); ++i) out.push_back(PathPointAt(buffer, i));
  return out;
}

std::string Describe(const std::vector<PathPoint>& points) {
  std::string out;
  for (const PathPoint& p : points)
    out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return out.empty() ? "none" : out;
}

TEST(PathPoints, CommandTables) {
  constexpr PathPoint kCentre{100, 50};
  struct Case {
    std::string what;
    std::vector<std::int32_t> commands;
    std::vector<PathPoint> expected;
  };
  const std::vector<Case> cases = {
      {"two points", {0, 10, 0, 0, 20, 0}, {{110, 50}, {120, 50}}},
      {"no commands", {}, {}},
      {"a point short of its y", {0, 10}, {}},
      {"an unknown kind first", {5, 1, 2}, {}},
      {"an unknown kind ends the reading", {0, 1, 2, 9, 0, 3, 4}, {{101, 52}}},
      // The short point's 3 is then read as a kind, which ends the reading.
      {"a short point at the end", {0, 1, 2, 0, 3}, {{101, 52}}},
      // The short curve contributes nothing; its 0 opens a point command.
      {"a short curve's next integer is a kind", {1, 0, 5, 5}, {{105, 55}}},
      {"negative offsets", {0, -110, -60}, {{-10, -10}}},
      // Under 32 (10 wide, 5 high): the curve is its end point only.
      {"a small curve", {1, 5, 5, 10, 0}, {{110, 50}}},
      // Offsets count from the start centre, not from the point before; the second curve
      // runs from the current point (120, 50) and is too small to split.
      {"offsets from the centre", {0, 20, 0, 1, 20, 10, 20, 20}, {{120, 50}, {120, 70}}},
  };
  for (const Case& c : cases) {
    ByteBuffer out;
    AppendPathPoints(c.commands, kCentre, out);
    EXPECT_EQ(Describe(PointsOf(out)), Describe(c.expected)) << c.what;
    EXPECT_EQ(out.size(), PathPointCount(out) * 8) << c.what;
  }
}

TEST(PathPoints, AppendsAfterWhatTheBufferHolds) {
  ByteBuffer out;
  out.AppendI32(7);
  out.AppendI32(8);
  AppendPathPoints(std::vector<std::int32_t>{0, 1, 1}, {0, 0}, out);
  EXPECT_EQ(Describe(PointsOf(out)), "(7,8)(1,1)");
}

// The split written the other way round: two recursive halves, midpoints floored in real numbers.
void ReferenceCurve(PathPoint p0, PathPoint p1, PathPoint p2, int budget,
                    std::vector<PathPoint>& out) {
  const auto span = [](std::int64_t a, std::int64_t b, std::int64_t c) {
    return std::max({a, b, c}) - std::min({a, b, c});
  };
  if (budget == 0 || span(p0.x, p1.x, p2.x) + span(p0.y, p1.y, p2.y) < 32) {
    out.push_back(p2);
    return;
  }
  const auto mid = [](PathPoint a, PathPoint b) {
    return PathPoint{static_cast<std::int32_t>(std::floor((double{1} * a.x + b.x) / 2)),
                     static_cast<std::int32_t>(std::floor((double{1} * a.y + b.y) / 2))};
  };
  const PathPoint m1 = mid(p0, p1);
  const PathPoint m2 = mid(p1, p2);
  const PathPoint m = mid(m1, m2);
  ReferenceCurve(p0, m1, m, budget - 1, out);
  ReferenceCurve(m, m2, p2, budget - 1, out);
}

std::vector<PathPoint> Curve(PathPoint p0, PathPoint p1, PathPoint p2) {
  ByteBuffer out;
  AppendCurvePoints(p0, p1, p2, kCurveDepthBudget, out);
  return PointsOf(out);
}

TEST(PathPoints, CurvesSplitAsWorkedOutByHand) {
  struct Case {
    std::string what;
    PathPoint p0, p1, p2;
    std::vector<PathPoint> expected;
  };
  const std::vector<Case> cases = {
      // Every piece large enough: the full budget gives the curve at t = 1/8, 2/8, ... 1.
      {"full depth",
       {0, 0},
       {128, 0},
       {128, 128},
       {{30, 2}, {56, 8}, {78, 18}, {96, 32}, {110, 50}, {120, 72}, {126, 98}, {128, 128}}},
      // 40 wide and 20 high: one split; both halves measure 30.
      {"one split", {0, 0}, {20, 20}, {40, 0}, {{20, 10}, {40, 0}}},
      // Halving -33 and -1 must floor (-17, -1), where truncation would give (-16, 0).
      {"negatives floor", {0, 0}, {-33, 0}, {-1, -1}, {{-17, -1}, {-1, -1}}},
      {"exactly 32 splits", {0, 0}, {16, 0}, {32, 0}, {{16, 0}, {32, 0}}},
      {"31 does not", {0, 0}, {16, 0}, {31, 0}, {{31, 0}}},
      {"a single point", {5, 5}, {5, 5}, {5, 5}, {{5, 5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(Curve(c.p0, c.p1, c.p2)), Describe(c.expected)) << c.what;
}

TEST(PathPoints, CurvesMatchTheRecursiveReference) {
  std::uint32_t state = 12345;
  const auto next = [&state](std::int32_t range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(2 * range + 1)) -
           range;
  };
  for (int round = 0; round < 2000; ++round) {
    // Ranges from tiny to wide, so that every stop (budget, size) happens at every depth.
    const std::int32_t range = round % 4 == 0   ? 20
                               : round % 4 == 1 ? 100
                               : round % 4 == 2 ? 1000
                                                : 1 << 20;
    const PathPoint p0{next(range), next(range)}, p1{next(range), next(range)},
        p2{next(range), next(range)};
    std::vector<PathPoint> expected;
    ReferenceCurve(p0, p1, p2, kCurveDepthBudget, expected);
    const std::vector<PathPoint> got = Curve(p0, p1, p2);
    ASSERT_EQ(Describe(got), Describe(expected)) << "round " << round;
    ASSERT_EQ(got.back(), p2);
    ASSERT_LE(got.size(), 8u);
  }
}

TEST(PathPoints, ExtremeCoordinatesStayDefined) {
  // Sums beyond the i32 range must neither overflow (UBSan) nor give a wrong midpoint.
  const PathPoint lo{INT32_MIN, INT32_MIN}, hi{INT32_MAX, INT32_MAX};
  std::vector<PathPoint> expected;
  ReferenceCurve(lo, hi, lo, kCurveDepthBudget, expected);
  EXPECT_EQ(Describe(Curve(lo, hi, lo)), Describe(expected));
  EXPECT_EQ(Curve(lo, hi, lo).size(), 8u);

  // Offsets from the centre wrap as 32-bit sums.
  ByteBuffer out;
  AppendPathPoints(std::vector<std::int32_t>{0, INT32_MAX, INT32_MIN}, {1, -1}, out);
  EXPECT_EQ(Describe(PointsOf(out)), Describe({{INT32_MIN, INT32_MAX}}));
}

}  // namespace
}  // namespace animbox
