// The 64 Hz beat of an idle window: what one beat of the loop and its timer dispatch costs on
// the virtual clock, and how much CPU an idle window takes on the real clock.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "runtime/core/control.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"

namespace {

// A control with the animation box's 5 ms timer that neither paints nor invalidates.
class IdleTicker final : public rt::Control {
 public:
  explicit IdleTicker(const rt::ControlInit& init) : Control(init) { SetTimer(1, 5); }
  void OnTimer(int) override { ++ticks; }
  std::uint64_t ticks = 0;
};

rt::WindowDescription IdleWindow() {
  rt::WindowDescription d;
  d.windowId = 0x52010001;
  d.title = "idle";
  d.controls = {{"IdleTicker", 0x16010002, rt::Rect::FromSize(0, 0, 952, 600)}};
  return d;
}

void RegisterTicker(rt::Runtime& runtime) {
  runtime.controlTypes().Register({"IdleTicker", [](const rt::ControlInit& init) {
                                     return std::make_unique<IdleTicker>(init);
                                   }});
}

// Virtual clock: a second of idle window (64 beats) per iteration, after the first paint.
void BM_IdleBeatVirtualClock(benchmark::State& state) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  RegisterTicker(runtime);
  rt::Window* w = runtime.LoadWindow(IdleWindow());
  if (w == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  runtime.Delay(100);  // the first paint is not part of an idle beat
  auto* ticker = static_cast<IdleTicker*>(w->FindControl(0x16010002));
  std::uint64_t before = ticker->ticks;
  for (auto _ : state) runtime.Delay(1000);
  std::uint64_t beats = ticker->ticks - before;
  state.counters["beats"] = static_cast<double>(beats);
  state.counters["per_beat"] =
      benchmark::Counter(static_cast<double>(beats), benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleBeatVirtualClock);

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Real clock: 2 s of an idle window sleeping between beats; CPU milliseconds per second.
void BM_IdleWindowRealClock(benchmark::State& state) {
  rt::HeadlessBackend::Options options;
  options.realTime = true;
  rt::HeadlessBackend backend(options);
  rt::Runtime runtime(backend);
  RegisterTicker(runtime);
  rt::Window* w = runtime.LoadWindow(IdleWindow());
  if (w == nullptr) {
    state.SkipWithError("no window");
    return;
  }
  runtime.Delay(50);
  auto* ticker = static_cast<IdleTicker*>(w->FindControl(0x16010002));
  double cpu = 0, wall = 0;
  std::uint64_t beats = 0;
  for (auto _ : state) {
    std::uint64_t t0 = ticker->ticks;
    double c0 = CpuSeconds();
    auto w0 = std::chrono::steady_clock::now();
    runtime.Delay(2000);
    cpu += CpuSeconds() - c0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    beats += ticker->ticks - t0;
  }
  state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
  state.counters["beats_per_s"] = static_cast<double>(beats) / wall;
}
BENCHMARK(BM_IdleWindowRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
