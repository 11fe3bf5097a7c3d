// Transforms and edge tests on a bird-sized picture: the work of rebuilding one object's
// display picture, and of one object's per-tick edge test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "sprite/pixel_tests.h"
#include "sprite/sprite_picture.h"
#include "sprite/transforms.h"

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 157;

// An opaque ellipse on a fully transparent ground, like a flying bird's frame.
const sprite::SpritePicture& Bird() {
  static const sprite::SpritePicture picture = [] {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kWidth / 2.0) / (kWidth * 0.42);
        const double dy = (y - kHeight / 2.0) / (kHeight * 0.36);
        const bool inside = dx * dx + dy * dy <= 1.0;
        pixels[static_cast<std::size_t>(y) * kWidth + x] =
            inside ? static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFFFFFF)
                   : sprite::kEmptyPixel;
      }
    }
    std::vector<sprite::SpriteFrame> frames;
    frames.push_back(sprite::SpriteFrame{sprite::kNoColorKey, 0, std::move(pixels)});
    return sprite::SpritePicture(kWidth, kHeight, std::move(frames));
  }();
  return picture;
}

void BM_Rotate45(benchmark::State& state) {
  const sprite::SpritePicture& bird = Bird();
  for (auto _ : state) {
    std::optional<sprite::SpritePicture> turned = sprite::Rotated(bird, 45);
    if (!turned) state.SkipWithError("rotation gave none");
    benchmark::DoNotOptimize(turned);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

void BM_Zoom1500(benchmark::State& state) {
  const sprite::SpritePicture& bird = Bird();
  for (auto _ : state) {
    sprite::SpritePicture copy = bird;  // Zoom works in place, on a fresh copy as callers do
    sprite::Zoom(copy, 1500, 1500);
    if (copy.empty()) state.SkipWithError("zoom gave an empty picture");
    benchmark::DoNotOptimize(copy);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

// The picture crosses the box's left edge by -left columns; only that strip is scanned.
void BM_EdgeBits(benchmark::State& state) {
  const sprite::SpritePicture& bird = Bird();
  const int left = state.range(0);
  for (auto _ : state) {
    int bits = sprite::EdgeBits({&bird, {left, 100}, 0}, {0, 0, 952, 600});
    benchmark::DoNotOptimize(bits);
  }
}

BENCHMARK(BM_Rotate45)->Name("Transform/Rotate45");
BENCHMARK(BM_Zoom1500)->Name("Transform/Zoom1500");
// -15: only transparent pixels beyond the edge, so the whole strip is scanned;
// -96: half the bird beyond it, so the scan stops at the first solid pixel.
BENCHMARK(BM_EdgeBits)->Name("Transform/EdgeBits")->Arg(-15)->Arg(-96);

}  // namespace
