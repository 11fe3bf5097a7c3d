// Presenting through the SDL2 backend on a private Xvfb: a whole 952 x 600 frame against one
// 200 x 160 dirty rectangle, the size of a bird's move, each sent to the X server (shared
// memory when it offers it). Present952x600 presents a frame of its own, copied into the
// window surface first (what a scaled desktop or a foreign surface format costs);
// PresentLent952x600 presents the surface's own pixels, lent by PresentBuffer, as the game
// composes at scale 1, so only the sending is left. Paired for the ratio lines: ours = the
// dirty rectangle, reference = the whole frame. Needs Xvfb on PATH (or a DISPLAY to use
// instead).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/sdl/sdl_backend.h"
#include "support/xvfb_server.h"

namespace {

struct PresentTarget {
  std::unique_ptr<testing_support::XvfbServer> server;
  std::unique_ptr<rt::SdlBackend> backend;
  rt::WindowHandle window = 0;
  std::vector<std::uint32_t> frame;
  static constexpr rt::Size kSize{952, 600};
  rt::ConstXrgbView View() const { return {frame, kSize.width, kSize.height}; }
};

// Made once, on first use, and kept for the whole run; at exit the backend goes before the
// server it draws on (members are destroyed in reverse order).
PresentTarget* Target() {
  static PresentTarget target = [] {
    PresentTarget t;
    t.server = testing_support::XvfbServer::Start(1024, 768, 24);
    if (!t.server && !std::getenv("DISPLAY")) return t;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    t.backend = rt::SdlBackend::Create();
    if (!t.backend) return t;
    rt::WindowSpec ask;
    ask.title = "present bench";
    ask.clientSize = PresentTarget::kSize;
    t.window = t.backend->CreateWindow(ask);
    t.backend->ShowWindow(t.window);
    const std::uint32_t until = t.backend->clock().Now() + 300;
    while (!rt::TickReached(t.backend->clock().Now(), until)) t.backend->WaitEvent(until);
    t.frame.resize(static_cast<std::size_t>(PresentTarget::kSize.width) * PresentTarget::kSize.height);
    for (std::size_t i = 0; i < t.frame.size(); ++i) t.frame[i] = static_cast<std::uint32_t>(i * 2654435761u);
    const rt::Rect all{0, 0, PresentTarget::kSize.width, PresentTarget::kSize.height};
    t.backend->Present(t.window, t.View(), {&all, 1});  // the first present is always whole
    return t;
  }();
  return &target;
}

void RunPresent(benchmark::State& state, rt::Rect rect, bool lent) {
  PresentTarget* t = Target();
  if (!t->backend || t->window == 0) {
    state.SkipWithError("no X display: Xvfb is not installed and DISPLAY is not set");
    return;
  }
  rt::ConstXrgbView frame = t->View();
  if (lent) {
    const rt::XrgbView pixels = t->backend->PresentBuffer(t->window).pixels;
    if (pixels.size() != PresentTarget::kSize) {
      state.SkipWithError("the window surface is not lent (not a 32-bit surface)");
      return;
    }
    for (int y = 0; y < pixels.height(); ++y) std::ranges::copy(frame.Row(y), pixels.Row(y).begin());
    frame = pixels;
  }
  for (auto _ : state) {
    t->backend->Present(t->window, frame, {&rect, 1});
  }
  const double pixels = static_cast<double>(rect.width()) * rect.height();
  state.counters["Mpixel/s"] =
      benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

constexpr rt::Rect kWhole{0, 0, 952, 600};
constexpr rt::Rect kBirdMove = rt::Rect::FromSize(376, 220, 200, 160);

void BM_PresentWholeFrame(benchmark::State& state) { RunPresent(state, kWhole, false); }
void BM_PresentDirtyRect(benchmark::State& state) { RunPresent(state, kBirdMove, false); }
void BM_PresentLentWholeFrame(benchmark::State& state) { RunPresent(state, kWhole, true); }
void BM_PresentLentDirtyRect(benchmark::State& state) { RunPresent(state, kBirdMove, true); }

// An idle window waiting 200 ms for input that never comes: the CPU column is what idling costs.
void BM_IdleWait200ms(benchmark::State& state) {
  PresentTarget* t = Target();
  if (!t->backend || t->window == 0) {
    state.SkipWithError("no X display: Xvfb is not installed and DISPLAY is not set");
    return;
  }
  for (auto _ : state) {
    const std::uint32_t until = t->backend->clock().Now() + 200;
    while (!rt::TickReached(t->backend->clock().Now(), until)) t->backend->WaitEvent(until);
  }
}

}  // namespace

BENCHMARK(BM_PresentDirtyRect)->Name("Present952x600/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentWholeFrame)->Name("Present952x600/reference")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentLentDirtyRect)->Name("PresentLent952x600/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PresentLentWholeFrame)->Name("PresentLent952x600/reference")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdleWait200ms)->Unit(benchmark::kMillisecond)->Iterations(5);
