// The window's region of invalid areas in the game's worst beat: 60 objects of 192 x 157 at
// fixed random places on the 952 x 600 field, each marking its old and its new rectangle 10
// pixels to the right (120 additions), as the box's tick does before the repaint. Prints the
// rectangles and the pixels left to paint.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "runtime/core/region.h"

namespace {

void BM_Region60Moves(benchmark::State& state) {
  const rt::Rect field{0, 0, 952, 600};
  std::mt19937 rng(1);
  std::vector<rt::Rect> marks;
  for (int i = 0; i < 60; ++i) {
    const rt::Rect old = rt::Rect::FromSize(std::uniform_int_distribution<int>(-100, 900)(rng),
                                            std::uniform_int_distribution<int>(0, 500)(rng), 192, 157);
    marks.push_back(old.Intersect(field));
    marks.push_back(rt::Rect{old.left + 10, old.top, old.right + 10, old.bottom}.Intersect(field));
  }
  std::size_t rects = 0;
  std::int64_t pixels = 0;
  for (auto _ : state) {
    rt::Region region;
    for (const rt::Rect& r : marks) region.Add(r);
    rects = region.rects().size();
    pixels = region.area();
    benchmark::DoNotOptimize(rects);
  }
  state.counters["rects"] = static_cast<double>(rects);
  state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_Region60Moves)->Name("Region60Moves")->Unit(benchmark::kMicrosecond);

}  // namespace
