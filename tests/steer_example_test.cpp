// The steer example on a private Xvfb, driven through the X server as a player would: a held
// arrow key moves the sprite step by step until the block in its way stops it, and what the
// screen shows agrees with what the program reports. The screenshot is kept in
// steer-screenshots/ of the build folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/x11_driver.h"
#include "support/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::X11Driver;
using testing_support::XvfbServer;

// The example's layout: a 480 x 320 field, the 24 x 24 sprite at (40, 148) with a 40 x 40
// block at (300, 140) in its row. Steps of 4 pixels end where the next would overlap the
// block: left 276.
constexpr int kStartLeft = 40, kTop = 148, kStep = 4, kSide = 24;
constexpr int kStopLeft = 276;
constexpr std::uint32_t kBody = 0xF0C020, kRock = 0x8C8C96, kBackground = 0x183040;

struct Position {
  int x = 0, y = 0;
};

// The "at X Y" lines of the program's log so far, and whether it said "ready".
struct Log {
  bool ready = false;
  std::vector<Position> moves;
};
Log ReadLog(const std::string& path) {
  Log log;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "ready") log.ready = true;
    Position p;
    if (std::sscanf(line.c_str(), "at %d %d", &p.x, &p.y) == 2) log.moves.push_back(p);
  }
  return log;
}

// Polls the log until `done` holds or the timeout passes.
template <typename Done>
Log WaitForLog(const std::string& path, std::chrono::milliseconds timeout, Done done) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  Log log = ReadLog(path);
  while (!done(log) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
    log = ReadLog(path);
  }
  return log;
}

bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 8 || d < -8) return false;
  }
  return true;
}

TEST(SteerExample, AHeldArrowMovesTheSpriteUntilTheBlockStopsIt) {
  if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed";
  auto server = XvfbServer::Start();
  ASSERT_TRUE(server);
  auto x = X11Driver::Open(server->display());
  ASSERT_TRUE(x);
  const std::string dir = std::string(STEER_SHOTS_DIR);
  std::filesystem::create_directories(dir);
  const std::string logPath = dir + "/steer.log";
  auto child = ChildProcess::Start(STEER_EXE, {}, logPath);
  ASSERT_TRUE(child);
  const auto window = x->WaitForWindow("steer", child->pid(), 10s);
  ASSERT_TRUE(window) << "no steer window";
  ASSERT_TRUE(WaitForLog(logPath, 5s, [](const Log& l) { return l.ready; }).ready);
  const auto client = x->ClientRect(*window);
  ASSERT_TRUE(client);
  x->MovePointer(client->left + 470, client->top + 310);  // keys go to the window under it

  ASSERT_TRUE(x->HoldKey(*window, "Right", true));
  const Log held = WaitForLog(logPath, 5s, [](const Log& l) {
    return !l.moves.empty() && l.moves.back().x >= kStopLeft;
  });
  std::this_thread::sleep_for(150ms);  // held on against the block
  x->HoldKey(*window, "Right", false);
  const Log log = ReadLog(logPath);

  // Step by step along the row, never into the block, and nothing while pushing against it.
  ASSERT_FALSE(log.moves.empty());
  EXPECT_EQ(held.moves.size(), log.moves.size()) << "moved on against the block";
  int expectedX = kStartLeft;
  for (const Position& p : log.moves) {
    expectedX += kStep;
    EXPECT_EQ(p.x, expectedX);
    EXPECT_EQ(p.y, kTop);
  }
  EXPECT_EQ(log.moves.back().x, kStopLeft);

  // The screen: the sprite's body against the block, the start left empty.
  std::this_thread::sleep_for(200ms);  // the last repaint
  const auto shot = x->GrabClient(*window, {0, 0, 480, 320});
  ASSERT_FALSE(shot.empty());
  EXPECT_TRUE(testing_support::WriteScreenshot(dir + "/stopped-at-block.png", shot));
  EXPECT_TRUE(Near(shot.at(kStopLeft + kSide / 2, kTop + kSide / 2), kBody));
  EXPECT_TRUE(Near(shot.at(kStopLeft + kSide - 2, kTop + kSide / 2), kBody));
  EXPECT_TRUE(Near(shot.at(310, 160), kRock));
  EXPECT_TRUE(Near(shot.at(kStartLeft + kSide / 2, kTop + kSide / 2), kBackground));

  // Z turns it left; up then goes forward along the heading, up and to the left; Space spins
  // it once around.
  ASSERT_TRUE(x->HoldKey(*window, "z", true));
  std::this_thread::sleep_for(200ms);
  x->HoldKey(*window, "z", false);
  const std::size_t turned = ReadLog(logPath).moves.size();
  ASSERT_TRUE(x->HoldKey(*window, "Up", true));
  std::this_thread::sleep_for(200ms);
  x->HoldKey(*window, "Up", false);
  const Log forward = WaitForLog(logPath, 1s, [&](const Log& l) { return l.moves.size() > turned; });
  ASSERT_GT(forward.moves.size(), turned);
  EXPECT_LT(forward.moves.back().x, kStopLeft - 10);
  EXPECT_LT(forward.moves.back().y, kTop - 10);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(testing_support::WriteScreenshot(dir + "/turned-and-forward.png",
                                               x->GrabClient(*window, {0, 0, 480, 320})));
  // Held keys are read on the box's beat: a press as short as a person's, not an instant tap.
  ASSERT_TRUE(x->HoldKey(*window, "space", true));
  std::this_thread::sleep_for(100ms);
  x->HoldKey(*window, "space", false);
  const auto until = std::chrono::steady_clock::now() + 5s;
  std::string text;
  while (text.find("spin stopped") == std::string::npos && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(20ms);
    std::ifstream in(logPath);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t spin = text.find("spin\n");
  ASSERT_NE(spin, std::string::npos) << text;
  EXPECT_NE(text.find("spin stopped\n", spin), std::string::npos) << text;

  ASSERT_TRUE(x->TapKey(*window, "Escape"));
  const auto status = child->WaitExit(5s);
  ASSERT_TRUE(status) << "still running after Esc";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << testing_support::DescribeWaitStatus(*status);
}

}  // namespace
