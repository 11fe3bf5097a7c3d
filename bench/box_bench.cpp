// The animation box in the game's worst case: a 952 x 600 field over a stretched 1200 x 700
// JPEG, 50 flying birds (eight frames each, animated, advancing 10 pixels to the right) and 10
// falling shot birds (192 x 157, flipped upside down, advancing 10 pixels down).
//
//   Beat                 one beat of the box: OnTimer after the virtual clock moved one beat,
//                        then window->UpdateNow() composing the dirty rectangles; per beat
//   FullFrame/ours       ComposeArea of the whole client area of the same scene; its counters
//                        tell how many objects are drawn from their spans, how many spans
//                        their shown frames have and what share of the frames' pixels they cover
//   FullFrame/reference  a memcpy of one 952 x 600 frame (the ratio line compares the two)
//   FullFrameLayerOnly   the same composition without objects: the layer copy's share
//   ObjectAt             the hit test over the 60 objects, at points spread over the field
//   BuildBackground      one rebuild of the layer (JPEG decoding and stretching), and
//   StretchSmooth        the stretch alone: work done once per rebuild, never per paint
//
//   BoxScale/<N>         one beat of N small objects (12 x 12, four frames of 10 ms), every one
//                        moving 3 pixels and changing frame in the beat: the tick and the repaint
//   BoxScale/<N>/tick    the tick's own share of the same beat: the repaint is done but not
//                        timed, and beats whose tick forced the 100 ms repaint are left out
//   BoxScale/<N>/collide and /collide/tick: the same with collisions allowed; the objects sit
//                        on a lattice with 8-pixel gaps that moves as one, so only every 16th
//                        object, which moves across the rows, ever meets another
//                        Their painted_px counts the pixels presented in a beat.
//   BoxScaleCopy/<N>     a memcpy of the whole client area of the same box: what a beat that
//                        repaints most of it costs at the least
// After the runs the program prints each row's cost per object and the ratio of that cost at
// 10000 objects to that at 500.
//
// The scene is kept steady: between beats (outside the timing) a bird near the right edge is
// put back to the left and a shot bird near the bottom back to the top, a stopped advance is
// started again and a destroyed shot bird is made anew, so every beat measures the same work.
// The box's own timer is stopped so that the runtime's loop, which moves the clock, never ticks
// the box itself. The frames are the game's own n1.png .. n8.png from the build folder when the
// media build wrote them, else eight similar generated PNGs (the run says which).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/box_compose.h"
#include "animbox/box_commands.h"
#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/cartoon_object.h"
#include "sprite/cartoon_object_data.h"
#include "flight_frames.h"
#include "ratio_reporter.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"
#include "support/png_fixtures.h"

namespace {

constexpr int kFieldW = 952;
constexpr int kFieldH = 600;
constexpr int kBirds = 50;
constexpr int kShotBirds = 10;
constexpr int kFrames = 8;
constexpr int kShotW = 192;
constexpr int kShotH = 157;
constexpr std::uint32_t kWindowId = 0x52010001;
constexpr std::uint32_t kBoxId = 0x16010002;
constexpr std::uint32_t kLiveTemplateId = 0x16010003;
constexpr std::uint32_t kShotTemplateId = 0x1601001a;

// Pixels a headless backend was given to present from present number `first` on.
std::int64_t PresentedSince(const rt::HeadlessBackend& backend, std::size_t first) {
  std::int64_t n = 0;
  const auto& presents = backend.presents();
  for (std::size_t i = first; i < presents.size(); ++i) {
    for (const rt::Rect& r : presents[i].dirty) n += static_cast<std::int64_t>(r.width()) * r.height();
  }
  return n;
}
constexpr rt::UnitRef kBox{kWindowId, kBoxId};
constexpr rt::UnitRef kLiveTemplate{kWindowId, kLiveTemplateId};
constexpr rt::UnitRef kShotTemplate{kWindowId, kShotTemplateId};

// Runs the runtime's loop on the virtual clock until beat `beat` (64 a second) after `start`.
void WaitForBeat(rt::Runtime& runtime, std::uint32_t start, std::int64_t beat) {
  const std::uint32_t due = start + static_cast<std::uint32_t>(beat * 125 / 8);
  const std::int32_t wait = static_cast<std::int32_t>(due - runtime.Now());
  if (wait > 0) runtime.Delay(wait);
}

// A shot bird's size and shape: an opaque body with a soft edge in a transparent frame.
std::vector<std::uint8_t> ShotBirdPng() {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(kShotW) * kShotH);
  for (int y = 0; y < kShotH; ++y) {
    for (int x = 0; x < kShotW; ++x) {
      const double dx = (x - kShotW / 2.0) / (kShotW * 0.42);
      const double dy = (y - kShotH / 2.0) / (kShotH * 0.38);
      const double d = std::sqrt(dx * dx + dy * dy);
      const double a = std::clamp((1.0 - d) * 12.0, 0.0, 1.0);
      const auto alpha = static_cast<std::uint32_t>(a * 255.0 + 0.5);
      argb[static_cast<std::size_t>(y) * kShotW + x] =
          (alpha << 24) | (static_cast<std::uint32_t>(200 + x % 56) << 16) |
          (static_cast<std::uint32_t>(60 + y % 120) << 8) | 0x20u;
    }
  }
  return fixtures::EncodePngRgba(kShotW, kShotH, argb);
}

// The game's kind of background: a 1200 x 700 baseline JPEG.
std::vector<std::uint8_t> FieldJpeg() {
  return fixtures::EncodeJpeg(1200, 700, fixtures::GradientArgb(1200, 700, false));
}

rt::WindowDescription FieldWindow() {
  rt::WindowDescription d;
  d.windowId = kWindowId;
  d.title = "box bench";
  d.clientSize = {kFieldW, kFieldH};
  d.outerSize = {955, 626};
  d.musicPlayCount = 2;  // no music
  animbox::BoxProperties field;
  field.pic = FieldJpeg();
  field.PicDrawMode = animbox::kPicStretched;
  rt::ControlDescription box;
  box.typeName = animbox::kCartoonBoxTypeName;
  box.controlId = kBoxId;
  box.bounds = {0, 0, kFieldW, kFieldH};
  box.storedData = animbox::WriteBoxProperties(field);
  d.controls.push_back(box);
  sprite::CartoonObjectData live;
  live.angle = 90;
  sprite::CartoonObjectData shot;
  shot.angle = 180;
  shot.TurnType = 2;
  shot.picture = ShotBirdPng();
  const std::pair<std::uint32_t, sprite::CartoonObjectData*> templates[] = {
      {kLiveTemplateId, &live}, {kShotTemplateId, &shot}};
  for (const auto& [id, data] : templates) {
    rt::ControlDescription t;
    t.typeName = sprite::kCartoonObjectTypeName;
    t.controlId = id;
    t.bounds = {0, 0, 10, 10};
    t.visible = false;
    t.storedData = sprite::WriteCartoonObjectData(*data);
    d.controls.push_back(t);
  }
  return d;
}

// The field with its 60 birds, on the virtual clock.
class Scene {
 public:
  Scene() {
    animbox::RegisterCartoonBoxType(runtime_.controlTypes());
    sprite::RegisterCartoonObjectType(runtime_.controlTypes());
    window_ = runtime_.LoadWindow(FieldWindow());
    if (window_ == nullptr) return;
    box_ = animbox::FindCartoonBox(runtime_, kBox);
    if (box_ == nullptr) return;
    box_->KillTimer(animbox::kBoxTimerId);
    start_ = runtime_.Now();
    for (int b = 0; b < kBirds; ++b) birds_.push_back(NewBird(b));
    for (int s = 0; s < kShotBirds; ++s) shots_.push_back(NewShotBird(s));
    runtime_.Delay(20);  // the first full paint is no beat
    ++beat_;
  }
  bool ok() const { return box_ != nullptr; }
  animbox::CartoonBox& box() { return *box_; }
  rt::Window& window() { return *window_; }

  // Moves the virtual clock to the next beat (the loop paints whatever is still invalid).
  void NextBeat() { WaitForBeat(runtime_, start_, ++beat_); }
  // The birds that flew or fell too far are put back, and lost ones made anew.
  void KeepSteady() {
    for (int b = 0; b < kBirds; ++b) {
      animbox::SpriteObject* o = box_->store().FindObject(birds_[b]);
      if (o == nullptr) {
        birds_[b] = NewBird(b);
        continue;
      }
      if (o->PixelLeft() > kFieldW - 130) box_->SetPosition(*o, StartX(b), o->top);
      if (o->advance.state == animbox::kAdvanceIdle) Fly(birds_[b], b);
    }
    for (int s = 0; s < kShotBirds; ++s) {
      animbox::SpriteObject* o = box_->store().FindObject(shots_[s]);
      if (o == nullptr) {
        shots_[s] = NewShotBird(s);
        continue;
      }
      if (o->PixelTop() > kFieldH - kShotH - 20) box_->SetPosition(*o, o->left, 40.0);
      if (o->advance.state == animbox::kAdvanceIdle) Fall(shots_[s]);
    }
  }
  std::size_t PresentCount() const { return backend_.presents().size(); }
  std::int64_t DirtyPixelsSince(std::size_t first) const { return PresentedSince(backend_, first); }

 private:
  static int StartX(int b) { return 5 + (b * 37) % 96; }
  static int StartY(int b) { return 50 + (b * 53) % 251; }

  // As the release thread makes a bird: clone, eight frames, endless animation, flight.
  animbox::ObjectId NewBird(int b) {
    const animbox::ObjectId id =
        animbox::CreateObject(runtime_, kBox, kLiveTemplate, StartX(b), StartY(b));
    for (const auto& file : benchframes::FlightFrames().files) animbox::AddObjectPicture(runtime_, kBox, id, file);
    animbox::PlayAnimation(runtime_, kBox, id, 0, false, 50);
    Fly(id, b);
    return id;
  }
  void Fly(animbox::ObjectId id, int b) {
    animbox::AdvanceRequest r;
    r.step = 10;
    r.interval = 1 + b % 20;
    animbox::AutoAdvance(runtime_, kBox, id, r);
  }
  // As a shot makes one: the shot-bird template at some place, falling, destroyed when stopped.
  animbox::ObjectId NewShotBird(int s) {
    const animbox::ObjectId id =
        animbox::CreateObject(runtime_, kBox, kShotTemplate, 20 + s * 90, 40 + s * 25);
    Fall(id);
    return id;
  }
  void Fall(animbox::ObjectId id) {
    animbox::AdvanceRequest r;
    r.step = 10;
    r.interval = 1;
    r.destroyWhenStopped = true;
    animbox::AutoAdvance(runtime_, kBox, id, r);
  }

  rt::HeadlessBackend backend_;
  rt::Runtime runtime_{backend_};
  rt::Window* window_ = nullptr;
  animbox::CartoonBox* box_ = nullptr;
  std::uint32_t start_ = 0;
  std::int64_t beat_ = 0;
  std::vector<animbox::ObjectId> birds_;
  std::vector<animbox::ObjectId> shots_;
};

void BM_Beat(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("the box could not be created");
    return;
  }
  std::int64_t dirty = 0;
  std::int64_t beats = 0;
  double tickSeconds = 0;
  for (auto _ : state) {
    scene.NextBeat();
    const std::size_t presents = scene.PresentCount();
    const auto t0 = std::chrono::steady_clock::now();
    scene.box().OnTimer(animbox::kBoxTimerId);
    const auto t1 = std::chrono::steady_clock::now();
    scene.window().UpdateNow();
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    tickSeconds += std::chrono::duration<double>(t1 - t0).count();
    dirty += scene.DirtyPixelsSince(presents);
    ++beats;
    scene.KeepSteady();
  }
  const double perBeat = beats > 0 ? 1.0 / static_cast<double>(beats) : 0;
  state.counters["objects"] = static_cast<double>(scene.box().store().objects().size());
  // Pixels composed per beat, and the tick's share of the beat (the rest is the paint).
  state.counters["dirty_px"] = static_cast<double>(dirty) * perBeat;
  state.counters["tick_us"] = tickSeconds * 1e6 * perBeat;
  if (beats > 0 && dirty == 0) state.SkipWithError("the tick moved nothing: no beat was measured");
}
BENCHMARK(BM_Beat)->Name("Beat")->UseManualTime()->MinWarmUpTime(0.3)->Unit(
    benchmark::kMicrosecond);

void BM_FullFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("the box could not be created");
    return;
  }
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFieldW) * kFieldH);
  const rt::Rect all{0, 0, kFieldW, kFieldH};
  animbox::ComposeScratch scratch;  // as the box keeps one between paints
  for (auto _ : state) {
    animbox::ComposeArea(rt::XrgbView(frame, kFieldW, kFieldH), all, scene.box().background(),
                         scene.box().store().objects(), scratch);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  // How many objects are drawn from their spans, and the share of frame pixels those cover.
  double spanned = 0, covered = 0, total = 0, count = 0;
  for (const auto& o : scene.box().store().objects()) {
    const sprite::SpritePicture& p = *o->look.display;
    const sprite::RowSpans* spans = p.spans(o->animation.frameIndex);
    if (spans == nullptr) continue;
    spanned += 1;
    covered += static_cast<double>(spans->CoveredPixels());
    for (std::int32_t y = 0; y < spans->height(); ++y) count += static_cast<double>(spans->Row(y).size());
    total += static_cast<double>(p.width()) * p.height();
  }
  state.counters["objects"] = static_cast<double>(scene.box().store().objects().size());
  state.counters["with_spans"] = spanned;
  state.counters["span_share"] = total > 0 ? covered / total : 0;
  state.counters["spans"] = count;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size() * 4));
}
BENCHMARK(BM_FullFrame)->Name("FullFrame/ours")->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

// The same without objects: what the layer copy alone costs of FullFrame/ours.
void BM_FullFrameLayerOnly(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("the box could not be created");
    return;
  }
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFieldW) * kFieldH);
  const rt::Rect all{0, 0, kFieldW, kFieldH};
  animbox::ComposeScratch scratch;
  for (auto _ : state) {
    animbox::ComposeArea(rt::XrgbView(frame, kFieldW, kFieldH), all, scene.box().background(), {},
                         scratch);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size() * 4));
}
BENCHMARK(BM_FullFrameLayerOnly)->Name("FullFrameLayerOnly")->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state) {
  const std::vector<std::uint32_t> layer(static_cast<std::size_t>(kFieldW) * kFieldH, 0x336699u);
  std::vector<std::uint32_t> frame(layer.size());
  for (auto _ : state) {
    std::memcpy(frame.data(), layer.data(), layer.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size() * 4));
}
BENCHMARK(BM_FrameMemcpy)->Name("FullFrame/reference")->MinWarmUpTime(0.2)->Unit(benchmark::kMicrosecond);

void BM_ObjectAt(benchmark::State& state) {
  Scene scene;
  if (!scene.ok()) {
    state.SkipWithError("the box could not be created");
    return;
  }
  // A grid of points over the whole field, hits and misses alike.
  std::vector<rt::Point> points;
  for (int y = 3; y < kFieldH; y += 23)
    for (int x = 5; x < kFieldW; x += 31) points.push_back({x, y});
  std::size_t i = 0;
  std::int64_t hits = 0;
  for (auto _ : state) {
    const animbox::ObjectId id = scene.box().ObjectAt(points[i].x, points[i].y);
    benchmark::DoNotOptimize(id);
    hits += id > 0 ? 1 : 0;
    i = (i + 1) % points.size();
  }
  state.counters["objects"] = static_cast<double>(scene.box().store().objects().size());
  state.counters["hit_share"] =
      state.iterations() > 0 ? static_cast<double>(hits) / static_cast<double>(state.iterations())
                             : 0;
}
BENCHMARK(BM_ObjectAt)->Name("ObjectAt")->Unit(benchmark::kNanosecond);

// What one rebuild of the field's layer costs (never per paint): decoding the 1200 x 700 JPEG
// and stretching it, and the stretch alone.
void BM_BuildBackground(benchmark::State& state) {
  const std::vector<std::uint8_t> jpeg = FieldJpeg();
  for (auto _ : state) {
    animbox::BackgroundLayer layer = animbox::BuildBackground(
        kFieldW, kFieldH, animbox::kDefaultColorValue, jpeg, animbox::kPicStretched);
    benchmark::DoNotOptimize(layer.pixels().data());
  }
}
BENCHMARK(BM_BuildBackground)->Name("BuildBackground")->Unit(benchmark::kMillisecond);

void BM_StretchSmooth(benchmark::State& state) {
  const std::optional<rt::Bitmap> picture = rt::DecodePicture(FieldJpeg());
  if (!picture) {
    state.SkipWithError("the JPEG did not decode");
    return;
  }
  for (auto _ : state) {
    std::vector<std::uint32_t> out = animbox::StretchSmooth(picture->view(), kFieldW, kFieldH, 0xF0F0F0);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_StretchSmooth)->Name("StretchSmooth")->Unit(benchmark::kMillisecond);

// --- The box at scale --------------------------------------------------------------------------

constexpr int kScaleSide = 12;
constexpr int kScaleFrames = 4;
constexpr int kScaleSpacing = 20;   // lattice pitch: 8-pixel gaps between objects
constexpr int kScaleColumns = 46;
constexpr int kScaleMargin = 40;
constexpr int kScaleStep = 3;       // pixels per beat
constexpr int kScaleSwing = 8;      // beats each way before the headings turn round
constexpr int kScaleCrossing = 16;  // every 16th object moves across the rows

// Four 12 x 12 frames of 10 ms: a disc with transparent corners, a colour per frame.
std::unique_ptr<sprite::SpritePicture> ScaleSprite() {
  std::vector<sprite::SpriteFrame> frames;
  for (int f = 0; f < kScaleFrames; ++f) {
    sprite::SpriteFrame frame;
    frame.delayMs = 10;
    for (int y = 0; y < kScaleSide; ++y) {
      for (int x = 0; x < kScaleSide; ++x) {
        const double dx = x - 5.5, dy = y - 5.5;
        const bool in = dx * dx + dy * dy <= 36.0;
        frame.pixels.push_back(in ? 0x00204080u + static_cast<std::uint32_t>(f) * 0x303030u
                                  : sprite::kEmptyPixel);
      }
    }
    frames.push_back(std::move(frame));
  }
  return std::make_unique<sprite::SpritePicture>(kScaleSide, kScaleSide, std::move(frames));
}

int ScaleRows(int n) { return (n + kScaleColumns - 1) / kScaleColumns; }

rt::WindowDescription ScaleWindow(int n) {
  const int w = kScaleColumns * kScaleSpacing + 2 * kScaleMargin;
  const int h = ScaleRows(n) * kScaleSpacing + 2 * kScaleMargin;
  rt::WindowDescription d;
  d.windowId = kWindowId;
  d.title = "box scale bench";
  d.clientSize = {w, h};
  d.outerSize = {w + 3, h + 26};
  d.musicPlayCount = 2;  // no music
  rt::ControlDescription box;
  box.typeName = animbox::kCartoonBoxTypeName;
  box.controlId = kBoxId;
  box.bounds = {0, 0, w, h};
  box.storedData = animbox::WriteBoxProperties(animbox::BoxProperties{});
  d.controls.push_back(box);
  return d;
}

// N objects on a lattice, all animating and advancing every beat, on the virtual clock.
class ScaleScene {
 public:
  ScaleScene(int n, bool collide) {
    animbox::RegisterCartoonBoxType(runtime_.controlTypes());
    window_ = runtime_.LoadWindow(ScaleWindow(n));
    if (window_ == nullptr) return;
    box_ = animbox::FindCartoonBox(runtime_, kBox);
    if (box_ == nullptr) return;
    box_->KillTimer(animbox::kBoxTimerId);
    const std::unique_ptr<sprite::SpritePicture> sprite = ScaleSprite();
    animbox::ObjectStore& store = box_->store();
    for (int i = 0; i < n; ++i) {
      const int x = kScaleMargin + (i % kScaleColumns) * kScaleSpacing;
      const int y = kScaleMargin + (i / kScaleColumns) * kScaleSpacing;
      const animbox::ObjectId id = store.CreateObject(nullptr, x, y, true, {});
      store.AddDecodedPicture(id, std::make_unique<sprite::SpritePicture>(*sprite), 10);
      animbox::SpriteObject* o = store.FindObject(id);
      if (o == nullptr) return;
      o->collideAllowed = collide;
      o->type = 1 + i % 2;
      o->angle = i % kScaleCrossing == 0 ? 180 : 90;
      store.PlayAnimation(id, 0, false, 0, 0);
      animbox::AdvanceRequest r;
      r.step = kScaleStep;
      store.AutoAdvance(id, r);
    }
    start_ = runtime_.Now();
    runtime_.Delay(20);  // the first full paint is no beat
    complete_ = store.objects().size() == static_cast<std::size_t>(n);
  }
  bool ok() const { return box_ != nullptr && complete_; }
  animbox::CartoonBox& box() { return *box_; }
  rt::Window& window() { return *window_; }

  void NextBeat() { WaitForBeat(runtime_, start_, ++beat_); }
  // Every kScaleSwing beats the headings turn round, so the lattice swings on the spot.
  void KeepSteady() {
    if (beat_ % kScaleSwing != 0) return;
    for (const auto& o : box_->store().objects()) o->angle = (o->angle + 180) % 360;
  }
  std::size_t PresentCount() const { return backend_.presents().size(); }
  std::int64_t DirtyPixelsSince(std::size_t first) const { return PresentedSince(backend_, first); }
  // Objects in contact with another after the last move.
  int Contacts() const {
    int n = 0;
    for (const auto& o : box_->store().objects()) n += o->advance.lastCollidedId != 0 ? 1 : 0;
    return n;
  }

 private:
  rt::HeadlessBackend backend_;
  rt::Runtime runtime_{backend_};
  rt::Window* window_ = nullptr;
  animbox::CartoonBox* box_ = nullptr;
  std::uint32_t start_ = 0;
  std::int64_t beat_ = 0;
  bool complete_ = false;
};

void BM_BoxScale(benchmark::State& state, int n, bool collide, bool tickOnly) {
  ScaleScene scene(n, collide);
  if (!scene.ok()) {
    state.SkipWithError("the box or its objects could not be made");
    return;
  }
  double tickSeconds = 0, paintSeconds = 0;
  std::int64_t beats = 0, contacts = 0, forced = 0, painted = 0;
  for (auto _ : state) {
    double tick = 0, paint = 0;
    for (;;) {
      scene.NextBeat();
      const std::size_t presents = scene.PresentCount();
      const auto t0 = std::chrono::steady_clock::now();
      scene.box().OnTimer(animbox::kBoxTimerId);
      const auto t1 = std::chrono::steady_clock::now();
      const bool forcedPaint = scene.PresentCount() != presents;
      scene.window().UpdateNow();
      const auto t2 = std::chrono::steady_clock::now();
      painted += scene.DirtyPixelsSince(presents);
      tick = std::chrono::duration<double>(t1 - t0).count();
      paint = std::chrono::duration<double>(t2 - t1).count();
      contacts += scene.Contacts();
      ++beats;
      forced += forcedPaint ? 1 : 0;
      scene.KeepSteady();
      // The tick's own work: a beat whose tick forced the 100 ms repaint is left out.
      if (!tickOnly || !forcedPaint) break;
    }
    state.SetIterationTime(tickOnly ? tick : tick + paint);
    tickSeconds += tick;
    paintSeconds += paint;
  }
  const double timed = static_cast<double>(state.iterations());
  const double perTimed = timed > 0 ? 1.0 / timed : 0;
  const double perBeat = beats > 0 ? 1.0 / static_cast<double>(beats) : 0;
  state.counters["tick_us"] = tickSeconds * 1e6 * perTimed;
  state.counters["paint_us"] = paintSeconds * 1e6 * perTimed;
  state.counters["ns_per_object"] =
      (tickOnly ? tickSeconds : tickSeconds + paintSeconds) * 1e9 * perTimed / n;
  state.counters["contacts"] = static_cast<double>(contacts) * perBeat;
  state.counters["forced_paints"] = static_cast<double>(forced) * perBeat;
  state.counters["painted_px"] = static_cast<double>(painted) * perBeat;
}

constexpr int kScaleCounts[] = {50, 500, 5000, 10000};

void BM_BoxScaleCopy(benchmark::State& state, int n) {
  const rt::Size client = ScaleWindow(n).clientSize;
  const std::size_t pixels = static_cast<std::size_t>(client.width) * static_cast<std::size_t>(client.height);
  std::vector<std::uint32_t> from(pixels, 0x00336699u), to(pixels, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}

[[maybe_unused]] const bool kScaleRegistered = [] {
  for (const bool collide : {false, true}) {
    for (const bool tickOnly : {false, true}) {
      for (const int n : kScaleCounts) {
        std::string name = "BoxScale/" + std::to_string(n);
        if (collide) name += "/collide";
        if (tickOnly) name += "/tick";
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          BM_BoxScale(state, n, collide, tickOnly);
        })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
      }
    }
  }
  for (const int n : kScaleCounts) {
    benchmark::RegisterBenchmark(("BoxScaleCopy/" + std::to_string(n)).c_str(),
                                 [=](benchmark::State& state) { BM_BoxScaleCopy(state, n); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

// Every benchmark, the ours/reference ratios, then the scale rows' cost per object.
int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, [](const bench::RatioReporter& r, std::ostream& out) {
    r.PrintScaleRatios(out, "BoxScale", 500, 10000);
  });
}
