// PNG decoding: SpritePicture::LoadFromBytes against libpng's simplified reader on the same
// bytes, for a sprite-sized RGBA picture (Png) and a 640 x 480 RGB picture without alpha
// (PngRgb640x480).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sprite/sprite_picture.h"
#include "support/png_fixtures.h"

namespace {

// The encoder, the pixel loop and the throughput figure share these, so a new size needs changing
// only here. One decoded sprite is 192 * 157 = 30144 pixels, 120576 bytes at four bytes each.
constexpr int kWidth = 192;
constexpr int kHeight = 157;

// A bird-sized soft-edged blob: shaded colours inside, an alpha ramp about 6 pixels wide at
// the rim, fully transparent around it; default compression, not interlaced.
const std::vector<std::uint8_t>& SpritePng() {
  // Encoded on the first call and kept until exit, so the returned reference stays valid and both
  // decoders get identical bytes.
  static const std::vector<std::uint8_t> png = [] {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double dx = (x - kWidth / 2.0) / (kWidth * 0.42);
        const double dy = (y - kHeight / 2.0) / (kHeight * 0.36);
        const double wobble = 0.08 * std::sin(x * 0.11) * std::cos(y * 0.07);
        // Distance inside the rim in units of 6 horizontal pixels: the half-width is 192 * 0.42 =
        // 80.64, so without the wobble a pixel 6 columns inside gives 1 and is opaque. Vertically
        // the same ramp takes about 4 rows, as the half-height is 56.52.
        const double edge = (1.0 - std::sqrt(dx * dx + dy * dy) + wobble) * kWidth * 0.42 / 6.0;
        const double alpha = std::fmin(1.0, std::fmax(0.0, edge));
        const auto a = static_cast<std::uint32_t>(std::lround(alpha * 255));
        // The offsets keep red within 20..220 and green within 30..150; a negative double
        // converted to an unsigned type would be undefined.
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

// A 640 x 480 RGB picture of gradients and a little noise; default compression.
const std::vector<std::uint8_t>& RgbPng() {
  static const std::vector<std::uint8_t> png = [] {
    fixtures::PngImage image;
    image.width = 640;
    image.height = 480;
    image.colorType = 2;
    image.rows.resize(static_cast<std::size_t>(640) * 480 * 3);
    // Fixed, so every run encodes the same picture, and nonzero, because the xorshift steps below
    // would keep zero at zero.
    std::uint32_t noise = 2463534242u;
    std::size_t at = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        image.rows[at++] = static_cast<std::uint8_t>(x * 255 / 639);
        image.rows[at++] = static_cast<std::uint8_t>(y * 255 / 479);
        // At most 128 + 60 + 3 = 191 and at least 68, so the sum fits a byte.
        image.rows[at++] = static_cast<std::uint8_t>(128 + 60 * std::sin(x * 0.03) + noise % 4);
      }
    }
    return fixtures::EncodePng(image);
  }();
  return png;
}

void Ours(benchmark::State& state, const std::vector<std::uint8_t>& png, int pixels) {
  for (auto _ : state) {
    sprite::SpritePicture picture;
    const bool ok = picture.LoadFromBytes(png, sprite::kNoColorKey, false);
    if (!ok) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(picture);
  }
  // Counts decoded output at four bytes a pixel, not PNG input, so both decoders' rates compare
  // directly, even for the RGB picture.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels * 4);
}

void Reference(benchmark::State& state, const std::vector<std::uint8_t>& png, int pixels) {
  for (auto _ : state) {
    png_image image;
    // libpng requires the opaque pointer to be null and the version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
      state.SkipWithError("begin_read failed");
      break;
    }
    // Must follow begin_read, which fills in the file's own format, and precede PNG_IMAGE_SIZE,
    // which depends on it.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixelBytes(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows; no background is needed because the output keeps alpha.
    if (png_image_finish_read(&image, nullptr, pixelBytes.data(), 0, nullptr) == 0) {
      state.SkipWithError("finish_read failed");
    }
    png_image_free(&image);
    benchmark::DoNotOptimize(pixelBytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * pixels * 4);
}

// The arguments are evaluated when the benchmark is called, so encoding stays outside the timed
// loop.
BENCHMARK_CAPTURE(Ours, sprite, SpritePng(), kWidth * kHeight)->Name("Png/ours");
BENCHMARK_CAPTURE(Reference, sprite, SpritePng(), kWidth * kHeight)->Name("Png/reference");
BENCHMARK_CAPTURE(Ours, rgb, RgbPng(), 640 * 480)
    ->Name("PngRgb640x480/ours")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Reference, rgb, RgbPng(), 640 * 480)
    ->Name("PngRgb640x480/reference")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
