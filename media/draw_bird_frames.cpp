// The flying bird's eight frames: one wing-beat. The wing tip runs once round a figure of
// eight behind the shoulder, down with the wing spread and up with it half folded, in steps
// of equal length; the body rises a little on the downstroke and sinks on the upstroke.
#include <array>
#include <cmath>
#include <vector>

#include "media/bird_shape.h"
#include "media/pictures.h"

namespace media {
namespace {

// A point of the wing tip's loop, with the wing's chord and fan there.
struct Key {
  double x, y, chord, fan;
};
Key Lerp(const Key& a, const Key& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.chord + (b.chord - a.chord) * t,
          a.fan + (b.fan - a.fan) * t};
}
// Catmull-Rom through p1 and p2 (p0 and p3 shape the ends).
Key Spline(const Key& p0, const Key& p1, const Key& p2, const Key& p3, double t) {
  auto c = [t](double a, double b, double c0, double d) {
    return 0.5 * (2 * b + (-a + c0) * t + (2 * a - 5 * b + 4 * c0 - d) * t * t + (-a + 3 * b - 3 * c0 + d) * t * t * t);
  };
  return {c(p0.x, p1.x, p2.x, p3.x), c(p0.y, p1.y, p2.y, p3.y), c(p0.chord, p1.chord, p2.chord, p3.chord),
          c(p0.fan, p1.fan, p2.fan, p3.fan)};
}

// The tip's path, from the top of the beat: a figure of eight behind the shoulder, swept back
// below the tail on the way down with the wing spread, and above it half folded on the way up.
constexpr Key kLoop[] = {
    {-7, -31, 1.0, 1.0},     // top: the wing raised high
    {-26, 19, 0.8, 1.8},     // down and back, spread
    {-7, 31, 1.0, 1.0},      // bottom of the stroke
    {-24, -17, 0.6, 0.6},    // up and back, half folded
};
constexpr int kKeys = static_cast<int>(std::size(kLoop));
constexpr int kBottomKey = 2;

// The loop sampled finely; index 0 is the top.
std::vector<Key> Trace() {
  std::vector<Key> out;
  constexpr int kPerSegment = 200;
  for (int i = 0; i < kKeys; ++i) {
    const Key& p0 = kLoop[(i + kKeys - 1) % kKeys];
    const Key& p1 = kLoop[i];
    const Key& p2 = kLoop[(i + 1) % kKeys];
    const Key& p3 = kLoop[(i + 2) % kKeys];
    for (int s = 0; s < kPerSegment; ++s) out.push_back(Spline(p0, p1, p2, p3, s / double(kPerSegment)));
  }
  out.push_back(out.front());
  return out;
}

// n + 1 points from trace[from] to trace[to], equally far apart along the trace.
std::vector<Key> EvenSteps(const std::vector<Key>& trace, std::size_t from, std::size_t to, int n) {
  std::vector<double> along{0};
  for (std::size_t i = from + 1; i <= to; ++i) {
    along.push_back(along.back() + std::hypot(trace[i].x - trace[i - 1].x, trace[i].y - trace[i - 1].y));
  }
  std::vector<Key> out;
  std::size_t j = 0;
  for (int k = 0; k <= n; ++k) {
    const double want = along.back() * k / n;
    while (j + 1 < along.size() - 1 && along[j + 1] < want) ++j;
    const double t = along[j + 1] > along[j] ? (want - along[j]) / (along[j + 1] - along[j]) : 0;
    out.push_back(Lerp(trace[from + j], trace[from + j + 1], std::min(1.0, std::max(0.0, t))));
  }
  return out;
}

}  // namespace

std::array<Image, kFrameCount> DrawBirdFrames() {
  const std::vector<Key> trace = Trace();
  const std::size_t bottom = static_cast<std::size_t>(kBottomKey) * 200;
  const std::vector<Key> down = EvenSteps(trace, 0, bottom, kFrameCount / 2);
  const std::vector<Key> up = EvenSteps(trace, bottom, trace.size() - 1, kFrameCount / 2);
  std::array<Image, kFrameCount> frames;
  for (int i = 0; i < kFrameCount; ++i) {
    const int half = kFrameCount / 2;
    const Key& k = i < half ? down[static_cast<std::size_t>(i)] : up[static_cast<std::size_t>(i - half)];
    BirdPose pose;
    pose.wing = {k.x, k.y, k.chord, k.fan};
    // Lowest with the wings raised, highest once the downstroke has lifted it; whole pixels,
    // so the body's outline is the same in every frame.
    pose.bob = std::round(std::cos(2 * M_PI * i / kFrameCount));
    Canvas canvas(kFrameWidth, kFrameHeight);
    DrawBird(canvas.cr(), pose, BluebirdPalette());
    frames[static_cast<std::size_t>(i)] = canvas.ToImage();
  }
  return frames;
}

}  // namespace media
