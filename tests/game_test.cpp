// The game played headless: the greeting, the release of 50 birds, shots, escapes, restarts and
// closing, each observed through the field, the caption, the cursor, the sounds and the file
// reads at chosen virtual ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "game/score_caption.h"
#include "game_fixture.h"
#include "runtime/core/message_box.h"
#include "support/hostile_frames.h"

namespace {

using animbox::ObjectId;
using gametest::FileRead;
using gametest::FrameNumber;
using gametest::GameRun;
using gametest::Wrap;

// The greeting is answered at once, so the first release starts at the first tick.
constexpr std::uint32_t kStart = 0;
// A tick between two beats of the box timer (beats lie at floor(k * 15.625)): input scheduled
// there is handled before the birds move again.
constexpr std::uint32_t MidBeat(std::uint32_t second) { return second * 1000 + 408; }

std::string FramePath(const std::string& dir, int k) {
  return dir + "/n" + std::to_string(k) + ".png";
}

// What a bird looked like when the release thread had just created it.
struct BirdStart {
  ObjectId id = 0;
  std::int32_t left = 0, top = 0;
};

// Records each new bird's start point: at its first frame read the bird exists and has not moved.
void RecordStarts(GameRun& run, std::vector<BirdStart>& starts) {
  run.beforeRead = [&run, &starts](const std::string& path) {
    if (FrameNumber(path) != 1) return;
    run.runtime.RunOnMainThread([&] {
      const ObjectId id = run.game.CurrentBird();
      const animbox::SpriteObject* o = run.Box()->store().FindObject(id);
      if (o != nullptr) starts.push_back({id, o->PixelLeft(), o->PixelTop()});
    });
  };
}

// --- The start ------------------------------------------------------------------------------

TEST(GameStart, GreetingComesFirstThenTheReleaseAndTheAimCursor) {
  GameRun run;
  constexpr std::uint32_t kAnswerMs = 3000;
  rt::HeadlessBackend::BoxAnswer answer;
  answer.delayMs = kAnswerMs;
  run.backend.ScriptBoxAnswer(answer);
  // While the greeting is up: no bird, no release thread, the arrow still in the field.
  run.At(kAnswerMs / 2, [&] {
    EXPECT_TRUE(run.game.created());
    EXPECT_EQ(run.game.ReleaseThread(), 0u);
    EXPECT_TRUE(run.ObjectIds().empty());
    EXPECT_EQ(run.Box()->store().nextId(), 1);
    EXPECT_TRUE(run.runtime.GetProperty(ui::kPlayField, rt::kPropMousePointer)->AsBytes().empty());
  });
  run.At(kAnswerMs + 500, [&] {
    EXPECT_NE(run.game.ReleaseThread(), 0u);
    EXPECT_EQ(run.ObjectIds(), std::vector<ObjectId>{1});
    EXPECT_TRUE(run.ShowsCursor(ui::media::AimCursor()));
    EXPECT_EQ(run.Caption(), ui::kResetCaption);
  });
  run.backend.ScheduleClose(kAnswerMs + 1500);
  run.LoadAndRun();

  EXPECT_TRUE(run.AllProbesRan());
  ASSERT_EQ(run.backend.messageBoxes().size(), 1u);
  const auto& box = run.backend.messageBoxes()[0];
  EXPECT_EQ(box.text, game::kGreeting);
  EXPECT_EQ(box.openedTick, kStart);
  ASSERT_NE(run.backend.window(box.window), nullptr);
  EXPECT_EQ(run.backend.window(box.window)->spec.title, rt::kMessageBoxTitle);
  // The first bird is set up the moment the greeting goes.
  EXPECT_EQ(run.FirstFrameTicks(), (std::vector<std::uint32_t>{kAnswerMs, kAnswerMs + 1000}));
}

// --- The release ----------------------------------------------------------------------------

TEST(GameRelease, FiftyBirdsOneASecondEachEscapingAtTheRightEdge) {
  GameRun run;
  std::vector<BirdStart> starts;
  RecordStarts(run, starts);
  struct Escape {
    ObjectId id;
    std::int32_t bits, interval, step, frames;
  };
  std::vector<Escape> edges;  // every boundary event, read before the game handles it
  run.handlers.objectHitBoundary = Wrap(run.handlers.objectHitBoundary, [&](rt::EventRecord& r) {
    const animbox::SpriteObject* o = run.Box()->store().FindObject(r.args[0]);
    ASSERT_NE(o, nullptr);
    edges.push_back({o->id, r.args[3], o->advance.interval, o->advance.step,
                     o->look.source != nullptr ? o->look.source->frameCount() : 0});
  });
  // The last bird is made at 49 s and needs under 3 s to cross the field.
  constexpr std::uint32_t kEnd = kStart + 53000;
  run.At(kEnd, [&] {
    EXPECT_TRUE(run.runtime.ThreadFinished(run.game.ReleaseThread()));
    EXPECT_EQ(run.Box()->store().nextId(), game::kBirdsPerRelease + 1);
    EXPECT_TRUE(run.ObjectIds().empty());
    EXPECT_EQ(run.game.EscapeCount(), game::kBirdsPerRelease);
    EXPECT_EQ(run.game.HitCount(), 0);
    EXPECT_EQ(run.Caption(), "共有：50 只，打中：0 只，跑了：50 只");
  });
  run.backend.ScheduleClose(kEnd + 100);
  run.LoadAndRun();
  ASSERT_TRUE(run.AllProbesRan());

  // 400 reads: n1.png .. n8.png in order for each bird, a second apart.
  const std::vector<FileRead> reads = run.reads();
  ASSERT_EQ(reads.size(), 400u);
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const std::uint32_t bird = static_cast<std::uint32_t>(i / 8);
    EXPECT_EQ(reads[i].path, FramePath(BIRDSHOOT_FRAME_DIR, static_cast<int>(i % 8) + 1)) << i;
    EXPECT_EQ(reads[i].tick, kStart + bird * 1000) << i;
  }

  ASSERT_EQ(starts.size(), 50u);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE("bird " + std::to_string(i + 1));
    EXPECT_EQ(starts[i].id, static_cast<ObjectId>(i + 1));
    EXPECT_GE(starts[i].left, 5);
    EXPECT_LE(starts[i].left, 100);
    EXPECT_GE(starts[i].top, 50);
    EXPECT_LE(starts[i].top, 300);
  }
  // The draws differ from bird to bird: the generator is seeded afresh each pass.
  std::set<std::pair<int, int>> distinct;
  for (const BirdStart& s : starts) distinct.insert({s.left, s.top});
  EXPECT_GT(distinct.size(), 40u);

  // Flying straight right, every bird meets the right edge alone exactly once and is removed.
  std::map<ObjectId, int> escapes;
  std::set<std::int32_t> intervals;
  for (const Escape& e : edges) {
    SCOPED_TRACE("object " + std::to_string(e.id));
    EXPECT_EQ(e.bits, game::kEscapeBits);
    EXPECT_EQ(e.step, 10);
    EXPECT_GE(e.interval, 1);
    EXPECT_LE(e.interval, 20);
    EXPECT_EQ(e.frames, 8);
    ++escapes[e.id];
    intervals.insert(e.interval);
  }
  EXPECT_EQ(escapes.size(), 50u);
  for (const auto& [id, n] : escapes) EXPECT_EQ(n, 1) << "object " << id;
  EXPECT_GT(intervals.size(), 5u);
}

// Which frame files exist decides the frames each bird gets, in file-number order.
struct FrameCase {
  const char* name;
  std::vector<int> missing;
};

class GameFrames : public ::testing::TestWithParam<FrameCase> {};

// A directory of its own for one test, removed with everything in it.
struct TempDir {
  explicit TempDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("birdshoot_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

// The bird's frames are the build's own frame files `numbers`, in that order, 10 ms each.
void ExpectFramesOf(const animbox::SpriteObject& bird, const std::vector<int>& numbers) {
  ASSERT_NE(bird.look.source, nullptr);
  ASSERT_EQ(bird.look.source->frameCount(), static_cast<int>(numbers.size()));
  for (std::size_t j = 0; j < numbers.size(); ++j) {
    SCOPED_TRACE("frame " + std::to_string(j) + " from n" + std::to_string(numbers[j]));
    const rt::Bytes file = rt::ReadFileBytes(FramePath(BIRDSHOOT_FRAME_DIR, numbers[j]));
    const auto expected = animbox::DecodeObjectPicture(file, -1);
    ASSERT_NE(expected, nullptr);
    const sprite::SpriteFrame& got = bird.look.source->frame(static_cast<int>(j));
    EXPECT_EQ(got.delayMs, 10);
    EXPECT_TRUE(
        testing_support::SamePixels(expected->frame(0).pixels, got.pixels, expected->width()));
  }
}

// A copy of the build's frame files in `dir`, except those listed.
void CopyFrames(const std::filesystem::path& dir, const std::vector<int>& except = {}) {
  for (int k = 1; k <= 8; ++k) {
    if (std::ranges::find(except, k) != except.end()) continue;
    std::filesystem::copy_file(FramePath(BIRDSHOOT_FRAME_DIR, k), FramePath(dir.string(), k),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_P(GameFrames, BirdsGetThePresentFramesInOrder) {
  // A directory with copies of only some frame files.
  const TempDir temp(std::string("frames_") + GetParam().name);
  const std::filesystem::path& dir = temp.path;
  CopyFrames(dir, GetParam().missing);
  std::vector<int> present;
  for (int k = 1; k <= 8; ++k) {
    if (std::ranges::find(GetParam().missing, k) == GetParam().missing.end()) present.push_back(k);
  }

  GameRun run(dir.string());
  std::vector<BirdStart> starts;
  RecordStarts(run, starts);
  run.At(kStart + 500, [&] {
    const animbox::SpriteObject* bird = run.Box()->store().FindObject(1);
    ASSERT_NE(bird, nullptr);
    if (present.empty()) {
      // No picture: no flight either; the bird stays, unseen, where it was made.
      EXPECT_EQ(bird->look.source, nullptr);
      EXPECT_EQ(bird->advance.state, animbox::kAdvanceIdle);
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(bird->PixelLeft(), starts[0].left);
      return;
    }
    ExpectFramesOf(*bird, present);
    EXPECT_TRUE(bird->animation.running);
    EXPECT_EQ(bird->animation.frameDelayExtra, game::kFrameExtraMs);
    EXPECT_EQ(bird->advance.state, animbox::kAdvanceRunning);
  });
  run.backend.ScheduleClose(kStart + 1500);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
  // A missing file is still asked for: eight reads per bird whatever exists.
  EXPECT_EQ(run.reads().size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Sets, GameFrames,
                         ::testing::Values(FrameCase{"all", {}}, FrameCase{"no_n4", {4}},
                                           FrameCase{"none", {1, 2, 3, 4, 5, 6, 7, 8}}),
                         [](const auto& c) { return std::string(c.param.name); });

// Frame files that claim far more than they hold, or one huge frame among small ones: each
// such file is refused, the birds fly with the frames that remain and take a step on every
// beat their interval allows (the beat keeps its pace), and the window closes at once.
struct HostileCase {
  const char* set;        // fixtures::HostileFrameSet
  std::vector<int> kept;  // the build's frames the bird ends up with
};

class GameHostileFrames : public ::testing::TestWithParam<HostileCase> {};

// Where bird 1 was at a probe, and its flight then.
struct BirdAt {
  std::uint32_t tick = 0;
  rt::Point place;
  std::uint32_t lastStep = 0;
  std::int32_t interval = 0;
};

// The steps a straight flight takes on the box's beats (ticks floor(k * 1000 / 64)) after
// `from` up to `to`, its last step at `lastStep`.
int StepsBetween(const BirdAt& from, std::uint32_t to) {
  int steps = 0;
  std::uint32_t last = from.lastStep;
  for (std::uint32_t k = 0;; ++k) {
    const std::uint32_t beat = k * 1000 / 64;
    if (beat > to) break;
    if (beat <= from.tick) continue;
    if (static_cast<std::int32_t>(beat - last) >= from.interval) {
      ++steps;
      last = beat;
    }
  }
  return steps;
}

TEST_P(GameHostileFrames, AreRefusedAndTheBirdsFlyAtTheBeatsPace) {
  const TempDir dir(std::string("hostile_") + GetParam().set);
  CopyFrames(dir.path, {});
  const std::vector<fixtures::HostileFrame> set = fixtures::HostileFrameSet(GetParam().set);
  ASSERT_FALSE(set.empty());
  for (const fixtures::HostileFrame& f : set) {
    ASSERT_EQ(std::ranges::find(GetParam().kept, f.number), GetParam().kept.end()) << f.number;
    std::ofstream out(FramePath(dir.path.string(), f.number), std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes.data()),
              static_cast<std::streamsize>(f.bytes.size()));
    ASSERT_TRUE(out.good());
  }

  constexpr std::uint32_t kProbes[] = {kStart + 300, kStart + 800};
  constexpr std::uint32_t kClose = kStart + 900;
  GameRun run(dir.path.string());
  std::vector<BirdAt> seen;
  for (const std::uint32_t tick : kProbes) {
    run.At(tick, [&, tick] {
      const animbox::SpriteObject* bird = run.Box()->store().FindObject(1);
      ASSERT_NE(bird, nullptr);
      ExpectFramesOf(*bird, GetParam().kept);
      EXPECT_EQ(bird->advance.state, animbox::kAdvanceRunning);
      seen.push_back({tick, {bird->PixelLeft(), bird->PixelTop()}, bird->advance.lastStepTick,
                      bird->advance.interval});
    });
  }
  run.backend.ScheduleClose(kClose);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
  EXPECT_LT(run.backend.now(), kClose + 100);
  const rt::ThreadHandle release = run.game.ReleaseThread();
  for (int i = 0; i < 2000 && !run.runtime.ThreadFinished(release); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(run.runtime.ThreadFinished(release));

  ASSERT_EQ(seen.size(), 2u);
  const int steps = StepsBetween(seen[0], seen[1].tick);
  // 500 ms of beats: at least one step every two beats even at the slowest interval, 20 ms.
  EXPECT_GE(steps, 15) << "interval " << seen[0].interval;
  EXPECT_EQ(seen[1].place.x - seen[0].place.x, game::kFlightStep * steps);
  EXPECT_EQ(seen[1].place.y, seen[0].place.y);
}

INSTANTIATE_TEST_SUITE_P(Sets, GameHostileFrames,
                         ::testing::Values(HostileCase{"claims", {2, 4, 5, 6, 7, 8}},
                                           HostileCase{"one_huge", {1, 2, 3, 4, 6, 7, 8}}),
                         [](const auto& c) { return std::string(c.param.set); });

// --- Shots ----------------------------------------------------------------------------------

TEST(GameShot, PressOnABirdShootsItAndTheShotBirdFallsOut) {
  GameRun run;
  constexpr std::uint32_t kPress = MidBeat(0), kRelease = kPress + 300;
  // At the press: where the hit bird stood and the id the shot bird will get.
  struct Press {
    ObjectId id = 0, shot = 0;
    std::int32_t left = 0, top = 0;
  };
  std::vector<Press> presses;
  run.handlers.objectLeftButtonDown = Wrap(
      run.handlers.objectLeftButtonDown,
      [&](rt::EventRecord& r) {
        const animbox::SpriteObject* o = run.Box()->store().FindObject(r.args[0]);
        ASSERT_NE(o, nullptr);
        presses.push_back({o->id, run.Box()->store().nextId(), o->PixelLeft(), o->PixelTop()});
      },
      [&](rt::EventRecord&) {
        const Press& p = presses.back();
        EXPECT_EQ(run.Box()->store().FindObject(p.id), nullptr);
        const animbox::SpriteObject* shot = run.Box()->store().FindObject(p.shot);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->PixelLeft(), p.left);
        EXPECT_EQ(shot->PixelTop(), p.top);
        EXPECT_EQ(shot->angle, 180);
        EXPECT_EQ(shot->advance.state, animbox::kAdvanceRunning);
        EXPECT_EQ(run.game.HitCount(), 1);
        EXPECT_EQ(run.Caption(), "共有：50 只，打中：1 只，跑了：0 只");
      });
  std::vector<std::pair<ObjectId, std::int32_t>> edges;  // (id, bits) of every boundary event
  run.handlers.objectHitBoundary = Wrap(run.handlers.objectHitBoundary, [&](rt::EventRecord& r) {
    edges.emplace_back(r.args[0], r.args[3]);
  });

  run.At(kPress, [&] {
    const std::optional<rt::Point> p = run.PointOn(1);
    ASSERT_TRUE(p.has_value());
    run.backend.ScheduleMove(kPress, *p);
    run.backend.ScheduleButton(kPress, *p, rt::MouseButton::Left, true);
    run.backend.ScheduleButton(kRelease, *p, rt::MouseButton::Left, false);
  });
  std::int32_t topAfterPress = 0;
  run.At(kPress + 100, [&] {
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_TRUE(run.ShowsCursor(ui::media::FireCursor()));
    const auto plays = run.backend.recordingSound().plays();
    // The window's music first, played from the embedded bytes and looping, then the
    // gunshot once; both are WAVs the real output plays.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].bytes, ui::media::BackgroundMusic().size());
    EXPECT_TRUE(plays[0].lasting && plays[0].loop && plays[0].played);
    EXPECT_EQ(plays[1].bytes, ui::media::ShotSound().size());
    EXPECT_FALSE(plays[1].loop);
    EXPECT_FALSE(plays[1].lasting);
    EXPECT_TRUE(plays[1].played);
    EXPECT_EQ(plays[1].tick, kPress);
    const animbox::SpriteObject* shot = run.Box()->store().FindObject(presses[0].shot);
    ASSERT_NE(shot, nullptr);
    topAfterPress = shot->PixelTop();
    EXPECT_GT(topAfterPress, presses[0].top);
    EXPECT_EQ(shot->PixelLeft(), presses[0].left);
  });
  run.At(kRelease + 1, [&] {
    EXPECT_TRUE(run.ShowsCursor(ui::media::AimCursor()));
    const animbox::SpriteObject* shot = run.Box()->store().FindObject(presses[0].shot);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(shot->PixelTop(), topAfterPress);
  });
  // 10 pixels a beat from at most 300: below the bottom well within 1.5 s.
  run.At(kPress + 1500, [&] {
    EXPECT_EQ(run.Box()->store().FindObject(presses[0].shot), nullptr);
    EXPECT_EQ(run.game.HitCount(), 1);
    int escapes = 0;
    for (const auto& [id, bits] : edges) escapes += id != presses[0].shot && bits == 4;
    EXPECT_EQ(run.game.EscapeCount(), escapes);
  });
  run.backend.ScheduleClose(kPress + 1600);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
  EXPECT_EQ(run.backend.recordingSound().plays().size(), 2u);

  // Straddling the bottom edge raises bits 8, which is no escape.
  int shotEdges = 0;
  for (const auto& [id, bits] : edges) {
    if (id != presses[0].shot) continue;
    ++shotEdges;
    EXPECT_EQ(bits, 8);
  }
  EXPECT_GT(shotEdges, 0);
}

TEST(GameShot, FastPressAndReleaseEndOnTheAimCursor) {
  GameRun run;
  constexpr std::uint32_t kClick = MidBeat(1);
  run.At(kClick, [&] {
    EXPECT_TRUE(run.ShowsCursor(ui::media::AimCursor()));
    const std::optional<rt::Point> p = run.PointOn(2);
    ASSERT_TRUE(p.has_value());
    run.backend.ScheduleClick(kClick, *p);  // move, press and release in one tick
  });
  run.At(kClick + 50, [&] {
    EXPECT_EQ(run.game.HitCount(), 1);
    EXPECT_EQ(run.Box()->store().FindObject(2), nullptr);
    EXPECT_TRUE(run.ShowsCursor(ui::media::AimCursor()));
  });
  run.backend.ScheduleClose(kClick + 100);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
}

TEST(GameShot, AFallingShotBirdCanBeShotAgain) {
  GameRun run;
  constexpr std::uint32_t kFirst = MidBeat(0), kSecond = kFirst + 125;  // 125: mid-beat too
  run.At(kFirst, [&] {
    const std::optional<rt::Point> p = run.PointOn(1);
    ASSERT_TRUE(p.has_value());
    run.backend.ScheduleClick(kFirst, *p);
  });
  std::int32_t left = 0, top = 0;
  run.At(kSecond, [&] {
    const animbox::SpriteObject* shot = run.Box()->store().FindObject(2);
    ASSERT_NE(shot, nullptr);
    left = shot->PixelLeft();
    top = shot->PixelTop();
    const std::optional<rt::Point> p = run.PointOn(2);
    ASSERT_TRUE(p.has_value());
    run.backend.ScheduleClick(kSecond, *p);
  });
  run.At(kSecond + 1, [&] {
    EXPECT_EQ(run.game.HitCount(), 2);
    EXPECT_EQ(run.Caption(), "共有：50 只，打中：2 只，跑了：0 只");
    EXPECT_EQ(run.Box()->store().FindObject(2), nullptr);
    const animbox::SpriteObject* again = run.Box()->store().FindObject(3);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PixelLeft(), left);
    EXPECT_EQ(again->PixelTop(), top);
    EXPECT_EQ(again->advance.state, animbox::kAdvanceRunning);
    EXPECT_EQ(run.backend.recordingSound().plays().size(), 3u);  // music and two gunshots
  });
  run.backend.ScheduleClose(kSecond + 100);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
}

TEST(GameShot, ABirdShotWhileItsFramesLoadIsGoneForGood) {
  GameRun run;
  // Shot between its fourth and fifth frame: the rest of its pass finds no object.
  run.beforeRead = [&run](const std::string& path) {
    if (run.game.CurrentBird() == 1 && FrameNumber(path) == 5) {
      run.runtime.RunOnMainThread([&] { run.game.OnObjectLeftButtonDown(run.game.CurrentBird()); });
    }
  };
  // Soon after: a shot bird falls out of the field within half a second.
  run.At(kStart + 200, [&] {
    EXPECT_EQ(run.game.HitCount(), 1);
    EXPECT_EQ(run.Box()->store().nextId(), 3);  // the bird and its shot bird, nothing more
    ASSERT_EQ(run.ObjectIds(), std::vector<ObjectId>{2});
    // The shot bird has its own picture and falls; no frame, animation or flight reached it.
    const animbox::SpriteObject* shot = run.Box()->store().FindObject(2);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->angle, 180);
    EXPECT_FALSE(shot->animation.running);
    ASSERT_NE(shot->look.source, nullptr);
    EXPECT_EQ(shot->look.source->frameCount(), 1);
    EXPECT_EQ(shot->advance.step, game::kFallStep);
  });
  run.backend.ScheduleClose(kStart + 300);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
  EXPECT_EQ(run.reads().size(), 8u);
}

TEST(GameShot, ClickOnEmptyFieldChangesNothing) {
  GameRun run;
  constexpr std::uint32_t kClick = MidBeat(1);
  std::vector<ObjectId> before;
  std::string captionBefore;
  int escapesBefore = 0;
  int presses = 0;
  run.handlers.objectLeftButtonDown =
      Wrap(run.handlers.objectLeftButtonDown, [&](rt::EventRecord& r) {
        ++presses;
        EXPECT_EQ(r.args[0], 0);
      });
  run.At(kClick, [&] {
    before = run.ObjectIds();
    captionBefore = run.Caption();
    escapesBefore = run.game.EscapeCount();
    ASSERT_EQ(run.Box()->ObjectAt(gametest::kEmptyFieldPoint.x, gametest::kEmptyFieldPoint.y), -1);
    run.backend.ScheduleClick(kClick, gametest::kEmptyFieldPoint);
  });
  run.At(kClick + 1, [&] {
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(run.ObjectIds(), before);
    EXPECT_EQ(run.game.HitCount(), 0);
    EXPECT_EQ(run.game.EscapeCount(), escapesBefore);
    EXPECT_EQ(run.Caption(), captionBefore);
    EXPECT_EQ(run.backend.recordingSound().plays().size(), 1u);  // the music alone
    EXPECT_TRUE(run.ShowsCursor(ui::media::AimCursor()));
  });
  run.backend.ScheduleClose(kClick + 100);
  run.LoadAndRun();
  EXPECT_TRUE(run.AllProbesRan());
}

// --- The handlers, called directly ------------------------------------------------------------

// A window with the game's handlers but no Created handler: no greeting, no release thread.
class GameHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    run.handlers.windowCreated = nullptr;
    ASSERT_NE(run.Load(), nullptr);
  }
  ObjectId NewBird() {
    return animbox::CreateObject(run.runtime, ui::kPlayField, ui::kShotBirdTemplate, 400, 200);
  }
  GameRun run;
};

TEST_F(GameHandlers, OnlyTheRightEdgeAloneIsAnEscape) {
  struct Case {
    bool realObject;
    std::int32_t bits;
    bool escapes;
  };
  const Case cases[] = {{true, 4, true},   {true, 6, false}, {true, 12, false}, {true, 14, false},
                        {true, 8, false},  {true, 1, false}, {true, 2, false},  {true, 5, false},
                        {false, 4, false}, {true, 4, true}};
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + (c.realObject ? "" : " on id 0"));
    const ObjectId id = NewBird();
    ASSERT_GT(id, 0);
    run.game.OnObjectHitBoundary(c.realObject ? id : 0, 400, 200, c.bits);
    expected += c.escapes;
    EXPECT_EQ(run.game.EscapeCount(), expected);
    EXPECT_EQ(run.Box()->store().FindObject(id) == nullptr, c.escapes);
    EXPECT_EQ(run.Caption(), game::ScoreCaption(0, expected));
  }
  EXPECT_EQ(run.Caption(), "共有：50 只，打中：0 只，跑了：2 只");
}

TEST_F(GameHandlers, NothingHappensBeforeTheFirstRelease) {
  const ObjectId id = NewBird();
  run.game.OnObjectHitBoundary(id, 400, 200, 4);
  ASSERT_EQ(run.game.EscapeCount(), 1);
  run.game.OnObjectLeftButtonDown(0);
  run.game.OnObjectLeftButtonDown(-1);
  run.game.OnObjectRightButtonUp(NewBird());
  // No release was ever started: the restart does nothing, not even pause.
  const std::uint32_t now = run.runtime.Now();
  run.game.OnRestartClicked();
  EXPECT_EQ(run.runtime.Now(), now);
  EXPECT_EQ(run.game.ReleaseThread(), 0u);
  EXPECT_EQ(run.game.EscapeCount(), 1);
  EXPECT_EQ(run.game.HitCount(), 0);
  EXPECT_EQ(run.ObjectIds().size(), 1u);
  EXPECT_EQ(run.Caption(), "共有：50 只，打中：0 只，跑了：1 只");
  EXPECT_EQ(run.backend.recordingSound().plays().size(), 1u);  // the music alone
}

// --- Restart --------------------------------------------------------------------------------

struct RestartCase {
  const char* name;
  std::uint32_t at;  // the restart click
  int watched;       // birds of the new release followed (all 50, or the first few)
};

class GameRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(GameRestart, ClearsWaitsFiveSecondsThenReleasesAnew) {
  GameRun run;
  const std::uint32_t t = GetParam().at;
  int clicks = 0;
  run.handlers.restartClicked = Wrap(run.handlers.restartClicked, [&](rt::EventRecord&) {
    ++clicks;
  });
  rt::ThreadHandle oldThread = 0;
  run.At(t - 1, [&] {
    oldThread = run.game.ReleaseThread();
    ASSERT_NE(oldThread, 0u);
    // Escapes have happened, so the reset shows.
    EXPECT_GT(run.game.EscapeCount(), 0);
    EXPECT_NE(run.Caption(), ui::kResetCaption);
  });
  run.backend.ScheduleClick(t, gametest::kRestartPoint);
  ObjectId firstNewId = 0;  // the id after every object the old release made
  run.At(t + 1, [&] {
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(run.game.restartPending());
    EXPECT_EQ(run.Caption(), ui::kResetCaption);
    EXPECT_EQ(run.game.HitCount(), 0);
    EXPECT_EQ(run.game.EscapeCount(), 0);
    EXPECT_TRUE(run.ObjectIds().empty());
    firstNewId = run.Box()->store().nextId();
  });
  // A second click during the pause is ignored.
  run.backend.ScheduleClick(t + 2000, gametest::kRestartPoint);
  run.At(t + 4900, [&] {
    EXPECT_EQ(clicks, 2);
    // The old thread made nothing more: no object, not even one that flew off meanwhile.
    EXPECT_TRUE(run.ObjectIds().empty());
    EXPECT_EQ(run.Box()->store().nextId(), firstNewId);
    EXPECT_EQ(run.game.EscapeCount(), 0);
    EXPECT_EQ(run.Caption(), ui::kResetCaption);
    EXPECT_EQ(run.game.ReleaseThread(), oldThread);
    EXPECT_TRUE(run.runtime.ThreadFinished(oldThread));
  });
  run.At(t + 5500, [&] {
    EXPECT_FALSE(run.game.restartPending());
    EXPECT_NE(run.game.ReleaseThread(), oldThread);
    const std::vector<ObjectId> ids = run.ObjectIds();
    ASSERT_FALSE(ids.empty());
    for (ObjectId id : ids) EXPECT_GE(id, firstNewId);
  });
  const int watched = GetParam().watched;
  const bool whole = watched == game::kBirdsPerRelease;
  // The whole release ends after its last pause; else close between two birds.
  const std::uint32_t close =
      whole ? t + 5000 + 50000 + 100 : t + 5000 + static_cast<std::uint32_t>(watched) * 1000 - 400;
  run.At(close - 50, [&] {
    EXPECT_EQ(run.Box()->store().nextId(), firstNewId + watched);
    if (whole) {
      EXPECT_TRUE(run.runtime.ThreadFinished(run.game.ReleaseThread()));
    }
  });
  run.backend.ScheduleClose(close);
  run.LoadAndRun();
  ASSERT_TRUE(run.AllProbesRan());

  // Nothing read during the pause; then a single thread reads for each bird, a second apart.
  std::vector<FileRead> before, after;
  for (const FileRead& r : run.reads()) {
    EXPECT_FALSE(r.tick > t && r.tick < t + 5000) << r.path << " read at " << r.tick;
    (r.tick <= t ? before : after).push_back(r);
  }
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), static_cast<std::size_t>(watched) * 8);
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].thread, after[0].thread) << i;
    EXPECT_EQ(after[i].tick, t + 5000 + static_cast<std::uint32_t>(i / 8) * 1000) << i;
    EXPECT_EQ(FrameNumber(after[i].path), static_cast<int>(i % 8) + 1) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(When, GameRestart,
                         ::testing::Values(RestartCase{"DuringTheRelease", kStart + 10500, 50},
                                           RestartCase{"AsABirdIsMade", kStart + 11000, 3},
                                           RestartCase{"AfterTheRelease", kStart + 52500, 3}),
                         [](const auto& c) { return std::string(c.param.name); });

// --- Closing --------------------------------------------------------------------------------

struct CloseCase {
  const char* name;
  std::int32_t restartBeforeMs;  // a restart click this long before the close; 0: none
};

class GameClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(GameClose, StopsTheReleaseAndEndsTheRun) {
  GameRun run;
  constexpr std::uint32_t kClose = kStart + 10500;
  const std::uint32_t restart = kClose - static_cast<std::uint32_t>(GetParam().restartBeforeMs);
  int destroying = 0;
  run.handlers.windowDestroying = Wrap(run.handlers.windowDestroying, [&](rt::EventRecord&) {
    ++destroying;
  });
  rt::ThreadHandle oldThread = 0;
  run.At(restart - 1, [&] { oldThread = run.game.ReleaseThread(); });
  if (GetParam().restartBeforeMs > 0) {
    run.backend.ScheduleClick(restart, gametest::kRestartPoint);
    run.At(restart + 1, [&] { EXPECT_TRUE(run.game.restartPending()); });
  }
  run.backend.ScheduleClose(kClose);
  run.LoadAndRun();

  EXPECT_TRUE(run.AllProbesRan());
  EXPECT_EQ(destroying, 1);
  EXPECT_LT(run.backend.now(), kClose + 100);
  // No release was started for the closed window, and the stopped one read nothing more.
  ASSERT_NE(oldThread, 0u);
  EXPECT_EQ(run.game.ReleaseThread(), oldThread);
  for (const FileRead& r : run.reads()) EXPECT_LE(r.tick, restart) << r.path;
  for (int i = 0; i < 2000 && !run.runtime.ThreadFinished(oldThread); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(run.runtime.ThreadFinished(oldThread));
}

INSTANTIATE_TEST_SUITE_P(When, GameClose,
                         ::testing::Values(CloseCase{"DuringTheRelease", 0},
                                           CloseCase{"DuringTheRestartPause", 2000}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(GameQuit, DuringTheGreetingStartsNoRelease) {
  GameRun run;
  rt::HeadlessBackend::BoxAnswer answer;
  answer.delayMs = 3000;
  run.backend.ScriptBoxAnswer(answer);
  // The greeting keeps input from the window; a request to end the program closes both.
  rt::InputEvent quit;
  quit.kind = rt::InputKind::QuitRequested;
  quit.tick = 1000;
  run.backend.ScheduleInput(quit);
  EXPECT_EQ(run.Load(), nullptr);  // closed while its Created handler ran
  run.runtime.Run();
  EXPECT_TRUE(run.game.created());
  EXPECT_EQ(run.game.ReleaseThread(), 0u);
  EXPECT_TRUE(run.reads().empty());
  EXPECT_TRUE(run.runtime.windows().empty());
  EXPECT_LT(run.backend.now(), 1100u);
}

// --- Loading --------------------------------------------------------------------------------

TEST(GameLoad, AFieldWithACutStoredFormLoadsNoWindowAndStartsNothing) {
  GameRun run;
  rt::WindowDescription form = ui::MainWindowForm(run.handlers);
  ASSERT_EQ(form.controls[0].controlId, ui::kPlayFieldId);
  form.controls[0].storedData.resize(form.controls[0].storedData.size() / 2);
  EXPECT_EQ(run.runtime.LoadWindow(form), nullptr);
  EXPECT_FALSE(run.game.created());
  EXPECT_EQ(run.game.ReleaseThread(), 0u);
  EXPECT_TRUE(run.backend.messageBoxes().empty());
  EXPECT_TRUE(run.runtime.windows().empty());
}

}  // namespace
