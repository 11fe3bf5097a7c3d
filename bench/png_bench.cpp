// PNG decoding: SpritePicture::LoadFromBytes against libpng's simplified reader on the same
// bytes, for a sprite-sized RGBA picture.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sprite/sprite_picture.h"
#include "support/png_fixtures.h"

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 157;

// A bird-sized soft-edged blob: shaded colours inside, an alpha ramp about 6 pixels wide at
// the rim, fully transparent around it; default compression, not interlaced.
const std::vector<std::uint8_t>& SpritePng() {
  static const std::vector<std::uint8_t> png = [] {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kWidth / 2.0) / (kWidth * 0.42);
        const double dy = (y - kHeight / 2.0) / (kHeight * 0.36);
        const double wobble = 0.08 * std::sin(x * 0.11) * std::cos(y * 0.07);
        const double edge = (1.0 - std::sqrt(dx * dx + dy * dy) + wobble) * kWidth * 0.42 / 6.0;
        const double alpha = std::fmin(1.0, std::fmax(0.0, edge));
        const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255));
        const auto r = static_cast<std::uint32_t>(120 + 100 * std::sin(x * 0.05)) & 0xFF;
        const auto g = static_cast<std::uint32_t>(90 + 60 * std::cos(y * 0.06 + x * 0.02)) & 0xFF;
        const auto b = static_cast<std::uint32_t>(40 + (x * y) % 23) & 0xFF;
        argb[static_cast<std::size_t>(y) * kWidth + x] =
            a == 0 ? 0 : (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    return fixtures::EncodePngRgba(kWidth, kHeight, argb);
  }();
  return png;
}

void BM_PngOurs(benchmark::State& state) {
  const std::vector<std::uint8_t>& png = SpritePng();
  for (auto _ : state) {
    sprite::SpritePicture picture;
    const bool ok = picture.LoadFromBytes(png, sprite::kNoColorKey, false);
    if (!ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(picture);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

void BM_PngReference(benchmark::State& state) {
  const std::vector<std::uint8_t>& png = SpritePng();
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
      state.SkipWithError("begin_read failed");
      break;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
      state.SkipWithError("finish_read failed");
    }
    png_image_free(&image);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}

BENCHMARK(BM_PngOurs)->Name("Png/ours");
BENCHMARK(BM_PngReference)->Name("Png/reference");

}  // namespace
