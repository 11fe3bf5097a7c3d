// The object template control on the headless backend: creation from stored forms, the picture
// at run time and in design mode, when it is rebuilt, the preview timer, the design-time
// painting, the picture file dialog and the registered type's requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "runtime/text/font.h"
#include "runtime/text/font_record.h"
#include "sprite/cartoon_object.h"
#include "sprite/transforms.h"
#include "support/gif_encoder.h"
#include "support/patterns.h"
#include "support/pixel_compare.h"
#include "support/png_fixtures.h"

namespace {

using sprite::CartoonObject;
using sprite::CartoonObjectData;
using sprite::SpritePicture;
using V = rt::PropertyValue;

constexpr std::uint32_t kWindowId = 0x52010001;
constexpr std::uint32_t kTemplateId = 0x16010003;
constexpr const char* kDesignType = "CartoonObjectInDesigner";

// A picture with a different colour in every pixel and varied alpha, so any flip, turn or scale
// shows.
rt::Bytes GradientPng(int w, int h) { return fixtures::EncodePngRgba(w, h, fixtures::GradientArgb(w, h)); }

SpritePicture Decoded(const CartoonObjectData& d) {
  SpritePicture p;
  // Bytes that do not load leave the empty picture, which is what the template then holds.
  static_cast<void>(p.LoadFromBytes(d.picture, d.TransparentColor, d.AutoGetTransColor));
  return p;
}

// A window with one template in it, at run time or in the designer.
struct Rig {
  explicit Rig(std::uint32_t startTick = 0)
      : backend(rt::HeadlessBackend::Options{.startTick = startTick}), runtime(backend) {
    sprite::RegisterCartoonObjectType(runtime.controlTypes());
    // The designer's host: the same type, created with the design-mode flag.
    const rt::ControlType* real = runtime.controlTypes().Find(sprite::kCartoonObjectTypeName);
    runtime.controlTypes().Register(
        {kDesignType, [create = real->create](const rt::ControlInit& init) {
           rt::ControlInit design = init;
           design.designMode = true;
           return create(design);
         }});
  }

  // Loads the window; the template sits at `bounds`. Null when loading failed.
  CartoonObject* Load(const CartoonObjectData& data, bool design,
                      rt::Rect bounds = rt::Rect::FromSize(4, 6, 21, 16)) {
    return LoadStored(sprite::WriteCartoonObjectData(data), design, bounds);
  }
  CartoonObject* LoadStored(rt::Bytes stored, bool design, rt::Rect bounds) {
    rt::WindowDescription w;
    w.windowId = kWindowId;
    w.title = "form";
    w.clientSize = {40, 30};
    w.outerSize = {43, 56};
    rt::ControlDescription c;
    c.typeName = design ? kDesignType : sprite::kCartoonObjectTypeName;
    c.controlId = kTemplateId;
    c.bounds = bounds;
    c.storedData = std::move(stored);
    w.controls.push_back(std::move(c));
    window = runtime.LoadWindow(w);
    if (window == nullptr) return nullptr;
    return sprite::FindCartoonObject(runtime, {kWindowId, kTemplateId});
  }

  // The window's composed pixels after painting what is invalid.
  std::vector<std::uint32_t> Pixels() {
    window->UpdateNow();
    const rt::ConstXrgbView fb = window->framebuffer();
    return {fb.data(), fb.data() + static_cast<std::ptrdiff_t>(fb.width()) * fb.height()};
  }

  rt::HeadlessBackend backend;
  rt::Runtime runtime;
  rt::Window* window = nullptr;
};

TEST(CartoonObjectCreate, RefusedDataMakesNoControl) {
  Rig rig;
  rt::Bytes v4 = sprite::WriteCartoonObjectData({});
  v4[0] = 4;
  EXPECT_EQ(rig.LoadStored(v4, false, rt::Rect::FromSize(0, 0, 5, 5)), nullptr);
  EXPECT_EQ(rig.window, nullptr);
  rt::Bytes cut = sprite::WriteCartoonObjectData({});
  cut.pop_back();
  EXPECT_EQ(rig.LoadStored(cut, true, rt::Rect::FromSize(0, 0, 5, 5)), nullptr);
  // The factory itself answers none, with or without a window.
  rt::ControlInit init;
  init.storedData = v4;
  EXPECT_EQ(rig.runtime.controlTypes().Find(sprite::kCartoonObjectTypeName)->create(init), nullptr);
}

TEST(CartoonObjectCreate, EmptyDataIsTheDefaultTemplateAndRequestsReachIt) {
  Rig rig;
  CartoonObject* t = rig.LoadStored({}, false, rt::Rect::FromSize(0, 0, 5, 5));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->data(), CartoonObjectData{});
  EXPECT_TRUE(t->picture().empty());
  const rt::UnitRef unit{kWindowId, kTemplateId};
  rig.runtime.SetProperty(unit, int{rt::kFirstOwnProperty} + sprite::kObjAngle, V::Int(500));
  EXPECT_EQ(rig.runtime.GetProperty(unit, int{rt::kFirstOwnProperty} + sprite::kObjAngle), V::Int(360));
  EXPECT_EQ(t->AllData(), sprite::WriteCartoonObjectData(t->data()));
  EXPECT_FALSE(t->GetOwnProperty(24));
}

TEST(CartoonObjectCreate, FindCartoonObjectNamesOnlyTemplates) {
  Rig rig;
  rig.runtime.controlTypes().Register(
      {"Other", [](const rt::ControlInit& init) { return std::make_unique<rt::Control>(init); }});
  rt::WindowDescription w;
  w.windowId = kWindowId;
  w.clientSize = {20, 20};
  w.controls.push_back({.typeName = sprite::kCartoonObjectTypeName, .controlId = 1});
  w.controls.push_back({.typeName = "Other", .controlId = 2});
  ASSERT_NE(rig.runtime.LoadWindow(w), nullptr);
  EXPECT_NE(sprite::FindCartoonObject(rig.runtime, {kWindowId, 1}), nullptr);
  EXPECT_EQ(sprite::FindCartoonObject(rig.runtime, {kWindowId, 2}), nullptr);  // another type
  EXPECT_EQ(sprite::FindCartoonObject(rig.runtime, {kWindowId, 3}), nullptr);  // no control
  EXPECT_EQ(sprite::FindCartoonObject(rig.runtime, {kWindowId + 1, 1}), nullptr);
}

// The design-mode preview against the transforms applied by hand in their order; at run time
// the picture is the decoded one whatever the settings.
TEST(CartoonObjectPicture, DesignModeTransformsInOrderRunTimeKeepsThePictureAsDecoded) {
  struct Case {
    const char* name;
    int turnType, angle;
    bool rotateFollow;
    int zoom, trendDepth, light;
  };
  const Case cases[] = {
      {"everything", 1, 30, true, 1500, 40, -20},
      {"upside down, quarter turn, half size", 2, 90, true, 500, 0, 0},
      {"angle without RotateFollow does not turn", 3, 45, false, 1000, 0, 25},
      {"zoom 0 leaves the size", 0, 0, false, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartoonObjectData d;
    d.picture = GradientPng(7, 5);
    d.TransparentColor = 0x0000FF;  // a key, so that trend and light must skip key pixels
    d.TurnType = c.turnType;
    d.angle = c.angle;
    d.RotateFollow = c.rotateFollow ? 7 : 0;  // any value but 0 turns
    d.zoom = c.zoom;
    d.TrendColor = 0x3366CC;
    d.TrendDepth = c.trendDepth;
    d.light = c.light;

    SpritePicture expected = Decoded(d);
    ASSERT_FALSE(expected.empty());
    Rig runTime;
    CartoonObject* r = runTime.Load(d, false);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->picture().SameAs(&expected));

    sprite::Flip(expected, c.turnType);
    if (c.rotateFollow && c.angle != 0) expected = *sprite::Rotated(expected, c.angle);
    sprite::Zoom(expected, c.zoom, c.zoom);
    sprite::ApplyTrendColor(expected, 0x3366CC, c.trendDepth);
    sprite::ApplyLight(expected, c.light);
    Rig design;
    CartoonObject* t = design.Load(d, true);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->picture().SameAs(&expected))
        << t->picture().width() << " x " << t->picture().height() << ", expected "
        << expected.width() << " x " << expected.height();
  }
}

TEST(CartoonObjectPicture, ZoomOneEmptiesA192WidePictureInDesignModeOnly) {
  CartoonObjectData d;
  d.picture = GradientPng(192, 2);
  d.zoom = 1;
  Rig design;
  CartoonObject* t = design.Load(d, true);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->picture().empty());
  Rig runTime;
  EXPECT_EQ(runTime.Load(d, false)->picture().width(), 192);
}

TEST(CartoonObjectPicture, TextWinsOverThePictureAndUsesTheFontRecord) {
  rt::FontRecord record;
  record.height = -20;
  const auto recordBytes = record.Serialize();
  CartoonObjectData d;
  d.text = "鸟\nAB";
  d.TextColor = 0x0000FF;
  d.picture = GradientPng(7, 5);
  for (bool withFont : {false, true}) {
    SCOPED_TRACE(withFont ? "60-byte font" : "default font");
    d.font = withFont ? rt::Bytes(recordBytes.begin(), recordBytes.end()) : rt::Bytes(7, 1);
    SpritePicture expected;
    ASSERT_TRUE(expected.RenderText(d.text, withFont ? rt::Font::Create(record).get() : nullptr,
                                    0x0000FF));
    Rig rig;
    CartoonObject* t = rig.Load(d, false);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->picture().SameAs(&expected));
    // Neither is offered to the designer while the other is set.
    EXPECT_FALSE(t->PropertyEnabled(sprite::kObjText));
    EXPECT_FALSE(t->PropertyEnabled(sprite::kObjPicture));
  }
}

// After every write the template shows what a template loaded with the written settings shows,
// so a write that shapes the picture is seen at once and one that does not leaves it as it was.
TEST(CartoonObjectPicture, AWriteShowsWhatTheWrittenSettingsShow) {
  rt::FontRecord record;
  record.height = -20;
  const auto recordBytes = record.Serialize();
  const rt::Bytes otherPng = GradientPng(3, 3);
  struct Case {
    int index;
    V value;
    bool design;
    bool withText;  // the template shows the text "Hi" instead of its picture
    bool changes;   // what it shows differs from before the write
  };
  const std::vector<Case> cases = {
      {sprite::kObjPicture, V::FromBytes(otherPng), false, false, true},
      {sprite::kObjAutoGetTransColor, V::Int(7), false, false, true},
      {sprite::kObjTransparentColor, V::Int(0x00FF00), false, false, true},
      {sprite::kObjTextColor, V::Int(0x0000FF), false, true, false},  // equal to the old value
      {sprite::kObjTextColor, V::Int(0x00FF00), false, true, true},
      {sprite::kObjFont, V::FromBytes(recordBytes), false, true, true},
      {sprite::kObjFont, V::FromBytes(rt::Bytes(59, 0)), false, true, false},
      {sprite::kObjTrendDepth, V::Int(50), false, false, false},  // run time: no transforms
      {sprite::kObjLight, V::Int(50), false, false, false},
      {sprite::kObjZoom, V::Int(2000), false, false, false},
      {sprite::kObjTurnType, V::Int(1), false, false, false},
      {sprite::kObjTrendDepth, V::Int(50), true, false, true},
      {sprite::kObjTrendColor, V::Int(0x00FF00), true, false, true},  // TrendDepth is 10 here
      {sprite::kObjLight, V::Int(5), true, false, false},             // equal to the old value
      {sprite::kObjLight, V::Int(50), true, false, true},
      {sprite::kObjAngle, V::Int(500), true, false, false},  // limited to 360, the old value
      {sprite::kObjAngle, V::Int(90), true, false, true},
      {sprite::kObjRotateFollow, V::Int(1), true, false, false},
      {sprite::kObjRotateFollow, V::Int(0), true, false, false},  // a turn of 360 is none
      {sprite::kObjZoom, V::Int(1000), true, false, false},
      {sprite::kObjZoom, V::Int(2000), true, false, true},
      {sprite::kObjTurnType, V::Int(2), true, false, true},
      {sprite::kObjAlpha, V::Int(50), true, false, false},
      {sprite::kObjPlayGIF, V::Int(1), true, false, false},
      {sprite::kObjGIFDelay, V::Int(9), true, false, false},
      {sprite::kObjGIFAutoDestroy, V::Int(9), true, false, false},
      {sprite::kObjLayer, V::Int(9), true, false, false},
      {sprite::kObjExistTime, V::Int(9), true, false, false},
      {sprite::kObjCreateSound, V::FromBytes(otherPng), true, false, false},
      {sprite::kObjDestroySound, V::FromBytes(otherPng), true, false, false},
      {sprite::kObjCollideAllowed, V::Int(1), true, false, false},
      {sprite::kObjCollidedSound, V::FromBytes(otherPng), true, false, false},
      {sprite::kObjType, V::Int(9), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "property " << c.index << (c.design ? " in design" : ""));
    CartoonObjectData d;
    d.picture = GradientPng(6, 4);
    if (c.withText) d.text = "Hi";
    d.TextColor = 0x0000FF;
    d.TrendDepth = 10;
    d.light = 5;
    d.angle = 360;
    d.RotateFollow = true;
    Rig rig;
    CartoonObject* t = rig.Load(d, c.design);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->picture().empty());
    const SpritePicture before = t->picture();
    t->SetOwnProperty(c.index, c.value);
    Rig fresh;
    const CartoonObject* written = fresh.Load(t->data(), c.design);
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(t->picture().SameAs(&written->picture()));
    EXPECT_EQ(!t->picture().SameAs(&before), c.changes);
  }
}

TEST(CartoonObjectPicture, AWrittenTextReplacesThePictureAndClearingItBringsThePictureBack) {
  CartoonObjectData d;
  d.picture = GradientPng(6, 4);
  Rig rig;
  CartoonObject* t = rig.Load(d, false);
  ASSERT_NE(t, nullptr);
  t->SetOwnProperty(sprite::kObjText, V::Text("Hi"));
  SpritePicture text;
  ASSERT_TRUE(text.RenderText("Hi", nullptr, 0));
  EXPECT_TRUE(t->picture().SameAs(&text));
  t->SetOwnProperty(sprite::kObjText, V::Text(""));
  const SpritePicture decoded = Decoded(d);
  EXPECT_TRUE(t->picture().SameAs(&decoded));
  t->SetOwnProperty(sprite::kObjPicture, V::FromBytes(rt::Bytes{'x', 'y'}));  // undecodable
  EXPECT_TRUE(t->picture().empty());
}

// Three frames of 100 ms; frame 0 carries GIFDelay extra.
SpritePicture ThreeFrames() {
  std::vector<sprite::SpriteFrame> frames;
  for (std::uint32_t i = 0; i < 3; ++i)
    frames.push_back({sprite::kNoColorKey, 100, std::vector<std::uint32_t>(4, i)});
  return SpritePicture(2, 2, std::move(frames));
}

// Steps the loop a millisecond at a time and notes the tick of every change of preview frame.
std::vector<std::pair<std::uint32_t, int>> WatchFrames(Rig& rig, const CartoonObject& t, int ms) {
  std::vector<std::pair<std::uint32_t, int>> changes;
  int shown = t.previewFrame();
  for (int i = 0; i < ms; ++i) {
    rig.runtime.Delay(1);
    if (t.previewFrame() != shown) {
      shown = t.previewFrame();
      changes.emplace_back(rig.runtime.Now(), shown);
    }
  }
  return changes;
}

TEST(CartoonObjectPreview, FrameZeroWaitsItsDelayPlusGIFDelayTheOthersTheirDelay) {
  // The same run from tick 0 and from just before the tick count wraps.
  for (std::uint32_t start : {0u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    CartoonObjectData d;
    d.PlayGIF = true;
    d.GIFDelay = 500;
    Rig rig(start);
    CartoonObject* t = rig.Load(d, true);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->previewRunning());  // no picture, no timer
    t->RebuildFromDecoded(ThreeFrames());
    ASSERT_TRUE(t->previewRunning());
    const std::uint32_t began = rig.runtime.Now();
    const auto changes = WatchFrames(rig, *t, 1500);
    ASSERT_GE(changes.size(), 4u);
    // The timer is served on the 64 Hz beat, so a frame ends on the first beat after its wait.
    auto lasted = [&](std::size_t i) {
      return rt::TickDiff(changes[i].first, i == 0 ? began : changes[i - 1].first);
    };
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_EQ(changes[1].second, 2);
    EXPECT_EQ(changes[2].second, 0);
    EXPECT_EQ(changes[3].second, 1);
    EXPECT_GE(lasted(0), 600);
    EXPECT_LT(lasted(0), 600 + 16);
    for (std::size_t i : {1u, 2u}) {
      EXPECT_GE(lasted(i), 100) << i;
      EXPECT_LT(lasted(i), 100 + 16) << i;
    }
    EXPECT_GE(lasted(3), 600);
  }
}

// A GIF of three 2 x 2 frames of 100 ms each, every frame in a colour of its own.
rt::Bytes ThreeFrameGif() {
  testgif::GifWriter gif(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}});
  for (std::uint8_t i = 0; i < 3; ++i) {
    gif.Control({.delay = 10});
    testgif::GifImage image;
    image.width = image.height = 2;
    image.indices.assign(4, i);
    gif.Image(image);
  }
  return gif.Trailer().bytes();
}

TEST(CartoonObjectPreview, AThreeFrameGifPreviewsFrameZeroFor600MsAndTheOthersFor100) {
  CartoonObjectData d;
  d.picture = ThreeFrameGif();
  d.PlayGIF = true;
  d.GIFDelay = 500;
  Rig rig;
  CartoonObject* t = rig.Load(d, true);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->picture().frameCount(), 3);
  ASSERT_TRUE(t->previewRunning());
  const std::uint32_t began = rig.runtime.Now();
  const auto changes = WatchFrames(rig, *t, 1000);
  ASSERT_GE(changes.size(), 3u);
  const std::int32_t ends[] = {rt::TickDiff(changes[0].first, began),
                               rt::TickDiff(changes[1].first, changes[0].first),
                               rt::TickDiff(changes[2].first, changes[1].first)};
  // Each wait ends on the first 64 Hz beat after it.
  EXPECT_GE(ends[0], 600);
  EXPECT_LT(ends[0], 616);
  for (int i : {1, 2}) {
    EXPECT_GE(ends[i], 100) << i;
    EXPECT_LT(ends[i], 116) << i;
  }
  // The preview paints the frame it is on: frame 2 is blue.
  while (t->previewFrame() != 2) rig.runtime.Delay(1);
  const auto fb = rig.Pixels();
  EXPECT_EQ(fb[static_cast<std::size_t>(6 + 7) * 40 + 4 + 9], 0x0000FFu);
}

TEST(CartoonObjectPreview, PlayGIFStartsAndStopsItOnlyInDesignModeWithSeveralFrames) {
  CartoonObjectData d;
  d.GIFDelay = 0;
  Rig rig;
  CartoonObject* t = rig.Load(d, true);
  ASSERT_NE(t, nullptr);
  t->RebuildFromDecoded(ThreeFrames());
  EXPECT_FALSE(t->previewRunning());
  EXPECT_TRUE(WatchFrames(rig, *t, 300).empty());
  t->SetOwnProperty(sprite::kObjPlayGIF, V::Int(-1));  // any value but 0 plays
  EXPECT_TRUE(t->previewRunning());
  EXPECT_FALSE(WatchFrames(rig, *t, 300).empty());
  t->SetOwnProperty(sprite::kObjPlayGIF, V::Int(0));
  EXPECT_FALSE(t->previewRunning());
  const int stoppedAt = t->previewFrame();
  EXPECT_TRUE(WatchFrames(rig, *t, 300).empty());
  EXPECT_EQ(t->previewFrame(), stoppedAt);  // stopping keeps the frame; only a rebuild resets it
  ASSERT_NE(stoppedAt, 0);
  t->RebuildFromDecoded(ThreeFrames());
  EXPECT_EQ(t->previewFrame(), 0);

  // One frame never animates; a run-time template never does.
  d.PlayGIF = true;
  t->RebuildFromDecoded(SpritePicture(2, 2, {{sprite::kNoColorKey, 0, std::vector<std::uint32_t>(4)}}));
  EXPECT_FALSE(t->previewRunning());
  Rig runTime;
  CartoonObject* r = runTime.Load(d, false);
  ASSERT_NE(r, nullptr);
  r->RebuildFromDecoded(ThreeFrames());
  EXPECT_FALSE(r->previewRunning());
  r->SetOwnProperty(sprite::kObjPlayGIF, V::Int(1));
  EXPECT_FALSE(r->previewRunning());
}

// What the template's rectangle should show: the dotted canvas, the picture's opaque pixels at
// (left, top) and a red frame two pixels wide just outside it.
std::vector<std::uint32_t> ExpectedPreview(int w, int h, int left, int top, int pw, int ph,
                                           const std::function<std::uint32_t(int, int)>& at) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = (x % 4 == 3 && y % 4 == 3) ? 0xC0C0C0 : 0xFFFFFF;
      const bool inX = x >= left && x < left + pw, inY = y >= top && y < top + ph;
      if (inX && inY) v = at(x - left, y - top);
      else if (x >= left - 2 && x < left + pw + 2 && y >= top - 2 && y < top + ph + 2) v = 0xFF0000;
      out.push_back(v);
    }
  }
  return out;
}

std::vector<std::uint32_t> Cut(const std::vector<std::uint32_t>& fb, int stride, rt::Rect r) {
  std::vector<std::uint32_t> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(fb[static_cast<std::size_t>(y) * stride + x]);
  return out;
}

TEST(CartoonObjectPaint, DesignModeDrawsCanvasCentredPictureAndRedOutline) {
  // Opaque pixels, so the picture shows exactly at alpha 0; one pixel is the key colour.
  std::vector<std::uint32_t> argb(5 * 3);
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x0B0D11);
  argb[7] = 0xFF00FF00;  // green: drawn as the canvas below
  CartoonObjectData d;
  d.picture = fixtures::EncodePngRgba(5, 3, argb);
  d.TransparentColor = 0x00FF00;
  const rt::Rect bounds = rt::Rect::FromSize(4, 6, 21, 16);  // odd sizes: halves truncate
  Rig rig;
  ASSERT_NE(rig.Load(d, true, bounds), nullptr);
  const auto fb = rig.Pixels();
  const int left = (21 - 5) / 2, top = (16 - 3) / 2;
  const auto expected = ExpectedPreview(21, 16, left, top, 5, 3, [&](int x, int y) {
    const std::uint32_t v = argb[static_cast<std::size_t>(y) * 5 + x] & 0xFFFFFF;
    if (v != 0x00FF00) return v;
    const int cx = x + left, cy = y + top;
    return (cx % 4 == 3 && cy % 4 == 3) ? 0xC0C0C0u : 0xFFFFFFu;
  });
  EXPECT_TRUE(testing_support::SamePixels(expected, Cut(fb, 40, bounds), 21));
  // Around the template the window's own background is untouched.
  EXPECT_EQ(fb[0], rt::kButtonFaceColor);
}

TEST(CartoonObjectPaint, AlphaBlendsOverTheCanvasAndAnEmptyPictureLeavesJustTheCanvas) {
  CartoonObjectData d;
  d.picture = fixtures::EncodePngRgba(2, 2, std::vector<std::uint32_t>(4, 0xFF000000));  // black
  d.alpha = 50;
  const rt::Rect bounds = rt::Rect::FromSize(0, 0, 8, 8);
  Rig rig;
  CartoonObject* t = rig.Load(d, true, bounds);
  ASSERT_NE(t, nullptr);
  // a = MulDiv(50, 255, 100) = 128: white + MulDiv(0 - 255, 127, 255) = 128 in each channel,
  // silver (192) + MulDiv(0 - 192, 127, 255) = 96 on the dot at (3, 3).
  auto expected = ExpectedPreview(8, 8, 3, 3, 2, 2, [](int x, int y) {
    return x == 0 && y == 0 ? 0x606060u : 0x808080u;
  });
  EXPECT_TRUE(testing_support::SamePixels(expected, Cut(rig.Pixels(), 40, bounds), 8));

  t->SetOwnProperty(sprite::kObjAlpha, V::Int(100));  // invisible: only the outline remains
  expected = ExpectedPreview(8, 8, 3, 3, 2, 2, [](int x, int y) {
    return (x + 3) % 4 == 3 && (y + 3) % 4 == 3 ? 0xC0C0C0u : 0xFFFFFFu;
  });
  EXPECT_TRUE(testing_support::SamePixels(expected, Cut(rig.Pixels(), 40, bounds), 8));

  t->SetOwnProperty(sprite::kObjPicture, V::FromBytes({}));
  expected = ExpectedPreview(8, 8, 100, 100, 0, 0, [](int, int) { return 0u; });
  EXPECT_TRUE(testing_support::SamePixels(expected, Cut(rig.Pixels(), 40, bounds), 8));
}

TEST(CartoonObjectPaint, APictureLargerThanTheControlIsClippedAndARunTimeTemplatePaintsNothing) {
  CartoonObjectData d;
  d.picture = fixtures::EncodePngRgba(12, 12, std::vector<std::uint32_t>(144, 0xFF102030));
  const rt::Rect bounds = rt::Rect::FromSize(10, 10, 6, 6);
  Rig design;
  ASSERT_NE(design.Load(d, true, bounds), nullptr);
  // left = top = (6 - 12) / 2 = -3: the picture covers the whole control.
  EXPECT_TRUE(testing_support::SamePixels(std::vector<std::uint32_t>(36, 0x102030),
                                          Cut(design.Pixels(), 40, bounds), 6));
  Rig runTime;
  ASSERT_NE(runTime.Load(d, false, bounds), nullptr);
  EXPECT_TRUE(testing_support::SamePixels(std::vector<std::uint32_t>(36, rt::kButtonFaceColor),
                                          Cut(runTime.Pixels(), 40, bounds), 6));
}

// A file of its own under the temporary directory, removed at the end.
struct TempFile {
  explicit TempFile(const rt::Bytes& bytes)
      : path(std::filesystem::temp_directory_path() /
             ("cartoon_object_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(path); }
  std::filesystem::path path;
};

TEST(CartoonObjectEditCustomData, AConfirmedFileBecomesThePicture) {
  const rt::Bytes png = GradientPng(4, 4);
  TempFile good(png);
  TempFile empty({});
  CartoonObjectData d;
  d.picture = GradientPng(2, 2);
  Rig rig;
  CartoonObject* t = rig.Load(d, true);
  ASSERT_NE(t, nullptr);

  EXPECT_FALSE(t->EditCustomData());  // nothing scripted: nothing chosen
  EXPECT_EQ(t->data().picture, d.picture);

  rig.backend.ScriptFileChoice(good.path.string());
  EXPECT_TRUE(t->EditCustomData());
  EXPECT_EQ(t->data().picture, png);
  EXPECT_EQ(t->picture().width(), 4);

  rig.backend.ScriptFileChoice(std::nullopt);  // the user cancels
  EXPECT_FALSE(t->EditCustomData());
  EXPECT_EQ(t->data().picture, png);

  for (const std::string& path : {empty.path.string(), good.path.string() + ".missing",
                                  std::filesystem::temp_directory_path().string()}) {
    SCOPED_TRACE(path);
    t->SetOwnProperty(sprite::kObjPicture, V::FromBytes(png));
    rig.backend.ScriptFileChoice(path);
    EXPECT_TRUE(t->EditCustomData());  // confirmed, but nothing could be read
    EXPECT_TRUE(t->data().picture.empty());
    EXPECT_TRUE(t->picture().empty());
  }

  ASSERT_FALSE(rig.backend.fileChoices().empty());
  EXPECT_EQ(rig.backend.fileChoices()[0].title, "请输入图片文件的名称:");
  EXPECT_EQ(rig.backend.fileChoices()[0].filter,
            "所有图片文件 (*.JPG;*.PNG;*.BMP;*.GIF;*.ICO;*.CUR)|*.JPG;*.PNG;*.BMP;*.GIF;*.ICO;*.CUR|"
            "JPG图片 (*.JPG)|*.JPG|PNG图片 (*.PNG)|*.PNG|BMP图片 (*.BMP)|*.BMP|GIF图片 (*.GIF)|*.GIF|"
            "图标 (*.ICO)|*.ICO|鼠标指针 (*.CUR)|*.CUR|所有文件 (*.*)|*.*||");
}

TEST(CartoonObjectEditCustomData, APlatformWithoutAFileChooserChoosesNothing) {
  rt::HeadlessBackend headless;
  rt::Backend& plain = headless;
  EXPECT_EQ(plain.rt::Backend::ChooseFileToOpen("t", "f"), std::nullopt);
}

TEST(CartoonObjectConvertTexts, TheRegisteredTypeConvertsItsStoredForm) {
  Rig rig;
  const rt::ControlType* type = rig.runtime.controlTypes().Find(sprite::kCartoonObjectTypeName);
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->convertTexts);
  CartoonObjectData d;
  d.text = "a";
  const auto out = type->convertTexts(sprite::WriteCartoonObjectData(d),
                                      [](std::string_view s) { return std::string(s) + "b"; });
  ASSERT_TRUE(out);
  EXPECT_EQ(sprite::ReadCartoonObjectData(*out)->text, "ab");
  EXPECT_FALSE(type->convertTexts(rt::Bytes{9, 0, 0, 0}, nullptr));
}

}  // namespace
