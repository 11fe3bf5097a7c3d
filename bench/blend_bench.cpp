// Composing one repaint of the play field: the 952 x 600 background copied whole, then 50
// bird-sized sprites (192 x 157, about two thirds fully transparent, anti-aliased rims, opaque
// bodies, some partly off the buffer) blended over it.
//   Blend/ours/<alpha>       CopyPixels + BlendPixels
//   Blend/reference/<alpha>  the same scene through pixman: SRC of the background, then OVER of
//                            premultiplied a8r8g8b8 sprites (with a solid mask for alpha > 0)
//                            onto x8r8g8b8
//   Blend/naive/<alpha>      memcpy + the literal per-pixel MulDiv rule
//   Blend/memcpy             one plain copy of the 952 x 600 buffer, the floor
// Before timing, ours is checked bit for bit against the literal rule on the scene.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "sprite/blend.h"
#include "sprite/mul_div.h"
#include "sprite/pixel.h"
#include "support/blend_reference.h"

namespace {

constexpr int kFieldW = 952;
constexpr int kFieldH = 600;
constexpr int kSpriteW = 192;
constexpr int kSpriteH = 157;
constexpr int kFrames = 8;
constexpr int kSprites = 50;

using Pixels = std::vector<std::uint32_t>;

struct Placement {
  int x, y, frame;
};

struct Scene {
  Pixels background;
  std::vector<Pixels> frames;
  std::vector<Placement> sprites;
  double transparentShare = 0;  // of all sprite pixels
};

// An opaque photo-like background.
Pixels MakeBackground() {
  Pixels bg(static_cast<std::size_t>(kFieldW) * kFieldH);
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) {
      const auto r = static_cast<std::uint32_t>(60 + 40 * std::sin(x * 0.013 + y * 0.004)) & 0xFF;
      const auto g = static_cast<std::uint32_t>(120 + 60 * std::cos(y * 0.009)) & 0xFF;
      const auto b = static_cast<std::uint32_t>(180 + (x * 3 + y * 5) % 60) & 0xFF;
      bg[static_cast<std::size_t>(y) * kFieldW + x] = (r << 16) | (g << 8) | b;
    }
  }
  return bg;
}

// One bird-sized frame: a wobbling blob with shaded colours, an alpha ramp about 6 pixels wide
// at the rim and fully transparent pixels (T 255) around it; the phase varies the wobble.
Pixels MakeFrame(int phase) {
  Pixels px(static_cast<std::size_t>(kSpriteW) * kSpriteH);
  for (int y = 0; y < kSpriteH; ++y) {
    for (int x = 0; x < kSpriteW; ++x) {
      const double dx = (x - kSpriteW / 2.0) / (kSpriteW * 0.37);
      const double dy = (y - kSpriteH / 2.0) / (kSpriteH * 0.30);
      const double wobble = 0.08 * std::sin(x * 0.11 + phase) * std::cos(y * 0.07 - phase);
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy) + wobble) * kSpriteW * 0.37 / 6.0;
      const double alpha = std::fmin(1.0, std::fmax(0.0, edge));
      const auto t = 255u - static_cast<std::uint32_t>(std::lround(alpha * 255));
      const auto r = static_cast<std::uint32_t>(120 + 100 * std::sin(x * 0.05 + phase)) & 0xFF;
      const auto g = static_cast<std::uint32_t>(90 + 60 * std::cos(y * 0.06 + x * 0.02)) & 0xFF;
      const auto b = static_cast<std::uint32_t>(40 + (x * y) % 23) & 0xFF;
      px[static_cast<std::size_t>(y) * kSpriteW + x] =
          t == 255 ? 0xFF000000u : (t << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return px;
}

const Scene& TheScene() {
  static const Scene scene = [] {
    Scene s;
    s.background = MakeBackground();
    std::size_t transparent = 0;
    for (int f = 0; f < kFrames; ++f) {
      s.frames.push_back(MakeFrame(f));
      for (std::uint32_t p : s.frames.back()) transparent += (p >> 24) == 255;
    }
    s.transparentShare = static_cast<double>(transparent) / (kFrames * kSpriteW * kSpriteH);
    std::mt19937 rng(1952600u);  // fixed: the same scene on every run
    for (int i = 0; i < kSprites; ++i) {
      const int x = -kSpriteW / 2 + static_cast<int>(rng() % (kFieldW));
      const int y = -kSpriteH / 2 + static_cast<int>(rng() % (kFieldH));
      s.sprites.push_back({x, y, i % kFrames});
    }
    return s;
  }();
  return scene;
}

void ComposeOurs(const Scene& s, Pixels& field, int alpha) {
  const sprite::SpriteView to(field, kFieldW, kFieldH);
  const sprite::ConstSpriteView background(s.background, kFieldW, kFieldH);
  sprite::CopyPixels(to, {0, 0}, background, background.bounds());
  for (const Placement& p : s.sprites) {
    const sprite::ConstSpriteView frame(s.frames[p.frame], kSpriteW, kSpriteH);
    sprite::BlendPixels(to, {p.x, p.y}, frame, frame.bounds(), {.alpha = alpha});
  }
}

void ComposeNaive(const Scene& s, Pixels& field, int alpha) {
  std::memcpy(field.data(), s.background.data(), field.size() * sizeof(std::uint32_t));
  for (const Placement& p : s.sprites) {
    const sprite::ConstSpriteView frame(s.frames[p.frame], kSpriteW, kSpriteH);
    reference::BlendPixels({field, kFieldW, kFieldH}, {p.x, p.y}, frame, frame.bounds(), alpha,
                           sprite::kNoColorKey);
  }
}

// Ours must equal the literal rule on this very scene, or its timing means nothing.
void RequireBitExact(int alpha) {
  const Scene& s = TheScene();
  Pixels ours(s.background.size()), naive(s.background.size());
  ComposeOurs(s, ours, alpha);
  ComposeNaive(s, naive, alpha);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i] != naive[i]) {
      std::fprintf(
          stderr, "Blend: NOT BIT-EXACT at alpha %d, pixel (%zu, %zu): 0x%08X, rule gives 0x%08X\n",
          alpha, i % kFieldW, i / kFieldW, ours[i], naive[i]);
      std::exit(EXIT_FAILURE);
    }
  }
}

void SetCounters(benchmark::State& state) {
  state.counters["transparent"] = TheScene().transparentShare;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSprites);
}

void BM_BlendOurs(benchmark::State& state) {
  const int alpha = static_cast<int>(state.range(0));
  RequireBitExact(alpha);
  const Scene& s = TheScene();
  Pixels field(s.background.size());
  for (auto _ : state) {
    ComposeOurs(s, field, alpha);
    benchmark::DoNotOptimize(field.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

void BM_BlendNaive(benchmark::State& state) {
  const int alpha = static_cast<int>(state.range(0));
  const Scene& s = TheScene();
  Pixels field(s.background.size());
  for (auto _ : state) {
    ComposeNaive(s, field, alpha);
    benchmark::DoNotOptimize(field.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

struct PixmanImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// A sprite frame as premultiplied a8r8g8b8 (alpha = 255 - T).
Pixels Premultiplied(const Pixels& frame) {
  Pixels out(frame.size());
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::uint32_t a = 255u - (frame[i] >> 24);
    std::uint32_t v = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      v |= (((frame[i] >> shift) & 0xFFu) * a + 127u) / 255u << shift;
    }
    out[i] = v;
  }
  return out;
}

PixmanImage Wrap(pixman_format_code_t format, int w, int h, Pixels& px) {
  return PixmanImage(pixman_image_create_bits(format, w, h, px.data(), w * 4));
}

void BM_BlendPixman(benchmark::State& state) {
  const int alpha = static_cast<int>(state.range(0));
  const Scene& s = TheScene();
  Pixels background = s.background;
  Pixels field(s.background.size());
  std::vector<Pixels> premultiplied;
  for (const Pixels& f : s.frames) premultiplied.push_back(Premultiplied(f));
  const PixmanImage bgImage = Wrap(PIXMAN_x8r8g8b8, kFieldW, kFieldH, background);
  const PixmanImage fieldImage = Wrap(PIXMAN_x8r8g8b8, kFieldW, kFieldH, field);
  std::vector<PixmanImage> frameImages;
  for (Pixels& f : premultiplied)
    frameImages.push_back(Wrap(PIXMAN_a8r8g8b8, kSpriteW, kSpriteH, f));
  // The object's alpha as a constant mask: opacity 255 - MulDiv(alpha, 255, 100).
  const auto opacity = static_cast<std::uint16_t>((255 - sprite::MulDiv(alpha, 255, 100)) * 257);
  const pixman_color_t maskColour{0, 0, 0, opacity};
  const PixmanImage mask(alpha > 0 ? pixman_image_create_solid_fill(&maskColour) : nullptr);
  if (!bgImage || !fieldImage || (alpha > 0 && !mask)) {
    state.SkipWithError("pixman image creation failed");
    return;
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, bgImage.get(), nullptr, fieldImage.get(), 0, 0, 0, 0, 0,
                             0, kFieldW, kFieldH);
    for (const Placement& p : s.sprites) {
      pixman_image_composite32(PIXMAN_OP_OVER, frameImages[p.frame].get(), mask.get(),
                               fieldImage.get(), 0, 0, 0, 0, p.x, p.y, kSpriteW, kSpriteH);
    }
    benchmark::DoNotOptimize(field.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

void BM_BlendMemcpy(benchmark::State& state) {
  const Scene& s = TheScene();
  Pixels field(s.background.size());
  for (auto _ : state) {
    std::memcpy(field.data(), s.background.data(), field.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(field.data());
    benchmark::ClobberMemory();
  }
}

// Ours and pixman side by side for each alpha, so that a busy machine skews both alike.
BENCHMARK(BM_BlendOurs)->Name("Blend/ours")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendPixman)->Name("Blend/reference")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendOurs)->Name("Blend/ours")->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendPixman)->Name("Blend/reference")->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendNaive)->Name("Blend/naive")->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendMemcpy)->Name("Blend/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace
