// GIF decoding to composed frames: sprite::DecodeGif against giflib (DGifSlurp plus the same
// composition onto a canvas, tests/support/giflib_frames.h) on the same bytes, for
//   (a) an animated 320 x 240 GIF of 20 frames with transparency and every disposal,
//   (b) the same kind of animation at 640 x 480 (10 frames, sprites of 320 x 240),
//   (c) an optimised animation: a 320 x 240 background, then 40 small changed rectangles
//       (16 x 12 to 63 x 47), kept on the screen, half of them with transparent pixels, and
//   (d) a 1200 x 700 single-frame GIF.
// Both screens are a multiple of 1024 pixels, where frames copied from one another lie a few
// bytes apart modulo 4 KiB unless the decoder sees to it. Content is dithered gradients and
// shapes in a 256-colour palette, so that the LZW codes have the lengths photographs and
// drawings give, not those of flat fills.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "sprite/gif_decoder.h"
#include "sprite/pixel.h"
#include "support/gif_encoder.h"
#include "support/giflib_frames.h"

namespace {

using testgif::GifImage;
using testgif::GifWriter;
using testgif::GraphicControl;
using testgif::Rgb;
using Bytes = std::vector<std::uint8_t>;

// A smooth 255-colour ramp through warm and cool tones; entry 255 (magenta) is kept for
// transparency and appears nowhere else.
std::vector<Rgb> RampPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 255; ++i) {
    const double t = i / 254.0;
    palette[i] = {static_cast<std::uint8_t>(40 + 200 * t),
                  static_cast<std::uint8_t>(60 + 150 * std::sin(t * 3.14159)),
                  static_cast<std::uint8_t>(230 - 190 * t)};
  }
  palette[255] = {255, 0, 255};
  return palette;
}

// Gradient with a few discs and a little ordered dither, in indices 0..254; `phase` moves the
// discs. With `holes`, pixels outside a centred ellipse get the transparent index 255.
std::vector<std::uint8_t> Picture(int w, int h, int phase, bool holes) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  std::uint32_t noise = 2463534242u + static_cast<std::uint32_t>(phase);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      double v = 90.0 * x / w + 60.0 * y / h + 20.0 * std::sin((x + phase * 7) * 0.05);
      for (int d = 0; d < 3; ++d) {
        const double cx = w * (0.25 + 0.25 * d) + phase * 3, cy = h * (0.3 + 0.2 * d);
        const double r = h * (0.12 + 0.04 * d);
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) v += 80 + 25 * d;
      }
      int index = static_cast<int>(v) + static_cast<int>(noise % 5) - 2;
      index = std::clamp(index, 0, 254);
      if (holes) {
        const double ex = (x - w / 2.0) / (w / 2.0), ey = (y - h / 2.0) / (h / 2.0);
        if (ex * ex + ey * ey > 1.0) index = 255;
      }
      out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(index);
    }
  }
  return out;
}

struct Fixture {
  Bytes bytes;
  std::int64_t indexedPixels = 0;  // pixels the LZW stream holds, all images together
};

// A full background, then `sprites` sprites of half the screen's size with transparent
// corners moving across it, their disposals cycling through 0, 1, 2 and 3.
Fixture MovingSprites(int w, int h, int sprites) {
  Fixture f;
  GifWriter gif(w, h, RampPalette());
  gif.Control({1, false, 0, 8}).Image(testgif::ImageAt(0, 0, w, h, Picture(w, h, 0, false)));
  f.indexedPixels += static_cast<std::int64_t>(w) * h;
  const int sw = w / 2, sh = h / 2;
  for (int i = 1; i <= sprites; ++i) {
    gif.Control({i % 4, true, 255, 6});
    gif.Image(testgif::ImageAt(i * w / 40, (i * h / 48) % (h / 2), sw, sh,
                               Picture(sw, sh, i, true)));
    f.indexedPixels += static_cast<std::int64_t>(sw) * sh;
  }
  f.bytes = gif.Trailer().bytes();
  return f;
}

// (a) and (b).
const Fixture& Animated() {
  static const Fixture fixture = MovingSprites(320, 240, 19);
  return fixture;
}
const Fixture& Animated640() {
  static const Fixture fixture = MovingSprites(640, 480, 9);
  return fixture;
}

// (c): what an optimiser leaves of an animation: only the rectangles that changed, kept on
// the screen (disposal 1); every other one marks its unchanged pixels with index 255.
const Fixture& SubRects() {
  static const Fixture fixture = [] {
    Fixture f;
    GifWriter gif(320, 240, RampPalette());
    gif.Control({1, false, 0, 8})
        .Image(testgif::ImageAt(0, 0, 320, 240, Picture(320, 240, 0, false)));
    f.indexedPixels += 320 * 240;
    std::uint32_t seed = 12345;
    const auto next = [&seed](int below) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
    };
    for (int i = 1; i <= 40; ++i) {
      const int w = 16 + next(48), h = 12 + next(36);
      const bool holes = i % 2 == 0;
      gif.Control({1, holes, 255, 4});
      gif.Image(testgif::ImageAt(next(320 - w), next(240 - h), w, h, Picture(w, h, i, holes)));
      f.indexedPixels += static_cast<std::int64_t>(w) * h;
    }
    f.bytes = gif.Trailer().bytes();
    return f;
  }();
  return fixture;
}

// (d): one 1200 x 700 picture.
const Fixture& Still() {
  static const Fixture fixture = [] {
    Fixture f;
    GifWriter gif(1200, 700, RampPalette());
    gif.Image(testgif::ImageAt(0, 0, 1200, 700, Picture(1200, 700, 3, false)));
    f.indexedPixels = 1200 * 700;
    f.bytes = gif.Trailer().bytes();
    return f;
  }();
  return fixture;
}

void Ours(benchmark::State& state, const Fixture& f, int frames) {
  for (auto _ : state) {
    const rt::Decoded<sprite::SpritePicture> picture =
        sprite::DecodeGif(f.bytes, sprite::kNoColorKey, false);
    if (!picture || picture->frameCount() != frames) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(picture->frame(0).pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * f.indexedPixels);
}

void Reference(benchmark::State& state, const Fixture& f, int frames) {
  for (auto _ : state) {
    giflib_ref::ComposedGif composed =
        giflib_ref::ComposeWithGiflib(f.bytes, sprite::kNoColorKey, false);
    if (!composed.exact || composed.settledFrames != frames) {
      state.SkipWithError("giflib failed");
      break;
    }
    benchmark::DoNotOptimize(composed.picture.frame(0).pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * f.indexedPixels);
}

BENCHMARK_CAPTURE(Ours, animated, Animated(), 20)
    ->Name("GifAnimated320x240x20/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, animated, Animated(), 20)
    ->Name("GifAnimated320x240x20/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, animated640, Animated640(), 10)
    ->Name("GifAnimated640x480x10/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, animated640, Animated640(), 10)
    ->Name("GifAnimated640x480x10/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, subrects, SubRects(), 41)
    ->Name("GifAnimatedSubRects/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, subrects, SubRects(), 41)
    ->Name("GifAnimatedSubRects/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, still, Still(), 1)
    ->Name("GifStill1200x700/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Reference, still, Still(), 1)
    ->Name("GifStill1200x700/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace
