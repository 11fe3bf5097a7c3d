// The message loop on the virtual clock: timer beats, nested Delay loops that keep dispatching,
// posted tasks, and worker delays that hold the clock in step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/core/runtime.h"
#include "runtime/core/timers.h"
#include "runtime_probe.h"

namespace {

using probe::kWindowId;

TEST(Timers, FireOnTheFirstBeatAtOrAfterTheirDueTime) {
  // The runtime is made at tick 1000: beats lie at 1000 + floor(k * 15.625).
  rt::HeadlessBackend backend(rt::HeadlessBackend::Options{{1024, 768}, 1000});
  rt::Runtime runtime(backend);
  auto fast = std::make_shared<probe::Log>();
  auto slow = std::make_shared<probe::Log>();
  runtime.controlTypes().Register({"Fast", [fast](const rt::ControlInit& i) {
                                     return std::make_unique<probe::Probe>(
                                         i, fast, probe::Options{0, 5});
                                   }});
  runtime.controlTypes().Register({"Slow", [slow](const rt::ControlInit& i) {
                                     return std::make_unique<probe::Probe>(
                                         i, slow, probe::Options{0, 100});
                                   }});
  rt::WindowDescription d = probe::SmallWindow();
  d.controls = {{"Fast", 2, {0, 0, 5, 5}}, {"Slow", 3, {5, 0, 10, 5}}};
  ASSERT_NE(runtime.LoadWindow(d), nullptr);
  runtime.Delay(1000);

  // 5 ms: due at 1005, first beat 1015, then every beat: 15 or 16 ms apart.
  ASSERT_GE(fast->timerTicks.size(), 60u);
  EXPECT_EQ(fast->timerTicks[0], 1015u);
  for (std::size_t i = 1; i < fast->timerTicks.size(); ++i) {
    std::uint32_t gap = fast->timerTicks[i] - fast->timerTicks[i - 1];
    EXPECT_TRUE(gap == 15 || gap == 16) << "gap " << gap << " at " << i;
    EXPECT_EQ(rt::BeatAtOrAfter(1000, fast->timerTicks[i]), fast->timerTicks[i]);
  }
  // 100 ms: due 1100 -> beat 7 at 1109; due 1209 -> beat 14 at 1218; due 1318 -> beat 21 at 1328.
  ASSERT_GE(slow->timerTicks.size(), 3u);
  EXPECT_EQ(std::vector<std::uint32_t>(slow->timerTicks.begin(), slow->timerTicks.begin() + 3),
            (std::vector<std::uint32_t>{1109, 1218, 1328}));
}

TEST(Timers, DestroyingTheControlStopsItsTimer) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log, [](std::uint32_t) { return probe::Options{0, 5}; });
  ASSERT_NE(runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 5, 5})})), nullptr);
  // The handler destroys its own control on the third beat.
  log->onTimer = [&](rt::Control& c) {
    if (log->timerTicks.size() == 3) runtime.DestroyControl(c.unit());
  };
  runtime.Delay(500);
  EXPECT_EQ(log->timerTicks.size(), 3u);
}

TEST(NestedLoops, DelayKeepsDispatchingTimersInputAndNestedDelays) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log, [](std::uint32_t) { return probe::Options{0, 5}; });
  rt::WindowDescription d = probe::SmallWindow({probe::ProbeAt(2, {0, 0, 64, 48})});
  std::uint32_t delayEnded = 0, clickAt = 0, innerEnded = 0;
  d.bindings.push_back({0, rt::kWindowCreatedEvent, [&](rt::EventRecord&) {
                          runtime.Delay(5000);
                          delayEnded = runtime.Now();
                        }});
  log->onMouse = [&](rt::Control&, const rt::MouseEvent& e) {
    if (e.kind != rt::MouseKind::ButtonDown) return;
    clickAt = runtime.Now();
    runtime.Delay(100);  // a Delay inside a handler inside a Delay
    innerEnded = runtime.Now();
  };
  backend.ScheduleClick(1000, {10, 10});
  backend.ScheduleClose(6000);
  ASSERT_NE(runtime.LoadWindow(d), nullptr);  // Created runs the 5 s pause before returning
  EXPECT_EQ(delayEnded, 5000u);
  EXPECT_EQ(clickAt, 1000u);
  EXPECT_EQ(innerEnded, 1100u);
  auto during = [&](std::uint32_t from, std::uint32_t to) {
    return std::count_if(log->timerTicks.begin(), log->timerTicks.end(),
                         [&](std::uint32_t t) { return t >= from && t < to; });
  };
  // Beats 1000, 1015, 1031, 1046, 1062, 1078 and 1093 all fire, six of them in the inner Delay.
  EXPECT_EQ(during(1000, 1100), 7);
  EXPECT_EQ(during(0, 5000), 319);  // every beat k = 1 .. 319 of the 5 s pause
  runtime.Run();
  EXPECT_EQ(runtime.Now(), 6000u);
}

TEST(NestedLoops, DelayEndsOnceTheLastWindowIsGone) {
  // A pause in a handler must not keep a closed program alive for the rest of its length.
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log);
  ASSERT_NE(runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 5, 5})})), nullptr);
  backend.ScheduleClose(100);
  const std::uint32_t start = runtime.Now();
  runtime.Delay(5000);
  EXPECT_TRUE(runtime.windows().empty());
  EXPECT_LT(runtime.Now() - start, 200u);
}

TEST(PostedTasks, RunOnTheMainThreadInOrder) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  std::vector<int> order;
  std::atomic<int> offMain{0};
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) {
      runtime.PostTask([&, i] {
        if (!runtime.IsMainThread()) ++offMain;
        order.push_back(i);
      });
    }
  });
  poster.join();
  runtime.PostTask([&] { order.push_back(100); });
  runtime.Delay(0);
  ASSERT_EQ(order.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(offMain.load(), 0);
}

TEST(VirtualClock, WorkerDelaysHoldTheClockInStep) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log);
  ASSERT_NE(runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 5, 5})})), nullptr);
  std::vector<std::uint32_t> writeTicks;
  log->onTimer = nullptr;
  runtime.StartThread([&](std::int32_t step) {
    for (int i = 0; i < 5; ++i) {
      // Busy work first: the clock must not move while it runs.
      volatile std::uint64_t sink = 0;
      for (int k = 0; k < 200000; ++k) sink = sink + static_cast<std::uint64_t>(k);
      runtime.RunOnMainThread([&] { writeTicks.push_back(runtime.Now()); });
      runtime.Delay(step);
    }
  }, 300);
  runtime.Delay(2000);
  EXPECT_EQ(writeTicks, (std::vector<std::uint32_t>{0, 300, 600, 900, 1200}));
}

}  // namespace

namespace {

TEST(RunLoop, EndsWhenATimerHandlerClosesTheLastWindowOnTheRealClock) {
  // Nothing is left to wake the loop after the last window goes: it must not wait at all.
  rt::HeadlessBackend::Options options;
  options.realTime = true;
  rt::HeadlessBackend backend(options);
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log, [](std::uint32_t) { return probe::Options{0, 5}; });
  ASSERT_NE(runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 5, 5})})), nullptr);
  log->onTimer = [](rt::Control& c) { c.window().Close(); };
  std::atomic<bool> finished{false};
  std::atomic<bool> rescued{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 200 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished) {
      rescued = true;
      backend.Wake();
    }
  });
  runtime.Run();
  finished = true;
  watchdog.join();
  EXPECT_FALSE(rescued) << "the loop waited after its last window was gone";
  EXPECT_EQ(log->timerTicks.size(), 1u);
}

}  // namespace
