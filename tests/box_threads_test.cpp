// Box commands from worker threads while the main thread ticks, reads the store and destroys
// objects: every command lands whole, in order, and a stopped worker leaves nothing half done;
// a stopped worker's decode does not hold the worker up; the keyboard and rotation commands
// of a worker take effect on the main thread.
// Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "animbox/decode_unless_stopped.h"
#include "animbox_fixture.h"
#include "runtime_probe.h"
#include "support/gif_encoder.h"

namespace {

using animbox::ObjectId;
using animbox::SpriteObject;
using boxtest::kBox;

constexpr int kPictures = 3;         // AddObjectPicture calls per object
constexpr int kFramesPerPicture = 2;  // each call adds a two-frame GIF: a torn one shows
constexpr int kObjectsPerWorker = 40;
constexpr std::int32_t kStep = 5, kInterval = 7, kFrameExtra = 50;

std::uint8_t MarkerRed(int frame) { return static_cast<std::uint8_t>(frame * 20 + 3); }

// Picture p: a 4 x 4 GIF whose two frames are filled with palette entries 2p and 2p + 1, whose
// red bytes tell the frame's place in the finished object.
std::vector<std::uint8_t> MarkedGif(int p) {
  std::vector<testgif::Rgb> palette;
  for (int j = 0; j < kPictures * kFramesPerPicture; ++j) palette.push_back({MarkerRed(j), 7, 9});
  testgif::GifWriter gif(4, 4, palette);
  for (int f = 0; f < kFramesPerPicture; ++f) {
    testgif::GifImage image;
    image.width = image.height = 4;
    image.indices.assign(16, static_cast<std::uint8_t>(p * kFramesPerPicture + f));
    testgif::GraphicControl control;
    control.disposal = 1;
    control.delay = 2;
    gif.Control(control).Image(image);
  }
  gif.Trailer();
  return gif.bytes();
}

// What the main thread may see of an object at any moment, whatever the workers are doing.
void ExpectWhole(const SpriteObject& o) {
  SCOPED_TRACE("object " + std::to_string(o.id) + " " + o.name);
  if (o.look.source == nullptr) {
    EXPECT_EQ(o.look.display, nullptr);
    EXPECT_EQ(o.advance.state, animbox::kAdvanceIdle);
    EXPECT_FALSE(o.animation.running);
    return;
  }
  const sprite::SpritePicture& p = *o.look.source;
  // Blank objects show their source as it is (maybe through another object's equal entry).
  ASSERT_NE(o.look.display, nullptr);
  EXPECT_TRUE(o.look.display->SameAs(o.look.source.get()));
  EXPECT_EQ(p.frameCount() % kFramesPerPicture, 0);
  EXPECT_LE(p.frameCount(), kPictures * kFramesPerPicture);
  for (int j = 0; j < p.frameCount(); ++j) {
    ASSERT_EQ(p.frame(j).pixels.size(), 16u);
    EXPECT_EQ((p.frame(j).pixels[15] >> 16) & 0xFF, MarkerRed(j)) << "frame " << j;
  }
  if (o.advance.state != animbox::kAdvanceIdle) {
    EXPECT_EQ(p.frameCount(), kPictures * kFramesPerPicture);
    EXPECT_EQ(o.advance.step, kStep);
    EXPECT_EQ(o.advance.interval, kInterval);
  }
  if (o.animation.running) {
    EXPECT_EQ(o.advance.state, animbox::kAdvanceRunning);
    EXPECT_EQ(o.animation.frameDelayExtra, kFrameExtra);
  }
}

// The virtual clock gives the same run every time; the real clock lets the workers' commands
// fall between timer beats wherever the scheduler puts them.
class BoxThreads : public ::testing::TestWithParam<bool> {};

TEST_P(BoxThreads, WorkerCommandsLandWholeWhileTheMainThreadTicksAndDestroys) {
  rt::HeadlessBackend::Options clock;
  clock.realTime = GetParam();
  auto log = std::make_shared<probe::Log>();
  rt::ControlDescription ticker = probe::ProbeAt(3, {0, 0, 1, 1});
  boxtest::BoxWindow w({}, {ticker}, [&](rt::Runtime& runtime) {
    probe::RegisterProbe(runtime, log, [](std::uint32_t) {
      probe::Options o;
      o.timerPeriod = 5;
      return o;
    });
  }, clock);
  ASSERT_NE(w.box, nullptr);
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int p = 0; p < kPictures; ++p) pictures.push_back(MarkedGif(p));

  std::mutex createdMutex;
  std::vector<std::pair<std::int32_t, ObjectId>> created;  // (worker, id)
  rt::Runtime& runtime = w.runtime;
  auto routine = [&](std::int32_t worker) {
    for (int i = 0; i < kObjectsPerWorker; ++i) {
      const std::string name = "w" + std::to_string(worker) + "-" + std::to_string(i);
      ObjectId id = animbox::CreateObject(runtime, kBox, std::nullopt, worker * 20, i, true, name);
      if (id == 0) return;  // stopped
      {
        std::lock_guard lock(createdMutex);
        created.emplace_back(worker, id);
      }
      for (const auto& bytes : pictures) animbox::AddObjectPicture(runtime, kBox, id, bytes);
      animbox::AdvanceRequest advance;
      advance.step = kStep;
      advance.interval = kInterval;
      // A far time limit keeps the advance running once the object has flown out of the box.
      advance.timeLimit = 1000000;
      animbox::AutoAdvance(runtime, kBox, id, advance);
      animbox::PlayAnimation(runtime, kBox, id, 0, false, kFrameExtra, 0);
      runtime.Delay(20);
    }
  };
  const rt::ThreadHandle stopped = runtime.StartThread(routine, 0);
  const rt::ThreadHandle finishing = runtime.StartThread(routine, 1);
  ASSERT_NE(stopped, 0u);
  ASSERT_NE(finishing, 0u);

  int beats = 0;
  ObjectId nextIdAtStop = 0;
  ObjectId finalNextId = 0;
  int midBuild = 0;  // objects seen with some of their frames: commands fell between beats
  bool closed = false;
  log->onTimer = [&](rt::Control&) {
    if (closed) return;
    ++beats;
    for (const auto& o : w.box->store().objects()) {
      ExpectWhole(*o);
      if (o->look.source != nullptr && o->advance.state == animbox::kAdvanceIdle) ++midBuild;
    }
    if (beats % 3 == 0) w.box->store().DestroyAt(0);
    if (beats == 25) {
      runtime.StopThread(stopped);
      nextIdAtStop = w.box->store().nextId();
    }
    if (nextIdAtStop != 0) {
      for (const auto& o : w.box->store().objects()) {
        if (o->name.starts_with("w0-")) {
          EXPECT_LT(o->id, nextIdAtStop) << o->name;
        }
      }
    }
    const bool done = runtime.ThreadFinished(stopped) && runtime.ThreadFinished(finishing);
    if (done || beats > 1000) {
      EXPECT_TRUE(done) << "the workers did not finish";
      closed = true;
      finalNextId = w.box->store().nextId();
      w.window->Close();
    }
  };
  runtime.Run();

  RecordProperty("beats", beats);
  RecordProperty("midBuildSeen", midBuild);
  ASSERT_NE(nextIdAtStop, 0) << "the stop never happened";
  std::lock_guard lock(createdMutex);
  int byStopped = 0, byFinishing = 0;
  for (const auto& [worker, id] : created) (worker == 0 ? byStopped : byFinishing)++;
  EXPECT_GT(byStopped, 0);
  EXPECT_LT(byStopped, kObjectsPerWorker);  // the stop came mid-way
  EXPECT_EQ(byFinishing, kObjectsPerWorker);
  // Every id the box handed out reached the worker that asked: no create ran unanswered.
  EXPECT_EQ(static_cast<ObjectId>(created.size()) + 1, finalNextId);
}

INSTANTIATE_TEST_SUITE_P(Clocks, BoxThreads, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "RealClock" : "VirtualClock"; });

// A decode that runs until the test lets it end, and says when it began and ended.
struct GatedDecode {
  std::mutex mutex;
  std::condition_variable changed;
  bool began = false, mayEnd = false, ended = false;
  std::thread::id thread;

  animbox::PictureDecode Decode(const std::shared_ptr<GatedDecode>& self) {
    return [self] {
      std::unique_lock lock(self->mutex);
      self->thread = std::this_thread::get_id();
      self->began = true;
      self->changed.notify_all();
      self->changed.wait(lock, [&] { return self->mayEnd; });
      self->ended = true;
      self->changed.notify_all();
      std::vector<sprite::SpriteFrame> frames(1);
      frames[0].pixels = {0xFF010203u};
      return std::make_unique<sprite::SpritePicture>(1, 1, std::move(frames));
    };
  }
  void WaitUntil(bool GatedDecode::*flag) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return this->*flag; });
  }
  void LetEnd() {
    std::lock_guard lock(mutex);
    mayEnd = true;
    changed.notify_all();
  }
};

bool FinishesWithin(const rt::Runtime& runtime, rt::ThreadHandle h, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!runtime.ThreadFinished(h)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(DecodeUnlessStopped, AStoppedWorkerLeavesWhileItsDecodeGoesOnAlone) {
  boxtest::BoxWindow w;
  auto gate = std::make_shared<GatedDecode>();
  std::atomic<int> result{-1};  // 0: null, 1: a picture
  const rt::ThreadHandle worker = w.runtime.StartThread([&](std::int32_t) {
    result = animbox::DecodeUnlessStopped(w.runtime, gate->Decode(gate)) != nullptr ? 1 : 0;
  });
  ASSERT_NE(worker, 0u);
  gate->WaitUntil(&GatedDecode::began);
  w.runtime.StopThread(worker);
  const bool left = FinishesWithin(w.runtime, worker, std::chrono::seconds(5));
  {
    std::lock_guard lock(gate->mutex);
    EXPECT_FALSE(gate->ended);
  }
  gate->LetEnd();  // lets a worker that failed to leave end too
  EXPECT_TRUE(left) << "the stopped worker waited for its decode";
  ASSERT_TRUE(FinishesWithin(w.runtime, worker, std::chrono::seconds(5)));
  EXPECT_EQ(result.load(), 0);
  gate->WaitUntil(&GatedDecode::ended);  // the helper ends alone, its picture dropped
}

TEST(DecodeUnlessStopped, ARunningWorkerGetsThePictureAndTheMainThreadDecodesItself) {
  boxtest::BoxWindow w;
  auto gate = std::make_shared<GatedDecode>();
  std::unique_ptr<sprite::SpritePicture> got;
  const rt::ThreadHandle worker = w.runtime.StartThread(
      [&](std::int32_t) { got = animbox::DecodeUnlessStopped(w.runtime, gate->Decode(gate)); });
  gate->WaitUntil(&GatedDecode::began);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // several of the worker's polls
  gate->LetEnd();
  ASSERT_TRUE(FinishesWithin(w.runtime, worker, std::chrono::seconds(5)));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->frame(0).pixels[0], 0xFF010203u);

  auto inline_ = std::make_shared<GatedDecode>();
  inline_->mayEnd = true;
  EXPECT_NE(animbox::DecodeUnlessStopped(w.runtime, inline_->Decode(inline_)), nullptr);
  EXPECT_EQ(inline_->thread, std::this_thread::get_id());
}

}  // namespace

TEST(BoxKeyboardThreads, AWorkersKeyboardAndRotationCommandsTakeEffectOnTheMainThread) {
  sprite::CartoonObjectData turned;
  turned.picture = boxtest::SolidPng(8, 8, 0xFF204060u);
  turned.RotateFollow = true;
  boxtest::BoxWindow w({turned});
  ASSERT_NE(w.box, nullptr);
  w.backend.HoldKey(rt::kVkRight, 0, 1u << 30);
  w.backend.HoldKey(rt::kVkSpace, 0, 1u << 30);
  int watched = 0, rotationStops = 0;
  w.OnBoxEvent(animbox::kWatchedKeyPressedEvent, [&](rt::EventRecord&) { ++watched; });
  w.OnBoxEvent(animbox::kAutoRotationStoppedEvent, [&](rt::EventRecord&) { ++rotationStops; });
  std::atomic<ObjectId> id{0};
  const rt::ThreadHandle worker = w.runtime.StartThread([&](std::int32_t) {
    const ObjectId made =
        animbox::CreateObject(w.runtime, kBox, boxtest::TemplateRef(0), 20, 20);
    animbox::SteerRequest steer;
    steer.step = 2;
    animbox::SteerObject(w.runtime, kBox, made, steer);
    animbox::WatchKey(w.runtime, kBox, rt::kVkSpace, 0);
    animbox::AutoRotate(w.runtime, kBox, made, {90, 0, 360, 0});
    id = made;
  });
  ASSERT_NE(worker, 0u);
  while (!w.runtime.ThreadFinished(worker)) w.runtime.Delay(5);
  w.runtime.Delay(200);
  const SpriteObject* o = w.box->store().FindObject(id);
  ASSERT_NE(o, nullptr);
  EXPECT_NE(o->PixelLeft() * 1000 + o->PixelTop(), 20 * 1000 + 20) << "never steered";
  EXPECT_EQ(o->angle, 0);  // four quarter turns
  EXPECT_EQ(rotationStops, 1);
  EXPECT_GT(watched, 0);
}
