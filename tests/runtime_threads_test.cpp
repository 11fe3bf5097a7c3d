// Worker threads: ordered cross-thread property writes and every guarantee of StopThread.
// These tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "runtime/core/runtime.h"
#include "runtime_probe.h"

namespace {

using probe::kWindowId;

TEST(CrossThreadWrites, LandInOrderPerWriterOnTheMainThread) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  auto log = std::make_shared<probe::Log>();
  probe::RegisterProbe(runtime, log);
  ASSERT_NE(runtime.LoadWindow(probe::SmallWindow({probe::ProbeAt(2, {0, 0, 5, 5})})), nullptr);
  constexpr int kWriters = 4, kWrites = 150;
  std::vector<rt::ThreadHandle> handles;
  for (int w = 0; w < kWriters; ++w) {
    handles.push_back(runtime.StartThread([&runtime](std::int32_t writer) {
      for (int i = 0; i < kWrites; ++i) {
        runtime.SetProperty({kWindowId, 2}, 8, rt::PropertyValue::Int(writer * 1000 + i));
      }
    }, w));
    ASSERT_NE(handles.back(), 0u);
  }
  auto allDone = [&] {
    for (rt::ThreadHandle h : handles) {
      if (!runtime.ThreadFinished(h)) return false;
    }
    return true;
  };
  while (!allDone()) runtime.Delay(1);

  ASSERT_EQ(log->ownWrites.size(), static_cast<std::size_t>(kWriters * kWrites));
  EXPECT_EQ(log->writesOffMainThread, 0);
  std::map<int, int> next;  // writer -> the write it must make next
  for (const rt::PropertyValue& v : log->ownWrites) {
    int writer = v.AsInt() / 1000, i = v.AsInt() % 1000;
    ASSERT_EQ(i, next[writer]) << "writer " << writer;
    ++next[writer];
  }
}

TEST(StopThread, UnknownFinishedAndFailedHandles) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  EXPECT_EQ(runtime.StartThread(nullptr), 0u);  // nothing to run: a failed start
  runtime.StopThread(0);
  runtime.StopThread(12345);
  std::atomic<int> ran{0};
  rt::ThreadHandle h = runtime.StartThread([&](std::int32_t p) { ran = p; }, 7);
  ASSERT_NE(h, 0u);
  while (!runtime.ThreadFinished(h)) runtime.Delay(1);
  runtime.StopThread(h);  // finished: nothing
  EXPECT_EQ(ran.load(), 7);
  rt::ThreadHandle h2 = runtime.StartThread([](std::int32_t) {});
  EXPECT_NE(h2, h);
  while (!runtime.ThreadFinished(h2)) runtime.Delay(1);
}

TEST(StopThread, NeverWaitsForTheMainThreadAndDropsTheQueuedCommand) {
  rt::HeadlessBackend backend;
  rt::Runtime runtime(backend);
  std::atomic<bool> asking{false}, ranCommand{false}, commandResult{true}, delayReturned{false};
  rt::ThreadHandle h = runtime.StartThread([&](std::int32_t) {
    asking = true;
    commandResult = runtime.RunOnMainThread([&] { ranCommand = true; });
    runtime.Delay(1'000'000);  // a stopped worker's wait ends at once
    delayReturned = true;
    // Later commands return at once without effect.
    if (runtime.RunOnMainThread([&] { ranCommand = true; })) commandResult = true;
  });
  // The main thread runs no loop meanwhile: the worker's command stays queued.
  while (!asking) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  runtime.StopThread(h);  // would hang here if it waited for the worker's command
  while (!runtime.ThreadFinished(h)) runtime.Delay(1);
  EXPECT_FALSE(ranCommand.load());
  EXPECT_FALSE(commandResult.load());
  EXPECT_TRUE(delayReturned.load());
  EXPECT_LT(runtime.Now(), 1000u);  // the virtual clock never went near the million
}

TEST(VirtualTime, OnlyAVirtualClockTakesTheRuntimesWorkers) {
  rt::HeadlessBackend virtualClock;
  rt::HeadlessBackend::Options options;
  options.realTime = true;
  rt::HeadlessBackend realClock(options);
  EXPECT_NE(virtualClock.virtualTime(), nullptr);
  EXPECT_EQ(realClock.virtualTime(), nullptr);
  EXPECT_TRUE(rt::Runtime(virtualClock).virtualTime());
  EXPECT_FALSE(rt::Runtime(realClock).virtualTime());
}

TEST(StopThread, StressNoCommandAfterTheStopAndNoneHalfDone) {
  // Real clock: workers race the main thread for real, as they do in the game.
  rt::HeadlessBackend::Options options;
  options.realTime = true;
  rt::HeadlessBackend backend(options);
  rt::Runtime runtime(backend);
  constexpr int kCycles = 150;
  std::vector<int> commands(kCycles, 0);   // commands run, per cycle (main thread only)
  std::vector<int> atStop(kCycles, -1);    // the count when its StopThread returned
  bool halfDone = false;
  int inside = 0;  // > 0 while a command runs: a second one would interleave
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    rt::ThreadHandle h = runtime.StartThread([&](std::int32_t c) {
      while (true) {
        bool ok = runtime.RunOnMainThread([&, c] {
          if (inside++ != 0 || atStop[static_cast<std::size_t>(c)] >= 0) halfDone = true;
          ++commands[static_cast<std::size_t>(c)];
          --inside;
        });
        if (!ok) break;
        if (c % 3 == 0) runtime.Delay(1);
      }
    }, cycle);
    ASSERT_NE(h, 0u);
    // Let it issue a few commands (cycles vary between none and several).
    for (int k = 0; k < cycle % 4; ++k) runtime.Delay(0);
    runtime.StopThread(h);
    atStop[static_cast<std::size_t>(cycle)] = commands[static_cast<std::size_t>(cycle)];
    runtime.Delay(0);
  }
  runtime.Delay(20);  // give stray commands every chance to run
  EXPECT_FALSE(halfDone);
  for (int c = 0; c < kCycles; ++c) {
    EXPECT_EQ(commands[static_cast<std::size_t>(c)], atStop[static_cast<std::size_t>(c)])
        << "cycle " << c;
  }
}

TEST(Shutdown, StopsAndJoinsWaitingWorkers) {
  std::atomic<int> ended{0};
  std::atomic<bool> commandRan{false};
  {
    rt::HeadlessBackend backend;
    rt::Runtime runtime(backend);
    runtime.StartThread([&](std::int32_t) {
      runtime.Delay(1'000'000);
      ++ended;
    });
    runtime.StartThread([&](std::int32_t) {
      if (runtime.RunOnMainThread([&] { commandRan = true; })) commandRan = true;
      ++ended;
    });
    // Both are parked: the one in Delay and the one waiting for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ended.load(), 2);
  EXPECT_FALSE(commandRan.load());
}

}  // namespace
