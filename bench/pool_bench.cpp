// The animation box's picture pool in the game's real case: 50 birds on one box, each given the
// same eight 110 x 90 flight frames one file at a time, so that every bird's display picture
// resolves to one pooled picture while each source picture stays its own.
//
//   AddObjectPicture  the whole command: PNG decoding, growing the source, interning the display
//   AddDecodedPicture the same with the frames decoded beforehand: the pool's and the box's part
//   DecodeFlightFrame LoadFromBytes of one frame file alone: the rest of AddObjectPicture's time
//
// Counters: the time per call, and the pool after 50 birds (entries, held MiB, distinct display
// pictures). The program stops with an error when the 50 birds show more than one display picture.
//
//   BirdsOfTheSameFrames/N  N birds on one box, each given the same eight decoded frames one at
//                           a time (the game's growth of a source): the memory their pictures
//                           hold, counted twice over (the pool's entries; and every distinct
//                           picture the birds reference, by the capacity of its pixel blocks),
//                           and the peak resident memory of a child process that makes the N
//                           birds and nothing else (pool_bench run again with this benchmark
//                           alone). Goal: 5000 birds under 100 MB of pictures.
// The frames are the game's own n1.png .. n8.png from the build folder when the media build wrote
// them, else eight similar generated PNGs (the run says which).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "animbox/box_commands.h"
#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "flight_frames.h"
#include "sprite/sprite_picture.h"
#include "support/child_process.h"


namespace {

constexpr int kBirds = 50;
constexpr int kFrames = 8;
constexpr int kCallsPerGame = kBirds * kFrames;
constexpr std::uint32_t kWindowId = 0x52010001;
constexpr std::uint32_t kBoxId = 0x16010002;

// A headless runtime with one box the size of the game's field.
struct Field {
  Field() {
    animbox::RegisterCartoonBoxType(runtime.controlTypes());
    rt::WindowDescription d;
    d.windowId = kWindowId;
    d.title = "pool bench";
    d.clientSize = {952, 600};
    d.outerSize = {955, 626};
    d.musicPlayCount = 2;  // no music
    rt::ControlDescription field;
    field.typeName = animbox::kCartoonBoxTypeName;
    field.controlId = kBoxId;
    field.bounds = {0, 0, 952, 600};
    d.controls.push_back(field);
    if (runtime.LoadWindow(d) != nullptr)
      box = animbox::FindCartoonBox(runtime, {kWindowId, kBoxId});
  }
  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  animbox::CartoonBox* box = nullptr;
};

struct PoolFigures {
  std::size_t entries = 0;
  std::size_t heldBytes = 0;
  std::size_t displays = 0;
};

// Reads the pool after a game's 50 birds and stops the program if they do not share one display.
PoolFigures CheckBirds(const animbox::CartoonBox& box) {
  PoolFigures f;
  f.entries = box.store().pool().entryCount();
  f.heldBytes = box.store().pool().heldBytes();
  std::set<const sprite::SpritePicture*> displays;
  for (const auto& o : box.store().objects()) {
    displays.insert(o->look.display.get());
    if (o->look.display == nullptr || o->look.display->frameCount() != kFrames) {
      std::fprintf(stderr, "error: bird %d has no display picture of %d frames\n", o->id, kFrames);
      std::exit(EXIT_FAILURE);
    }
  }
  f.displays = displays.size();
  if (box.store().objects().size() != static_cast<std::size_t>(kBirds) || f.displays != 1) {
    std::fprintf(stderr,
                 "error: %zu birds show %zu distinct display pictures; the pool must hold one\n",
                 box.store().objects().size(), f.displays);
    std::exit(EXIT_FAILURE);
  }
  return f;
}

void Report(benchmark::State& state, const PoolFigures& f, const char* what) {
  state.counters["per_call"] = benchmark::Counter(
      kCallsPerGame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["pool_entries"] = static_cast<double>(f.entries);
  state.counters["pool_MiB"] = static_cast<double>(f.heldBytes) / (1024.0 * 1024.0);
  state.counters["displays"] = static_cast<double>(f.displays);
  static std::set<std::string> printed;
  if (printed.insert(what).second) {
    std::printf(
        "%s: after %d birds the pool holds %zu entries, %zu bytes; %zu display picture(s)\n", what,
        kBirds, f.entries, f.heldBytes, f.displays);
  }
}

// The eight flight frames decoded; false when one does not decode.
bool DecodeFlightFrames(std::vector<sprite::SpritePicture>& decoded) {
  const benchframes::FlightFrameFiles& frames = benchframes::FlightFrames();
  decoded.assign(kFrames, {});
  for (int n = 0; n < kFrames; ++n) {
    if (!decoded[n].LoadFromBytes(frames.files[n], sprite::kNoColorKey, false)) return false;
  }
  return true;
}

void BM_AddObjectPicture(benchmark::State& state) {
  const benchframes::FlightFrameFiles& frames = benchframes::FlightFrames();
  Field field;
  if (field.box == nullptr) {
    state.SkipWithError("the box could not be created");
    return;
  }
  PoolFigures figures;
  for (auto _ : state) {
    for (int b = 0; b < kBirds; ++b) {
      const animbox::ObjectId id = field.box->CreateObject(nullptr, -110, 100 + b, true, "");
      for (const auto& file : frames.files) field.box->store().AddObjectPicture(id, file, -1, 10);
    }
    state.PauseTiming();
    figures = CheckBirds(*field.box);
    field.box->store().DestroyAllObjects();
    state.ResumeTiming();
  }
  Report(state, figures, "AddObjectPicture");
}
BENCHMARK(BM_AddObjectPicture)->Unit(benchmark::kMillisecond);

void BM_AddDecodedPicture(benchmark::State& state) {
  std::vector<sprite::SpritePicture> decoded;
  if (!DecodeFlightFrames(decoded)) {
    state.SkipWithError("a flight frame did not decode");
    return;
  }
  Field field;
  if (field.box == nullptr) {
    state.SkipWithError("the box could not be created");
    return;
  }
  PoolFigures figures;
  std::vector<std::unique_ptr<sprite::SpritePicture>> copies;
  for (auto _ : state) {
    state.PauseTiming();
    copies.clear();
    for (int i = 0; i < kCallsPerGame; ++i)
      copies.push_back(std::make_unique<sprite::SpritePicture>(decoded[i % kFrames]));
    state.ResumeTiming();
    for (int b = 0; b < kBirds; ++b) {
      const animbox::ObjectId id = field.box->CreateObject(nullptr, -110, 100 + b, true, "");
      for (int n = 0; n < kFrames; ++n)
        field.box->store().AddDecodedPicture(id, std::move(copies[b * kFrames + n]), 10);
    }
    state.PauseTiming();
    figures = CheckBirds(*field.box);
    field.box->store().DestroyAllObjects();
    state.ResumeTiming();
  }
  Report(state, figures, "AddDecodedPicture");
}
BENCHMARK(BM_AddDecodedPicture)->Unit(benchmark::kMillisecond);

void BM_DecodeFlightFrame(benchmark::State& state) {
  const benchframes::FlightFrameFiles& frames = benchframes::FlightFrames();
  std::size_t n = 0;
  for (auto _ : state) {
    sprite::SpritePicture picture;
    benchmark::DoNotOptimize(picture.LoadFromBytes(frames.files[n], sprite::kNoColorKey, false));
    n = (n + 1) % frames.files.size();
  }
  state.counters["per_call"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeFlightFrame)->Unit(benchmark::kMicrosecond);

// Set in the child that BirdsOfTheSameFrames starts: make the birds, then end at once.
constexpr const char* kChildVariable = "POOL_BENCH_BIRDS_CHILD";

struct HeldPictures {
  std::size_t poolBytes = 0;    // what the pool's entries hold
  std::size_t objectBytes = 0;  // every distinct picture the objects reference, by capacity
  std::size_t pictures = 0;     // distinct pictures referenced
};

HeldPictures CountHeld(const animbox::CartoonBox& box) {
  HeldPictures h;
  h.poolBytes = box.store().pool().heldBytes();
  std::set<const sprite::SpritePicture*> seen;
  for (const auto& o : box.store().objects()) {
    for (const sprite::SpritePicture* p : {o->look.source.get(), o->look.display.get()}) {
      if (p == nullptr || !seen.insert(p).second) continue;
      for (const sprite::SpriteFrame& f : p->frames())
        h.objectBytes += f.pixels.capacity() * sizeof(std::uint32_t);
    }
  }
  h.pictures = seen.size();
  return h;
}

// The child's own peak resident memory (VmHWM) in kB, written on its standard error.
void WriteOwnPeak() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) std::fprintf(stderr, "peak_kb %ld\n", std::atol(line + 6));
  }
  std::fclose(status);
  std::fflush(stderr);
}

// The peak resident memory of pool_bench run again with only BirdsOfTheSameFrames/birds, in
// kB, as the child reads it itself: the wait's ru_maxrss would count this process too, whose
// pages the child had before its exec.
std::optional<long> ChildPeakKb(int birds) {
  const std::string report = (std::filesystem::temp_directory_path() /
                              ("pool_bench_peak_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
  auto child = testing_support::ChildProcess::Start(
      "/proc/self/exe",
      {{kChildVariable, "1"},
       {"BENCHMARK_FILTER", "BirdsOfTheSameFrames/" + std::to_string(birds) + "/"}},
      report);
  if (!child) return std::nullopt;
  const std::optional<int> status = child->WaitExit(std::chrono::minutes(5));
  if (!status) child->Kill();
  std::optional<long> peak;
  if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) {
    if (std::FILE* in = std::fopen(report.c_str(), "r")) {
      char line[256];
      long kb = 0;
      while (std::fgets(line, sizeof line, in) != nullptr) {
        if (std::sscanf(line, "peak_kb %ld", &kb) == 1 && kb > 0) peak = kb;
      }
      std::fclose(in);
    }
  }
  std::remove(report.c_str());
  return peak;
}

void BM_BirdsOfTheSameFrames(benchmark::State& state) {
  const int birds = static_cast<int>(state.range(0));
  std::vector<sprite::SpritePicture> decoded;
  if (!DecodeFlightFrames(decoded)) {
    state.SkipWithError("a flight frame did not decode");
    return;
  }
  const bool child = std::getenv(kChildVariable) != nullptr;
  HeldPictures held;
  for (auto _ : state) {
    Field field;
    if (field.box == nullptr) {
      state.SkipWithError("the box could not be created");
      return;
    }
    for (int b = 0; b < birds; ++b) {
      const animbox::ObjectId id = field.box->CreateObject(nullptr, -110, 100 + b % 400, true, "");
      for (const sprite::SpritePicture& frame : decoded)
        field.box->store().AddDecodedPicture(id, std::make_unique<sprite::SpritePicture>(frame), 10);
    }
    state.PauseTiming();
    held = CountHeld(*field.box);
    if (field.box->store().objects().size() != static_cast<std::size_t>(birds) || held.pictures != 1) {
      std::fprintf(stderr, "error: %zu birds reference %zu distinct pictures; they must share one\n",
                   field.box->store().objects().size(), held.pictures);
      std::exit(EXIT_FAILURE);
    }
    if (child) {
      WriteOwnPeak();  // what the parent reads
      std::_Exit(EXIT_SUCCESS);
    }
    state.ResumeTiming();
  }
  const std::optional<long> peakKb = ChildPeakKb(birds);
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["pool_MiB"] = static_cast<double>(held.poolBytes) / kMiB;
  state.counters["objects_MiB"] = static_cast<double>(held.objectBytes) / kMiB;
  state.counters["child_peak_MB"] = peakKb ? static_cast<double>(*peakKb) / 1000.0 : -1.0;
  std::printf("%d birds of the same frames: the pool holds %zu bytes, the birds reference %zu"
              " distinct picture(s) of %zu bytes; a child making them peaks at %s kB\n",
              birds, held.poolBytes, held.pictures, held.objectBytes,
              peakKb ? std::to_string(*peakKb).c_str() : "(not measured)");
}
BENCHMARK(BM_BirdsOfTheSameFrames)->Arg(50)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
