// game_figures: the game's own figures, measured from outside on a private Xvfb.
//
// The real birdshoot runs as a child under the server, with SDL's dummy audio driver (the
// sounds really play, into a null device). Printed, one line each with its goal:
//   start-up   from just before exec to the first moment the window's client area shows the
//              field (a few of its pixels, polled every millisecond, match the background)
//   CPU share  the game's user + system CPU seconds per wall second while a release flies,
//              after the greeting was dismissed, as a percentage of one core
//   memory     VmHWM (the peak resident set) just before Esc
//   exit       the program's exit status after Esc and how long it took
// and before them, with --breakdown N, where the start-up goes: startup_breakdown (the game's own
// start in a program that times each step up to the first present) run N times under the same
// server, the median of each step.
//
//   game_figures [--starts N] [--cpu-seconds S] [--scale F] [--frames DIR] [--memory-goal-mb M]
//                [--breakdown N]
//     defaults: 5 starts, 20 s, scale 1, the build's own frames, 100 MB, no breakdown.
// --scale F runs the game as on a desktop scaled by F (BIRDSHOOT_SCALE=F) on a screen F times
// 1024 x 768, so the window and every present are F times as large each way.
// --frames DIR runs a copy of the game from a folder of its own with DIR's n1.png .. n8.png
// beside it (any files whatsoever: the game must stay playable with them).
// Exit status 0 when every figure was measured and met its goal, 2 when one missed its goal,
// 1 when a figure could not be measured.
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/box_properties.h"
#include "support/child_process.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"
#include "ui/embedded_media.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::ChildProcess;
using testing_support::PixelRect;
using testing_support::X11Driver;
using testing_support::XWindowId;

constexpr const char* kGameTitle = "打鸟";
constexpr const char* kGreetingTitle = "信息：";
constexpr int kFieldWidth = 952, kFieldHeight = 600;
constexpr double kStartGoalMs = 300;
constexpr double kCpuGoalPercent = 10;
constexpr long kDefaultMemoryGoalMb = 100;
constexpr double kExitGoalMs = 100;
// A screen pixel counts as the field's when each channel is this close to the background.
constexpr int kTolerance = 8;

struct SamplePoint {
  int x, y;
  std::uint32_t expected;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        kTolerance)
      return false;
  }
  return true;
}

int Brightness(std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); }

// Field pixels to watch: clearly not black in the background, and away from the greeting (in
// the middle of the screen), the score label and the restart button.
std::vector<SamplePoint> SamplePoints() {
  const animbox::BackgroundLayer layer =
      animbox::BuildBackground(kFieldWidth, kFieldHeight, animbox::kDefaultColorValue,
                               ui::media::FieldBackground(), animbox::kPicStretched);
  std::vector<SamplePoint> points;
  if (layer.empty()) return points;
  for (const int y : {110, 160, 220, 420}) {
    for (const int x : {30, 120, 200, 760, 860, 920}) {
      const std::uint32_t p = layer.pixels()[static_cast<std::size_t>(y) * layer.width() + x];
      if (Brightness(p) >= 3 * 40) points.push_back({x, y, p});
    }
  }
  return points;
}

// A folder with a copy of the game and the frame files of `frames` (those that exist), so that
// the game reads them as its own; removed with everything in it.
struct GameCopy {
  std::filesystem::path dir;
  std::string exe;
  ~GameCopy() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

std::unique_ptr<GameCopy> CopyGameWithFrames(const std::filesystem::path& frames) {
  namespace fs = std::filesystem;
  auto copy = std::make_unique<GameCopy>();
  copy->dir = fs::temp_directory_path() / ("birdshoot_figures_" + std::to_string(::getpid()));
  std::error_code error;
  fs::create_directories(copy->dir, error);
  const fs::path exe = copy->dir / "birdshoot";
  fs::copy_file(BIRDSHOOT_GAME_EXE, exe, fs::copy_options::overwrite_existing, error);
  if (error) return nullptr;
  for (int k = 1; k <= 8; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "n%d.png", k);
    if (fs::exists(frames / name))
      fs::copy_file(frames / name, copy->dir / name, fs::copy_options::overwrite_existing, error);
    if (error) return nullptr;
  }
  copy->exe = exe.string();
  return copy;
}

std::unique_ptr<ChildProcess> StartGame(const std::string& exe, const std::string& display,
                                        int scale) {
  return ChildProcess::Start(exe, {{"DISPLAY", display},
                                                  {"SDL_VIDEODRIVER", "x11"},
                                                  {"SDL_AUDIODRIVER", "dummy"},
                                                  {"WAYLAND_DISPLAY", std::nullopt},
                                                  {"GDK_SCALE", std::nullopt},
                                                  {"BIRDSHOOT_SCALE", std::to_string(scale)}});
}

struct StartTimes {
  double mappedMs = 0;  // the window became viewable
  double frameMs = 0;   // the field showed
  XWindowId window = 0;
};

// Polls until the game's window shows the field; nothing after ten seconds.
std::optional<StartTimes> WatchStart(const X11Driver& x, const ChildProcess& game,
                                     const std::vector<SamplePoint>& points, int scale) {
  const auto until = Clock::now() + 10s;
  StartTimes times;
  std::optional<PixelRect> client;
  while (Clock::now() < until) {
    if (!client) {
      if (const auto w = x.FindWindow(kGameTitle, game.pid()); w && x.Viewable(*w)) {
        times.window = *w;
        times.mappedMs = Ms(Clock::now() - game.started());
        client = x.ClientRect(*w);
      }
    }
    if (client) {
      bool shown = true;
      for (const SamplePoint& p : points) {
        const auto pixel = x.Grab({client->left + scale * p.x, client->top + scale * p.y, 1, 1});
        shown = shown && !pixel.empty() && Near(pixel.pixels[0], p.expected);
        if (!shown) break;
      }
      if (shown) {
        times.frameMs = Ms(Clock::now() - game.started());
        return times;
      }
    }
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Ends a run that is only timed: a termination signal closes the window like its close
// button; a game that ignores it while its greeting is up is killed.
void EndQuietly(ChildProcess& game) {
  ::kill(game.pid(), SIGTERM);
  if (!game.WaitExit(5s)) game.Kill();
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs startup_breakdown `runs` times and prints the median of each of its steps; false when a
// run failed.
bool PrintBreakdown(const std::string& display, int scale, int runs) {
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("birdshoot_breakdown_" + std::to_string(::getpid()) + ".txt"))
                              .string();
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> steps;
  for (int run = 0; run < runs; ++run) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        Clock::now().time_since_epoch())
                        .count();
    auto child = ChildProcess::Start(BIRDSHOOT_BREAKDOWN_EXE,
                                     {{"DISPLAY", display},
                                      {"SDL_VIDEODRIVER", "x11"},
                                      {"SDL_AUDIODRIVER", "dummy"},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"GDK_SCALE", std::nullopt},
                                      {"BIRDSHOOT_SCALE", std::to_string(scale)},
                                      {"BIRDSHOOT_EXEC_NS", std::to_string(ns)}},
                                     log);
    if (!child) return false;
    const auto status = child->WaitExit(10s);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
      if (!status) child->Kill();
      std::fprintf(stderr, "startup_breakdown run %d failed\n", run + 1);
      return false;
    }
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      const std::string name = line.substr(0, tab);
      if (!steps.contains(name)) order.push_back(name);
      steps[name].push_back(std::atof(line.c_str() + tab + 1));
    }
  }
  std::filesystem::remove(log);
  std::printf("where start-up goes (startup_breakdown, median of %d runs):\n", runs);
  double total = 0;
  for (const std::string& name : order) {
    const double ms = Median(steps[name]);
    total += ms;
    std::printf("  %-14s %8.2f ms   (total %8.2f ms)\n", name.c_str(), ms, total);
  }
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int starts = 5;
  double cpuSeconds = 20;
  int scale = 1;
  int breakdownRuns = 0;
  long memoryGoalMb = kDefaultMemoryGoalMb;
  std::string frames;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value != nullptr && option == "--starts") starts = std::max(1, std::atoi(value));
    else if (value != nullptr && option == "--cpu-seconds") cpuSeconds = std::max(1.0, std::atof(value));
    else if (value != nullptr && option == "--scale") scale = std::clamp(std::atoi(value), 1, 4);
    else if (value != nullptr && option == "--frames") frames = value;
    else if (value != nullptr && option == "--memory-goal-mb") memoryGoalMb = std::max(1, std::atoi(value));
    else if (value != nullptr && option == "--breakdown") breakdownRuns = std::max(0, std::atoi(value));
    else {
      std::fprintf(stderr,
                   "usage: %s [--starts N] [--cpu-seconds S] [--scale F] [--frames DIR]"
                   " [--memory-goal-mb M] [--breakdown N]\n",
                   argv[0]);
      return 1;
    }
  }
  std::unique_ptr<GameCopy> copy;
  std::string exe = BIRDSHOOT_GAME_EXE;
  if (!frames.empty()) {
    copy = CopyGameWithFrames(frames);
    if (!copy) {
      std::fprintf(stderr, "cannot copy the game and the frames of %s\n", frames.c_str());
      return 1;
    }
    exe = copy->exe;
  }

  auto server = testing_support::XvfbServer::Start(1024 * scale, 768 * scale, 24);
  if (!server) {
    std::fprintf(stderr, "Xvfb is not installed or did not start\n");
    return 1;
  }
  auto x = X11Driver::Open(server->display());
  const std::vector<SamplePoint> points = SamplePoints();
  if (!x || points.empty()) {
    std::fprintf(stderr, "cannot watch the screen of %s\n", server->display().c_str());
    return 1;
  }
  std::printf("game: %s%s%s\nscreen: Xvfb %s, %d x %d x 24, game at scale %d; %zu field pixels"
              " watched\n",
              exe.c_str(), frames.empty() ? "" : ", frames from ", frames.c_str(),
              server->display().c_str(), 1024 * scale, 768 * scale, scale, points.size());

  if (breakdownRuns > 0 && !PrintBreakdown(server->display(), scale, breakdownRuns)) return 1;

  // Start-up: every run but the last is ended as soon as it has been timed.
  std::vector<double> frameMs;
  std::unique_ptr<ChildProcess> game;
  StartTimes last;
  for (int run = 1; run <= starts; ++run) {
    game = StartGame(exe, server->display(), scale);
    if (!game) {
      std::fprintf(stderr, "cannot start %s\n", exe.c_str());
      return 1;
    }
    const auto times = WatchStart(*x, *game, points, scale);
    if (!times) {
      std::fprintf(stderr, "run %d: the field did not show within 10 s\n", run);
      return 1;
    }
    std::printf("  start %d: window mapped after %.1f ms, field shown after %.1f ms\n", run,
                times->mappedMs, times->frameMs);
    frameMs.push_back(times->frameMs);
    last = *times;
    if (run < starts) EndQuietly(*game);
  }
  std::vector<double> sorted = frameMs;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const double worst = sorted.back();
  const bool startMet = worst <= kStartGoalMs;

  // CPU share: from the greeting's dismissal, while the release flies.
  const auto greeting = x->WaitForWindow(kGreetingTitle, game->pid(), 10s);
  const auto client = x->ClientRect(last.window);
  if (!greeting || !client) {
    std::fprintf(stderr, "the greeting did not appear\n");
    return 1;
  }
  x->MovePointer(client->left + scale * kFieldWidth / 2, client->top + scale * kFieldHeight / 2);
  if (!x->TapKey(*greeting, "Return") || !x->WaitUntilGone(kGreetingTitle, game->pid(), 5s)) {
    std::fprintf(stderr, "Enter did not dismiss the greeting\n");
    return 1;
  }
  // The pointer rests on the field, as a player's would, away from the button.
  x->MovePointer(client->left + scale * 200, client->top + scale * 300);
  const auto cpuBefore = testing_support::ProcessCpuSeconds(game->pid());
  const auto wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(cpuSeconds));
  const auto cpuAfter = testing_support::ProcessCpuSeconds(game->pid());
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  if (!cpuBefore || !cpuAfter) {
    std::fprintf(stderr, "cannot read the game's CPU time\n");
    return 1;
  }
  const double cpuPercent = 100.0 * (*cpuAfter - *cpuBefore) / wall;
  const bool cpuMet = cpuPercent < kCpuGoalPercent;

  // Peak memory, then Esc.
  const auto hwm = testing_support::ProcessStatusKb(game->pid(), "VmHWM");
  if (!hwm) {
    std::fprintf(stderr, "cannot read the game's VmHWM\n");
    return 1;
  }
  const bool memoryMet = *hwm < memoryGoalMb * 1000;
  x->TapKey(last.window, "Escape");
  const auto escPressed = Clock::now();
  const auto status = game->WaitExit(15s);
  const double exitMs = Ms(Clock::now() - escPressed);
  if (!status) game->Kill();
  const bool exitMet =
      status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 && exitMs <= kExitGoalMs;

  std::printf("\n");
  std::printf("start-up to the first presented frame: median %.1f ms, worst %.1f ms of %d starts"
              " (goal: within %.0f ms) -- %s\n",
              median, worst, starts, kStartGoalMs, Verdict(startMet));
  std::printf("CPU share while a release flies: %.2f %% of one core (%.2f CPU s in %.1f s)"
              " (goal: under %.0f %%) -- %s\n",
              cpuPercent, *cpuAfter - *cpuBefore, wall, kCpuGoalPercent, Verdict(cpuMet));
  std::printf("peak memory (VmHWM) before Esc: %ld kB = %.1f MB (goal: under %ld MB) -- %s\n",
              *hwm, *hwm / 1000.0, memoryGoalMb, Verdict(memoryMet));
  if (status) {
    std::printf("Esc: the game %s after %.0f ms (goal: status 0 within %.0f ms) -- %s\n",
                testing_support::DescribeWaitStatus(*status).c_str(), exitMs, kExitGoalMs,
                Verdict(exitMet));
  } else {
    std::printf("Esc: the game did not end within 15 s and was killed (goal: status 0) -- %s\n",
                Verdict(false));
  }
  return startMet && cpuMet && memoryMet && exitMet ? 0 : 2;
}
