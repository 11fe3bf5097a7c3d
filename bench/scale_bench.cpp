// Presenting at factor 2, as on a desktop whose scale is 2. The copy alone, into a surface in
// memory: each frame pixel as a 2 x 2 block (ours) against a plain memcpy of the enlarged
// frame's bytes (reference), the least any enlargement must write. Then the real present
// through the SDL2 backend on a private 2048 x 1536 Xvfb (BIRDSHOOT_SCALE=2): a whole
// 952 x 600 frame (1904 x 1200 on the screen) and one 200 x 160 dirty rectangle.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/sdl/sdl_backend.h"
#include "runtime/sdl/sdl_present.h"
#include "support/xvfb_server.h"

namespace {

constexpr rt::Size kFrame{952, 600};
constexpr int kFactor = 2;
constexpr rt::Rect kWhole{0, 0, kFrame.width, kFrame.height};
constexpr rt::Rect kDirty = rt::Rect::FromSize(376, 220, 200, 160);

std::vector<std::uint32_t> Frame() {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrame.width) * kFrame.height);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  return frame;
}

void SetPixelsCounter(benchmark::State& state, const rt::Rect& r) {
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(r.width()) * r.height() / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CopyScaled(benchmark::State& state) {
  const auto frame = Frame();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kFrame.width * kFactor, kFrame.height * kFactor,
                                                        32, SDL_PIXELFORMAT_RGB888);
  for (auto _ : state) {
    auto copied = rt::sdl::CopyRectsScaled(*surface, {frame, kFrame.width, kFrame.height},
                                           {&kWhole, 1}, kFactor);
    benchmark::DoNotOptimize(copied.data());
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(surface);
  SetPixelsCounter(state, kWhole);
}

void BM_MemcpyOfTheEnlargedFrame(benchmark::State& state) {
  const std::vector<std::uint32_t> from(static_cast<std::size_t>(kFrame.width) * kFrame.height * kFactor * kFactor, 1);
  std::vector<std::uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  SetPixelsCounter(state, kWhole);
}

struct ScaledTarget {
  std::unique_ptr<testing_support::XvfbServer> server;
  std::unique_ptr<rt::SdlBackend> backend;
  rt::WindowHandle window = 0;
  std::vector<std::uint32_t> frame = Frame();
};

// Made once and kept for the run; the backend goes before the server it draws on.
ScaledTarget* Target() {
  static ScaledTarget target = [] {
    ScaledTarget t;
    t.server = testing_support::XvfbServer::Start(2048, 1536, 24);
    if (!t.server) return t;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BIRDSHOOT_SCALE", "2", 1);
    t.backend = rt::SdlBackend::Create();
    if (!t.backend || t.backend->scale() != kFactor) return t;
    rt::WindowSpec ask;
    ask.title = "scaled present bench";
    ask.clientSize = kFrame;
    t.window = t.backend->CreateWindow(ask);
    t.backend->ShowWindow(t.window);
    const std::uint32_t until = t.backend->clock().Now() + 300;
    while (!rt::TickReached(t.backend->clock().Now(), until)) t.backend->WaitEvent(until);
    t.backend->Present(t.window, {t.frame, kFrame.width, kFrame.height}, {&kWhole, 1});  // the first present is always whole
    return t;
  }();
  return &target;
}

void RunPresent(benchmark::State& state, rt::Rect rect) {
  ScaledTarget* t = Target();
  if (!t->backend || t->window == 0) {
    state.SkipWithError("no scaled window: Xvfb is not installed or the factor is not 2");
    return;
  }
  for (auto _ : state) t->backend->Present(t->window, {t->frame, kFrame.width, kFrame.height}, {&rect, 1});
  SetPixelsCounter(state, rect);
}

void BM_PresentWholeFrame(benchmark::State& state) { RunPresent(state, kWhole); }
void BM_PresentDirtyRect(benchmark::State& state) { RunPresent(state, kDirty); }

}  // namespace

BENCHMARK(BM_CopyScaled)->Name("CopyScaled2x952x600/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheEnlargedFrame)->Name("CopyScaled2x952x600/reference")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWholeFrame)->Name("PresentScaled2x/whole952x600")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentDirtyRect)->Name("PresentScaled2x/dirty200x160")->Unit(benchmark::kMicrosecond)->UseRealTime();
