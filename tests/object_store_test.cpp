// The animation box's object store: ids, layer order, cloning from templates, display pictures,
// pictures added to objects, animation and advance settings, paths, destruction and its events.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animbox/box_limits.h"
#include "animbox/path_points.h"
#include "animbox_fixture.h"
#include "sprite/transforms.h"
#include "support/pixel_compare.h"

namespace {

using animbox::CartoonBox;
using animbox::kObjectDestroyingEvent;
using animbox::ObjectId;
using animbox::SpriteObject;
using boxtest::BoxWindow;
using boxtest::SolidPng;

std::vector<ObjectId> IdsInOrder(const CartoonBox& box) {
  std::vector<ObjectId> ids;
  for (const auto& o : box.objects()) ids.push_back(o->id);
  return ids;
}

sprite::CartoonObjectData WithPicture(std::vector<std::uint8_t> png) {
  sprite::CartoonObjectData d;
  d.picture = std::move(png);
  return d;
}

TEST(ObjectIds, StartAtOneAndAreNeverReused) {
  BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  EXPECT_EQ(w.box->CreateObject(nullptr, 0, 0, true, {}), 1);
  EXPECT_EQ(w.box->DestroyById(1), animbox::kAllWell);
  EXPECT_TRUE(w.box->objects().empty());
  EXPECT_EQ(w.box->CreateObject(nullptr, 0, 0, true, {}), 2);
  EXPECT_EQ(w.box->FindObject(2)->id, 2);
  EXPECT_EQ(w.box->FindObject(1), nullptr);
  EXPECT_EQ(w.box->FindObject(0), nullptr);
  EXPECT_EQ(w.box->FindObject(-2), nullptr);
  EXPECT_EQ(w.box->IndexOf(1), -1);
}

// The last id is INT32_MAX; after it CreateObject makes nothing, so no id is ever handed out
// twice (a handler that destroys and recreates objects must never meet an old id again).
TEST(ObjectIds, OnceUsedUpCreateObjectMakesNothingAndGivesZero) {
  BoxWindow w;
  w.box->StartIdsAt(INT32_MAX - 1);
  EXPECT_EQ(w.box->CreateObject(nullptr, 0, 0, true, "a"), INT32_MAX - 1);
  EXPECT_EQ(animbox::CreateObject(w.runtime, boxtest::kBox, std::nullopt, 0, 0), INT32_MAX);
  EXPECT_EQ(w.box->nextId(), 0);
  EXPECT_EQ(w.box->DestroyById(INT32_MAX - 1), animbox::kAllWell);
  EXPECT_EQ(w.box->CreateObject(nullptr, 0, 0, true, "b"), 0);
  EXPECT_EQ(animbox::CreateObject(w.runtime, boxtest::kBox, std::nullopt, 0, 0), 0);
  ASSERT_EQ(IdsInOrder(*w.box), std::vector<ObjectId>{INT32_MAX});
  EXPECT_EQ(w.box->pool().entryCount(), 0u);
}

TEST(ObjectStore, StaysSortedByLayerWithTheNewestLastWithinALayer) {
  // Templates 0..3 carry layers -1, 0, 1 and 2.
  std::vector<sprite::CartoonObjectData> templates(4);
  for (int i = 0; i < 4; ++i) templates[static_cast<std::size_t>(i)].layer = i - 1;
  struct Case {
    std::vector<int> layers;          // the layer of each object, in creation order
    std::vector<ObjectId> expected;   // ids in list order
  };
  const Case cases[] = {
      {{1, 0, 1}, {2, 1, 3}},
      {{0, 0, 0}, {1, 2, 3}},
      {{2, -1, 2, 0, -1}, {2, 5, 4, 1, 3}},
      {{-1, 2, 1, 0}, {1, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    BoxWindow w(templates);
    ASSERT_NE(w.box, nullptr);
    for (int layer : c.layers) w.box->CreateObject(w.Template(layer + 1), 0, 0, true, {});
    EXPECT_EQ(IdsInOrder(*w.box), c.expected) << "first layers " << c.layers[0];
  }
}

TEST(ObjectStore, GettersTruncateTowardZeroAndGiveZeroForMissingIds) {
  BoxWindow w;
  ObjectId id = w.box->CreateObject(nullptr, 5, 6, true, {});
  struct Case {
    double left, top;
    std::int32_t expectLeft, expectTop;
  };
  for (const Case& c : {Case{-3.7, 2.9, -3, 2}, Case{3.7, -0.5, 3, 0}, Case{-0.99, -12.01, 0, -12}}) {
    w.box->FindObject(id)->left = c.left;
    w.box->FindObject(id)->top = c.top;
    EXPECT_EQ(w.box->GetObjectLeft(id), c.expectLeft) << c.left;
    EXPECT_EQ(w.box->GetObjectTop(id), c.expectTop) << c.top;
  }
  EXPECT_EQ(w.box->GetObjectLeft(id + 1), 0);
  EXPECT_EQ(w.box->GetObjectTop(0), 0);
}

TEST(CreateObject, BlankObjectHasTheDefaults) {
  BoxWindow w;
  ObjectId id = w.box->CreateObject(nullptr, -4, 9, false, "blank");
  const SpriteObject& o = *w.box->FindObject(id);
  EXPECT_EQ(o.left, -4.0);
  EXPECT_EQ(o.top, 9.0);
  EXPECT_FALSE(o.visible);
  EXPECT_EQ(o.name, "blank");
  EXPECT_EQ(o.TrendColor, 0xFFFFFF);
  EXPECT_EQ(o.zoomX, 1000);
  EXPECT_EQ(o.zoomY, 1000);
  EXPECT_EQ(o.sourcePicture, nullptr);
  EXPECT_EQ(o.displayPicture, nullptr);
  EXPECT_EQ(o.expiryTick, 0u);
  EXPECT_EQ(o.advanceState, animbox::kAdvanceIdle);
  EXPECT_FALSE(o.animating);
  EXPECT_EQ(o.type, 0);
  EXPECT_EQ(o.layer, 0);
  EXPECT_TRUE(w.plays().empty());
}

TEST(CreateObject, CopiesTheTemplateAndPlaysItsCreateSoundOnce) {
  sprite::CartoonObjectData d = WithPicture(SolidPng(6, 4, 0xFF336699));
  d.type = 7;
  d.PlayGIF = true;
  d.GIFAutoDestroy = 2;
  d.GIFDelay = 30;
  d.TrendColor = 0x123456;
  d.TrendDepth = 20;
  d.light = -10;
  d.alpha = 40;
  d.zoom = 2000;
  d.layer = 3;
  d.angle = 45;
  d.TurnType = 1;
  d.CollideAllowed = true;
  d.ExistTime = 500;
  d.CreateSound = {1, 2, 3, 4, 5};
  d.DestroySound = {9, 9};
  d.CollidedSound = {7, 7, 7};
  BoxWindow w({d});
  ASSERT_NE(w.box, nullptr);
  const std::uint32_t now = w.runtime.Now();
  ObjectId id = w.box->CreateObject(w.Template(0), 11, 12, true, "bird");
  const SpriteObject& o = *w.box->FindObject(id);
  EXPECT_EQ(o.type, 7);
  EXPECT_TRUE(o.animating);
  EXPECT_EQ(o.loopsLeft, 2);
  EXPECT_TRUE(o.destroyAfterLoops);
  EXPECT_EQ(o.loopDelay, 30);
  EXPECT_EQ(o.frameDelayExtra, 0);
  EXPECT_EQ(o.frameIndex, 0);
  EXPECT_EQ(o.frameStartTick, 0u);
  EXPECT_EQ(o.TrendColor, 0x123456);
  EXPECT_EQ(o.TrendDepth, 20);
  EXPECT_EQ(o.light, -10);
  EXPECT_EQ(o.alpha, 40);
  EXPECT_EQ(o.zoomX, 2000);
  EXPECT_EQ(o.zoomY, 2000);
  EXPECT_EQ(o.layer, 3);
  EXPECT_EQ(o.angle, 45);
  EXPECT_FALSE(o.RotateFollow);
  EXPECT_EQ(o.TurnType, 1);
  EXPECT_TRUE(o.CollideAllowed);
  EXPECT_EQ(o.expiryTick, now + 500);
  EXPECT_EQ(o.name, "bird");
  ASSERT_NE(o.DestroySound, nullptr);
  EXPECT_EQ(*o.DestroySound, d.DestroySound);
  ASSERT_NE(o.CollidedSound, nullptr);
  EXPECT_EQ(*o.CollidedSound, d.CollidedSound);
  // The source is a pooled copy of the template's picture; the display is zoomed 2x.
  ASSERT_NE(o.sourcePicture, nullptr);
  EXPECT_NE(o.sourcePicture, &w.Template(0)->picture());
  EXPECT_TRUE(o.sourcePicture->SameAs(&w.Template(0)->picture()));
  ASSERT_NE(o.displayPicture, nullptr);
  EXPECT_EQ(o.displayPicture->width(), 12);
  EXPECT_EQ(o.displayPicture->height(), 8);
  const auto plays = w.plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].bytes, 5u);
  EXPECT_FALSE(plays[0].loop);
}

TEST(CreateObject, ATemplateWithoutPictureOrLifetimeGivesNone) {
  BoxWindow w({sprite::CartoonObjectData{}});
  ObjectId id = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  const SpriteObject& o = *w.box->FindObject(id);
  EXPECT_EQ(o.sourcePicture, nullptr);
  EXPECT_EQ(o.displayPicture, nullptr);
  EXPECT_EQ(o.DestroySound, nullptr);
  EXPECT_EQ(o.expiryTick, 0u);
  EXPECT_EQ(w.box->pool().entryCount(), 0u);
  EXPECT_TRUE(w.plays().empty());
}

TEST(Invalidation, CreatingGrowingAndDestroyingRepaintTheObjectsAreaClippedToTheBox) {
  BoxWindow w({WithPicture(SolidPng(30, 20, 0xFF00FF00))});
  w.window->UpdateNow();  // start from a clean window
  ASSERT_TRUE(w.window->invalidAreas().empty());
  w.box->CreateObject(w.Template(0), 185, -5, true, {});
  ASSERT_EQ(w.window->invalidAreas().size(), 1u);
  EXPECT_EQ(w.window->invalidAreas()[0], (rt::Rect{185, 0, 200, 15}));
  w.window->UpdateNow();
  w.box->CreateObject(w.Template(0), 10, 10, false, {});  // invisible: nothing to paint
  ObjectId blank = w.box->CreateObject(nullptr, 10, 10, true, {});  // no picture: nothing
  EXPECT_TRUE(w.window->invalidAreas().empty());
  // A wider frame: the grown area is repainted.
  w.box->AddObjectPicture(blank, SolidPng(50, 5, 0xFF00FF00), -1, 10);
  ASSERT_EQ(w.window->invalidAreas().size(), 1u);
  EXPECT_EQ(w.window->invalidAreas()[0], (rt::Rect{10, 10, 60, 15}));
  w.window->UpdateNow();
  w.box->AddObjectPicture(blank, SolidPng(20, 30, 0xFF00FF00), -1, 10);
  ASSERT_EQ(w.window->invalidAreas().size(), 1u);
  EXPECT_EQ(w.window->invalidAreas()[0], (rt::Rect{10, 10, 60, 40}));
  w.window->UpdateNow();
  // Destruction repaints where the object was.
  w.box->DestroyById(blank);
  ASSERT_EQ(w.window->invalidAreas().size(), 1u);
  EXPECT_EQ(w.window->invalidAreas()[0], (rt::Rect{10, 10, 60, 40}));
}

// The display picture is the pooled source itself without transforms, a transformed copy with.
TEST(DisplayPicture, SharedWithTheSourceOnlyWhenNoTransformApplies) {
  struct Case {
    const char* name;
    int turnType, angle;
    bool rotateFollow;
    int zoom, trendDepth, light;
    bool shared;
  };
  const Case cases[] = {
      {"plain", 0, 0, false, 1000, 0, 0, true},
      {"angle without RotateFollow", 0, 90, false, 1000, 0, 0, true},
      {"RotateFollow at angle 0", 0, 0, true, 1000, 0, 0, true},
      {"turn type 4 is none", 4, 0, false, 1000, 0, 0, true},
      {"left-right", 1, 0, false, 1000, 0, 0, false},
      {"upside down", 2, 0, false, 1000, 0, 0, false},
      {"both", 3, 0, false, 1000, 0, 0, false},
      {"rotated 90", 0, 90, true, 1000, 0, 0, false},
      {"flipped then rotated", 1, 90, true, 1000, 0, 0, false},
      {"zoomed", 0, 0, false, 500, 0, 0, false},
      {"trend", 0, 0, false, 1000, 50, 0, false},
      {"light", 0, 0, false, 1000, 0, 30, false},
  };
  for (const Case& c : cases) {
    sprite::CartoonObjectData d = WithPicture(boxtest::PatternPng());
    d.TurnType = c.turnType;
    d.angle = c.angle;
    d.RotateFollow = c.rotateFollow;
    d.zoom = c.zoom;
    d.TrendColor = 0x0000FF;
    d.TrendDepth = c.trendDepth;
    d.light = c.light;
    BoxWindow w({d});
    const SpriteObject& o = *w.box->FindObject(w.box->CreateObject(w.Template(0), 0, 0, true, {}));
    ASSERT_NE(o.displayPicture, nullptr) << c.name;
    EXPECT_EQ(o.displayPicture == o.sourcePicture, c.shared) << c.name;
    // The expected picture, transformed in the documented order from the template's.
    sprite::SpritePicture expected = w.Template(0)->picture();
    if (c.turnType >= 1 && c.turnType <= 3) sprite::Flip(expected, c.turnType);
    if (c.rotateFollow && c.angle != 0) expected = *sprite::Rotated(expected, c.angle);
    sprite::Zoom(expected, c.zoom, c.zoom);
    sprite::ApplyTrendColor(expected, 0x0000FF, c.trendDepth);
    sprite::ApplyLight(expected, c.light);
    EXPECT_TRUE(o.displayPicture->SameAs(&expected)) << c.name;
    // The source stays untransformed.
    EXPECT_TRUE(o.sourcePicture->SameAs(&w.Template(0)->picture())) << c.name;
    EXPECT_EQ(w.box->pool().entryCount(), c.shared ? 1u : 2u) << c.name;
  }
}

TEST(DisplayPicture, ObjectsWithTheSameLookShareOnePooledPicture) {
  sprite::CartoonObjectData d = WithPicture(boxtest::PatternPng());
  d.TurnType = 2;
  BoxWindow w({d});
  const SpriteObject& a = *w.box->FindObject(w.box->CreateObject(w.Template(0), 0, 0, true, {}));
  const SpriteObject& b = *w.box->FindObject(w.box->CreateObject(w.Template(0), 0, 0, true, {}));
  EXPECT_EQ(a.displayPicture, b.displayPicture);
  EXPECT_EQ(a.sourcePicture, b.sourcePicture);
  EXPECT_EQ(w.box->pool().RefCount(a.displayPicture), 2);
  EXPECT_EQ(w.box->pool().RefCount(a.sourcePicture), 2);
}

class AddObjectPicture : public ::testing::Test {
 protected:
  BoxWindow w;
  ObjectId id = w.box->CreateObject(nullptr, 10, 20, true, {});
  SpriteObject& object() { return *w.box->FindObject(id); }
};

TEST_F(AddObjectPicture, UndecodableBytesChangeNothing) {
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6};
  w.box->AddObjectPicture(id, junk, -1, 10);
  EXPECT_EQ(object().sourcePicture, nullptr);
  w.box->AddObjectPicture(id, SolidPng(3, 3, 0xFF112233), -1, 10);
  const sprite::SpritePicture before = *object().sourcePicture;
  sprite::SpritePicture* source = object().sourcePicture;
  w.box->AddObjectPicture(id, junk, -1, 10);
  w.box->AddObjectPicture(id, {}, -1, 10);
  EXPECT_EQ(object().sourcePicture, source);
  EXPECT_TRUE(object().sourcePicture->SameAs(&before));
  EXPECT_EQ(w.box->pool().entryCount(), 1u);
}

TEST_F(AddObjectPicture, TheFirstFileBecomesTheSourceAndIsShownAsItIs) {
  w.box->AddObjectPicture(id, SolidPng(3, 2, 0xFF112233), -1, 10);
  ASSERT_NE(object().sourcePicture, nullptr);
  EXPECT_EQ(object().displayPicture, object().sourcePicture);
  EXPECT_EQ(w.box->pool().entryCount(), 1u);
  EXPECT_EQ(w.box->pool().RefCount(object().sourcePicture), 2);
  EXPECT_EQ(object().sourcePicture->width(), 3);
}

TEST_F(AddObjectPicture, TheDelayGoesIntoTheLastNewFrame) {
  struct Case {
    std::int32_t delay, expected;
  };
  for (const Case& c : {Case{0, 10}, Case{-5, 10}, Case{1, 1}, Case{25, 25}}) {
    w.box->AddObjectPicture(id, SolidPng(2, 2, 0xFF000000), -1, c.delay);
    const sprite::SpritePicture& p = *object().sourcePicture;
    EXPECT_EQ(p.frame(p.frameCount() - 1).delayMs, c.expected) << c.delay;
  }
  EXPECT_EQ(object().sourcePicture->frameCount(), 4);
}

TEST_F(AddObjectPicture, ColourKeyArgument) {
  struct Case {
    std::int32_t key;
    std::uint32_t expected;
  };
  // Top-left pixel 0xFF102030 is the colour value 0x302010.
  for (const Case& c : {Case{-1, sprite::kNoColorKey}, Case{-2, 0x302010u}, Case{0x00FF00, 0x00FF00u},
                        Case{0, 0u}}) {
    BoxWindow fresh;
    ObjectId o = fresh.box->CreateObject(nullptr, 0, 0, true, {});
    fresh.box->AddObjectPicture(o, SolidPng(2, 2, 0xFF0000FF, 0xFF102030), c.key, 10);
    ASSERT_NE(fresh.box->FindObject(o)->sourcePicture, nullptr) << c.key;
    EXPECT_EQ(fresh.box->FindObject(o)->sourcePicture->frame(0).colorKey, c.expected) << c.key;
  }
}

TEST_F(AddObjectPicture, FramesOfAnotherSizeArePaddedWithEmptyPixels) {
  w.box->AddObjectPicture(id, SolidPng(60, 80, 0xFF0000FF), -1, 10);
  w.box->AddObjectPicture(id, SolidPng(100, 50, 0xFF00FF00), -1, 20);
  const sprite::SpritePicture& p = *object().sourcePicture;
  ASSERT_EQ(p.width(), 100);
  ASSERT_EQ(p.height(), 80);
  ASSERT_EQ(p.frameCount(), 2);
  std::vector<std::uint32_t> first(100 * 80, sprite::kEmptyPixel), second = first;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) first[static_cast<std::size_t>(y * 100 + x)] = 0x000000FF;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) second[static_cast<std::size_t>(y * 100 + x)] = 0x0000FF00;
  EXPECT_TRUE(testing_support::SamePixels(first, p.frame(0).pixels, 100));
  EXPECT_TRUE(testing_support::SamePixels(second, p.frame(1).pixels, 100));
  EXPECT_EQ(p.frame(0).delayMs, 10);
  EXPECT_EQ(p.frame(1).delayMs, 20);
  EXPECT_EQ(object().displayPicture, object().sourcePicture);
}

TEST_F(AddObjectPicture, EightFilesMakeEightFramesOfTenMilliseconds) {
  for (int i = 0; i < 8; ++i) w.box->AddObjectPicture(id, SolidPng(4, 4, 0xFF000000u + i), -1, 0);
  const sprite::SpritePicture& p = *object().sourcePicture;
  ASSERT_EQ(p.frameCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p.frame(i).delayMs, 10);
    EXPECT_EQ(p.frame(i).pixels[0], static_cast<std::uint32_t>(i));
  }
}

// A picture of `frames` frames of w x h pixels, each of one colour.
std::unique_ptr<sprite::SpritePicture> Plain(int w, int h, int frames = 1) {
  std::vector<sprite::SpriteFrame> list(static_cast<std::size_t>(frames));
  for (sprite::SpriteFrame& f : list) f.pixels.assign(static_cast<std::size_t>(w) * h, 0xFF123456u);
  return std::make_unique<sprite::SpritePicture>(w, h, std::move(list));
}

// The source's budget counts every frame at the padded size: the object keeps what it had
// when a picture would take it beyond kMaxObjectPictureBytes (32 MiB).
TEST(AddObjectPictureBudget, APictureThatWouldGrowTheSourceBeyondItIsRefused) {
  struct Step {
    int w, h, frames;
    int framesAfter;  // the source's frame count after the step
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"one frame of 2897 x 2897 alone (33.6 MB)", {{2897, 2897, 1, 0}, {4, 4, 1, 1}}},
      {"a large frame after small ones: 5 x 1500 x 1500 (45 MB)",
       {{64, 64, 4, 4}, {1500, 1500, 1, 4}, {64, 64, 1, 5}}},
      {"small frames after a large one: 2 x 2000 x 2000 (32 MB) fits, a third does not",
       {{2000, 2000, 1, 1}, {10, 10, 1, 2}, {10, 10, 1, 2}}},
      {"a many-frame picture: 9 x 1000 x 1000 (36 MB)", {{1000, 1000, 9, 0}, {1000, 1000, 8, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxWindow w;
    const ObjectId id = w.box->CreateObject(nullptr, 0, 0, true, {});
    for (const Step& step : c.steps) {
      const SpriteObject& o = *w.box->FindObject(id);
      const sprite::SpritePicture* before = o.sourcePicture;
      const int framesBefore = before != nullptr ? before->frameCount() : 0;
      w.box->AddDecodedPicture(id, Plain(step.w, step.h, step.frames), 10);
      const int frames = o.sourcePicture != nullptr ? o.sourcePicture->frameCount() : 0;
      ASSERT_EQ(frames, step.framesAfter) << step.w << " x " << step.h;
      if (before != nullptr && frames == framesBefore) {
        EXPECT_EQ(o.sourcePicture, before) << "a refusal keeps the very same source";
        EXPECT_EQ(o.displayPicture, before);
      }
      EXPECT_LE(w.box->pool().heldBytes(), animbox::kMaxObjectPictureBytes);
    }
  }
}

// A transform that could make the display picture larger than the budget is not tried: the
// object then shows nothing, as for a transform that yields nothing.
TEST(AddObjectPictureBudget, ADisplayPictureBeyondItIsNotMade) {
  struct Case {
    std::int32_t zoom;
    bool rotate;
    bool shown;
  };
  for (const Case& c : {Case{1500, false, true}, Case{3000, false, false},
                        Case{1000, true, true}, Case{2000, true, false}}) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom) + (c.rotate ? " turned" : ""));
    BoxWindow w;
    const ObjectId id = w.box->CreateObject(nullptr, 0, 0, true, {});
    w.box->AddDecodedPicture(id, Plain(1000, 1000), 10);
    SpriteObject& o = *w.box->FindObject(id);
    ASSERT_NE(o.displayPicture, nullptr);
    w.box->pool().Release(o.displayPicture);
    o.zoomX = o.zoomY = c.zoom;
    o.RotateFollow = c.rotate;
    o.angle = c.rotate ? 45 : 0;
    w.box->RebuildDisplayPicture(o);
    EXPECT_EQ(o.displayPicture != nullptr, c.shown);
    EXPECT_NE(o.sourcePicture, nullptr);
  }
}

TEST(AddObjectPictureToClones, ATemplateFrameWithoutDelayTakesTheNewDelay) {
  BoxWindow w({WithPicture(SolidPng(5, 5, 0xFF0000FF))});
  ObjectId id = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  ASSERT_EQ(w.box->FindObject(id)->sourcePicture->frame(0).delayMs, 0);
  w.box->AddObjectPicture(id, SolidPng(5, 5, 0xFF00FF00), -1, 40);
  const sprite::SpritePicture& p = *w.box->FindObject(id)->sourcePicture;
  ASSERT_EQ(p.frameCount(), 2);
  EXPECT_EQ(p.frame(0).delayMs, 40);
  EXPECT_EQ(p.frame(1).delayMs, 40);
}

TEST(AddObjectPictureToClones, AnotherObjectSharingTheSourceKeepsItsFrames) {
  BoxWindow w({WithPicture(SolidPng(5, 5, 0xFF0000FF))});
  ObjectId a = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  ObjectId b = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  ASSERT_EQ(w.box->FindObject(a)->sourcePicture, w.box->FindObject(b)->sourcePicture);
  w.box->AddObjectPicture(a, SolidPng(5, 5, 0xFF00FF00), -1, 10);
  EXPECT_EQ(w.box->FindObject(a)->sourcePicture->frameCount(), 2);
  EXPECT_EQ(w.box->FindObject(a)->displayPicture->frameCount(), 2);
  EXPECT_EQ(w.box->FindObject(b)->sourcePicture->frameCount(), 1);
  EXPECT_EQ(w.box->FindObject(b)->displayPicture->frameCount(), 1);
  EXPECT_EQ(w.box->FindObject(b)->sourcePicture->frame(0).delayMs, 0);
}

TEST(AddObjectPictureToClones, TheDisplayPictureIsRebuiltWithTheTransforms) {
  sprite::CartoonObjectData d = WithPicture(boxtest::PatternPng());
  d.TurnType = 1;
  BoxWindow w({d});
  ObjectId id = w.box->CreateObject(w.Template(0), 0, 0, true, {});
  w.box->AddObjectPicture(id, boxtest::PatternPng(), -1, 10);
  const SpriteObject& o = *w.box->FindObject(id);
  ASSERT_EQ(o.displayPicture->frameCount(), 2);
  sprite::SpritePicture expected = *o.sourcePicture;
  sprite::Flip(expected, 1);
  EXPECT_TRUE(o.displayPicture->SameAs(&expected));
  // The old one-frame display picture has left the pool: source and display remain.
  EXPECT_EQ(w.box->pool().entryCount(), 2u);
}

TEST(PlayAnimation, NegativeLoopsStopAndKeepTheFrame) {
  BoxWindow w;
  ObjectId id = w.box->CreateObject(nullptr, 0, 0, true, {});
  SpriteObject& o = *w.box->FindObject(id);
  w.box->PlayAnimation(id, 3, true, 50, 200);
  EXPECT_TRUE(o.animating);
  EXPECT_EQ(o.loopsLeft, 3);
  EXPECT_TRUE(o.destroyAfterLoops);
  EXPECT_EQ(o.frameDelayExtra, 50);
  EXPECT_EQ(o.loopDelay, 200);
  o.frameIndex = 2;
  o.frameStartTick = 1234;
  w.box->PlayAnimation(id, 0, false, 0, 0);  // restarting keeps the frame and its start
  EXPECT_EQ(o.frameIndex, 2);
  EXPECT_EQ(o.frameStartTick, 1234u);
  EXPECT_EQ(o.loopsLeft, 0);
  EXPECT_FALSE(o.destroyAfterLoops);
  w.box->PlayAnimation(id, 5, true, 7, 8);
  w.box->PlayAnimation(id, -1, false, 0, 0);
  EXPECT_FALSE(o.animating);
  EXPECT_EQ(o.frameIndex, 2);
  EXPECT_EQ(o.loopsLeft, 5);
  EXPECT_TRUE(o.destroyAfterLoops);
  EXPECT_EQ(o.frameDelayExtra, 7);
  w.box->PlayAnimation(id + 1, 1, false, 0, 0);  // no such object: nothing
}

class AutoAdvance : public ::testing::Test {
 protected:
  // A 60 x 80 picture at (10, 20): the centre is (40, 60).
  BoxWindow w{{WithPicture(SolidPng(60, 80, 0xFF0000FF))}};
  ObjectId id = w.box->CreateObject(w.Template(0), 10, 20, true, {});
  SpriteObject& object() { return *w.box->FindObject(id); }
  std::vector<animbox::PathPoint> Points() {
    std::vector<animbox::PathPoint> out;
    for (std::size_t i = 0; i < animbox::PathPointCount(object().pathPoints); ++i)
      out.push_back(animbox::PathPointAt(object().pathPoints, i));
    return out;
  }
};

TEST_F(AutoAdvance, SetsTheAdvanceFields) {
  const std::uint32_t now = w.runtime.Now();
  object().lastCollidedId = 9;
  CartoonBox::AdvanceRequest r;
  r.step = 10;
  r.interval = 15;
  r.distance = 25;
  r.timeLimit = 300;
  r.stopOnCollision = 1;
  r.boundaryStop = 2;
  r.destroyWhenStopped = true;
  r.pathLoops = 4;
  w.box->AutoAdvance(id, r);
  const SpriteObject& o = object();
  EXPECT_EQ(o.advanceState, animbox::kAdvanceRunning);
  EXPECT_EQ(o.advanceStep, 10);
  EXPECT_EQ(o.advanceInterval, 15);
  EXPECT_EQ(o.distanceLeft, 25);
  EXPECT_EQ(o.advanceStopTick, now + 300);
  EXPECT_EQ(o.stopOnCollision, 1);
  EXPECT_EQ(o.boundaryStop, 2);
  EXPECT_TRUE(o.destroyWhenStopped);
  EXPECT_EQ(o.lastAdvanceTick, now);
  EXPECT_EQ(o.lastCollidedId, 0);
  EXPECT_EQ(o.pathLoops, 4);
  EXPECT_TRUE(o.pathPoints.empty());
  r.timeLimit = -5;  // no time limit
  w.box->AutoAdvance(id, r);
  EXPECT_EQ(object().advanceStopTick, 0u);
}

TEST_F(AutoAdvance, StepZeroAndObjectsWithoutPictureAreIgnored) {
  CartoonBox::AdvanceRequest r;
  r.step = 0;
  r.interval = 5;
  w.box->AutoAdvance(id, r);
  EXPECT_EQ(object().advanceState, animbox::kAdvanceIdle);
  EXPECT_EQ(object().advanceInterval, 0);
  r.step = -3;
  w.box->AutoAdvance(id, r);
  EXPECT_EQ(object().advanceState, animbox::kAdvanceIdle);
  ObjectId blank = w.box->CreateObject(nullptr, 0, 0, true, {});
  r.step = 10;
  w.box->AutoAdvance(blank, r);
  EXPECT_EQ(w.box->FindObject(blank)->advanceState, animbox::kAdvanceIdle);
}

TEST_F(AutoAdvance, PathPointsAreRelativeToTheStartCentre) {
  using P = animbox::PathPoint;
  struct Case {
    const char* name;
    std::vector<std::int32_t> path;
    std::vector<P> expected;
  };
  const Case cases[] = {
      {"two points", {0, 10, 0, 0, 20, 0}, {{50, 60}, {60, 60}}},
      {"offsets from the start, not the last point", {0, 10, 0, 0, 10, 0}, {{50, 60}, {50, 60}}},
      {"too short", {0, 10}, {}},
      {"unknown kind", {5, 1, 2}, {}},
      {"unknown kind ends the reading", {0, 1, 1, 7, 0, 2, 2}, {{41, 61}}},
      // From (40, 60) through (40, 20) to (80, 60): split twice more after the first cut.
      {"curve", {1, 0, -40, 40, 0}, {{50, 40}, {62, 45}, {70, 51}, {80, 60}}},
      {"a small curve is one point", {1, 5, 0, 10, 0}, {{50, 60}}},
  };
  for (const Case& c : cases) {
    CartoonBox::AdvanceRequest r;
    r.step = 3;
    r.path = c.path;
    w.box->AutoAdvance(id, r);
    EXPECT_EQ(Points(), c.expected) << c.name;
    EXPECT_EQ(object().pathPos, 0) << c.name;
  }
  // A new advance without a path empties the old one.
  CartoonBox::AdvanceRequest r;
  r.step = 3;
  w.box->AutoAdvance(id, r);
  EXPECT_TRUE(object().pathPoints.empty());
}

TEST_F(AutoAdvance, TheCentreUsesTheWholePixelPositionAndTheDisplaySize) {
  object().left = -10.9;  // truncates to -10
  object().top = 0.7;     // truncates to 0
  CartoonBox::AdvanceRequest r;
  r.step = 1;
  const std::vector<std::int32_t> path = {0, 0, 0};
  r.path = path;
  w.box->AutoAdvance(id, r);
  EXPECT_EQ(Points(), (std::vector<animbox::PathPoint>{{20, 40}}));
}

// --- Destruction and ObjectDestroying ----------------------------------------------------------

class Destroying : public ::testing::Test {
 protected:
  Destroying() {
    sprite::CartoonObjectData d = WithPicture(SolidPng(4, 4, 0xFF0000FF));
    d.DestroySound = {1, 2, 3};
    sprite::CartoonObjectData low;  // template 1: a lower layer
    low.layer = -1;
    w = std::make_unique<BoxWindow>(std::vector<sprite::CartoonObjectData>{d, low});
    for (int i = 0; i < 3; ++i) w->box->CreateObject(w->Template(0), i * 10, 0, true, {});
    w->OnBoxEvent(kObjectDestroyingEvent, [this](rt::EventRecord& e) {
      raised.push_back(e.args[0]);
      EXPECT_EQ(e.argCount, 1);
      if (handler) handler(e.args[0]);
    });
  }
  std::size_t DestroySounds() {
    std::size_t n = 0;
    for (const auto& p : w->plays()) n += p.bytes == 3 ? 1 : 0;
    return n;
  }
  std::unique_ptr<BoxWindow> w;
  std::vector<std::int32_t> raised;
  std::function<void(std::int32_t)> handler;
};

TEST_F(Destroying, RaisesTheEventPlaysTheSoundAndFreesThePool) {
  EXPECT_EQ(w->box->DestroyById(2), animbox::kAllWell);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(IdsInOrder(*w->box), (std::vector<ObjectId>{1, 3}));
  EXPECT_EQ(DestroySounds(), 1u);
  EXPECT_EQ(w->box->DestroyAt(5), animbox::kAllWell);
  EXPECT_EQ(w->box->DestroyAt(-1), animbox::kAllWell);
  EXPECT_EQ(w->box->DestroyById(2), animbox::kAllWell);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(w->box->DestroyAllObjects(), animbox::kAllWell);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(DestroySounds(), 3u);
  EXPECT_EQ(w->box->pool().entryCount(), 0u);
}

TEST_F(Destroying, AHandlerThatDestroysTheSameObjectRemovesItOnce) {
  handler = [this](std::int32_t id) {
    if (raised.size() == 1) {
      EXPECT_EQ(w->box->DestroyById(id), animbox::kAllWell);
    }
  };
  EXPECT_EQ(w->box->DestroyById(2), animbox::kObjectDestroyed);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2, 2}));  // the nested destruction raised it too
  EXPECT_EQ(IdsInOrder(*w->box), (std::vector<ObjectId>{1, 3}));
  EXPECT_EQ(DestroySounds(), 1u);
}

TEST_F(Destroying, AHandlerThatDestroysAnotherObject) {
  handler = [this](std::int32_t id) {
    if (id == 1) w->box->DestroyById(3);
  };
  EXPECT_EQ(w->box->DestroyAllObjects(), animbox::kAllWell);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_TRUE(w->box->objects().empty());
  EXPECT_EQ(DestroySounds(), 3u);
}

TEST_F(Destroying, TheObjectIsLookedUpAgainAfterTheHandler) {
  // The handler creates a lower-layer object, which moves the one being destroyed down the list.
  handler = [this](std::int32_t) { w->box->CreateObject(w->Template(1), 0, 0, true, {}); };
  EXPECT_EQ(w->box->DestroyAt(1), animbox::kAllWell);
  EXPECT_EQ(IdsInOrder(*w->box), (std::vector<ObjectId>{4, 1, 3}));
}

TEST_F(Destroying, AHandlerThatClosesTheWindowStopsDestroyAllObjectsAtOnce) {
  handler = [this](std::int32_t) { w->window->Close(); };
  rt::Control::AliveToken alive = w->box->aliveToken();
  EXPECT_EQ(w->box->DestroyAllObjects(), animbox::kBoxDestroyed);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{1}));
  EXPECT_FALSE(alive.alive());
  EXPECT_EQ(DestroySounds(), 0u);  // the box's own destruction plays nothing
}

TEST_F(Destroying, AHandlerThatDestroysTheBoxControl) {
  handler = [this](std::int32_t) { w->runtime.DestroyControl(boxtest::kBox); };
  EXPECT_EQ(w->box->DestroyById(3), animbox::kBoxDestroyed);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(DestroySounds(), 0u);
}

TEST_F(Destroying, TheBoxsDestructionFreesEverythingWithoutEventsOrSounds) {
  animbox::CartoonBox* box = w->box;
  w->runtime.DestroyControl(boxtest::kBox);
  // The runtime keeps a destroyed control's memory until its loop runs again.
  EXPECT_TRUE(box->objects().empty());
  EXPECT_EQ(box->pool().entryCount(), 0u);
  EXPECT_EQ(box->nextId(), 1);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(DestroySounds(), 0u);
}

}  // namespace
