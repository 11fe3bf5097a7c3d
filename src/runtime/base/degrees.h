// Degrees and radians: the one conversion that turning pictures and steering objects share.
//
// pi is taken as 3.1415926535, so 90 degrees is a hair short of a right angle (cos 90 is a
// tiny positive number) and a turned picture or a heading computed from it comes out exactly
// as it always has.
#pragma once

namespace rt {

inline constexpr double kRadiansPerDegree = 0.017453292519444445;  // 3.1415926535 / 180
inline constexpr double kDegreesPerRadian = 57.29577951471995;     // 180 / 3.1415926535

}  // namespace rt
