// The animation box's object store on its own, with a host made here and no window or runtime:
// ids, layer order, cloning from templates, display pictures, pictures added to objects,
// animation and advance settings, paths, destruction and its events.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "animbox/box_limits.h"
#include "animbox/object_store.h"
#include "animbox/path_points.h"
#include "box_pictures.h"
#include "sprite/cartoon_object_data.h"
#include "sprite/transforms.h"
#include "support/pixel_compare.h"

namespace {

using animbox::kObjectDestroyingEvent;
using animbox::ObjectId;
using animbox::ObjectStore;
using animbox::ObjectTemplate;
using animbox::SpriteObject;
using boxtest::SolidPng;

// The store's host for these tests: a clock the test sets, a 200 x 150 client area, the union
// of every area marked for painting, the sizes of the sounds played, and event handlers by
// index. A handler that sets boxGone plays a handler that destroys the box.
class StoreRig : private ObjectStore::Host {
 public:
  // Fills the three lists in step, so that index i names the same template in each. The templates
  // are added last, once data_ and pictures_ have their full length, and templates_ does not grow
  // afterwards, so a pointer from Template stays valid as long as the rig.
  explicit StoreRig(std::vector<sprite::CartoonObjectData> templates = {})
      : data_(std::move(templates)) {
    for (const sprite::CartoonObjectData& d : data_) {
      // Added before the check for an empty picture, so that a template without one still takes up
      // its index. The deque keeps this reference valid while more pictures are added.
      sprite::SpritePicture& p = pictures_.emplace_back();
      if (!d.picture.empty()) {
        EXPECT_TRUE(p.LoadFromBytes(d.picture, d.TransparentColor, false));
      }
    }
    for (std::size_t i = 0; i < data_.size(); ++i) templates_.push_back({data_[i], pictures_[i]});
  }

  // The index is not checked: it must name one of the templates given to the constructor, so a rig
  // made without templates has none to ask for.
  const ObjectTemplate* Template(int i) const { return &templates_[static_cast<std::size_t>(i)]; }
  // There is one handler for each event index, and setting it again replaces the earlier one.
  void OnBoxEvent(std::int32_t index, std::function<void(rt::EventRecord&)> handler) {
    handlers_[index] = std::move(handler);
  }
  std::vector<std::size_t> plays() const { return plays_; }

  std::uint32_t now = 1000;
  rt::Rect dirty;  // the union of the areas marked since the test last cleared it
  bool boxGone = false;
  // The two numbers are the window and unit ids that the store must put into each event record;
  // RouteEvent compares them with the same values.
  ObjectStore store{*this, {0x52010001, 0x16010002}};

 private:
  std::uint32_t Now() const override { return now; }
  rt::Size ClientSize() const override { return {200, 150}; }
  void InvalidateClient(const rt::Rect& area) override {
    // The first area is taken as it is instead of being joined with the empty rectangle, so the
    // result does not depend on how Union treats an empty one.
    dirty = dirty.empty() ? area : dirty.Union(area);
  }
  // Only the length is kept, so a test tells sounds apart by giving them different lengths.
  void PlaySound(std::span<const std::uint8_t> bytes) override { plays_.push_back(bytes.size()); }
  // The result is read after the handler has run, so a handler that sets boxGone makes this very
  // call return false. That is how the store learns that it must stop. An event without a handler
  // is still checked against the ids.
  bool RouteEvent(rt::EventRecord& record) override {
    EXPECT_EQ(record.windowId, 0x52010001u);
    EXPECT_EQ(record.unitId, 0x16010002u);
    if (auto it = handlers_.find(record.eventIndex); it != handlers_.end()) it->second(record);
    return !boxGone;
  }

  std::vector<sprite::CartoonObjectData> data_;
  std::deque<sprite::SpritePicture> pictures_;
  std::vector<ObjectTemplate> templates_;
  std::map<std::int32_t, std::function<void(rt::EventRecord&)>> handlers_;
  std::vector<std::size_t> plays_;
};

// Gives the ids in the store's own list order, which is by layer and not by creation.
std::vector<ObjectId> IdsInOrder(const ObjectStore& store) {
  std::vector<ObjectId> ids;
  for (const auto& o : store.objects()) ids.push_back(o->id);
  return ids;
}

sprite::CartoonObjectData WithPicture(std::vector<std::uint8_t> png) {
  sprite::CartoonObjectData d;
  d.picture = std::move(png);
  return d;
}

TEST(ObjectIds, StartAtOneAndAreNeverReused) {
  StoreRig w;
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, {}), 1);
  EXPECT_EQ(w.store.DestroyById(1), animbox::kAllWell);
  EXPECT_TRUE(w.store.objects().empty());
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, {}), 2);
  EXPECT_EQ(w.store.FindObject(2)->id, 2);
  EXPECT_EQ(w.store.FindObject(1), nullptr);
  EXPECT_EQ(w.store.FindObject(0), nullptr);
  EXPECT_EQ(w.store.FindObject(-2), nullptr);
  // A destroyed id has no place in the list, which IndexOf reports as -1, since 0 is a real index.
  EXPECT_EQ(w.store.IndexOf(1), -1);
}

// The last id is INT32_MAX; after it CreateObject makes nothing, so no id is ever handed out
// twice (a handler that destroys and recreates objects must never meet an old id again).
TEST(ObjectIds, OnceUsedUpCreateObjectMakesNothingAndGivesZero) {
  StoreRig w;
  // Jumps to the last two ids, so that the end of the range is reached with two creations.
  w.store.StartIdsAt(INT32_MAX - 1);
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, "a"), INT32_MAX - 1);
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, "b"), INT32_MAX);
  // 0 marks the ids as used up. It can serve for this because ids start at 1 and FindObject(0)
  // finds nothing.
  EXPECT_EQ(w.store.nextId(), 0);
  EXPECT_EQ(w.store.DestroyById(INT32_MAX - 1), animbox::kAllWell);
  // An object has just been destroyed, so there is room in the list and a free number, yet the
  // store must still refuse: INT32_MAX - 1 has been handed out before.
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, "c"), 0);
  EXPECT_EQ(w.store.CreateObject(nullptr, 0, 0, true, "d"), 0);
  ASSERT_EQ(IdsInOrder(w.store), std::vector<ObjectId>{INT32_MAX});
  EXPECT_EQ(w.store.pool().entryCount(), 0u);
}

TEST(ObjectStore, StaysSortedByLayerWithTheNewestLastWithinALayer) {
  // Templates 0..3 carry layers -1, 0, 1 and 2.
  std::vector<sprite::CartoonObjectData> templates(4);
  // The layer is the template index less one, so the creation loop below picks template layer + 1:
  // layer -1 comes from template 0 and layer 2 from template 3.
  for (int i = 0; i < 4; ++i) templates[static_cast<std::size_t>(i)].layer = i - 1;
  struct Case {
    std::vector<int> layers;          // the layer of each object, in creation order
    std::vector<ObjectId> expected;   // ids in list order
  };
  // In the third case the ids 1 to 5 get the layers 2, -1, 2, 0, -1. Layer -1 holds 2 and 5, layer
  // 0 holds 4 and layer 2 holds 1 and 3, which gives 2, 5, 4, 1, 3.
  const Case cases[] = {
      {{1, 0, 1}, {2, 1, 3}},
      {{0, 0, 0}, {1, 2, 3}},
      {{2, -1, 2, 0, -1}, {2, 5, 4, 1, 3}},
      {{-1, 2, 1, 0}, {1, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    StoreRig w(templates);
      for (int layer : c.layers) w.store.CreateObject(w.Template(layer + 1), 0, 0, true, {});
    EXPECT_EQ(IdsInOrder(w.store), c.expected) << "first layers " << c.layers[0];
  }
}

TEST(ObjectStore, GettersTruncateTowardZeroAndGiveZeroForMissingIds) {
  StoreRig w;
  ObjectId id = w.store.CreateObject(nullptr, 5, 6, true, {});
  struct Case {
    double left, top;
    std::int32_t expectLeft, expectTop;
  };
  // Negative fractions tell truncation from rounding down: -3.7 must give -3 where rounding down
  // would give -4, and -0.5 must give 0 and not -1.
  for (const Case& c : {Case{-3.7, 2.9, -3, 2}, Case{3.7, -0.5, 3, 0}, Case{-0.99, -12.01, 0, -12}}) {
    // The position is a double, so the test writes the fraction straight into the object; the
    // getters then have to reduce it to whole pixels.
    w.store.FindObject(id)->left = c.left;
    w.store.FindObject(id)->top = c.top;
    EXPECT_EQ(w.store.GetObjectLeft(id), c.expectLeft) << c.left;
    EXPECT_EQ(w.store.GetObjectTop(id), c.expectTop) << c.top;
  }
  EXPECT_EQ(w.store.GetObjectLeft(id + 1), 0);
  EXPECT_EQ(w.store.GetObjectTop(0), 0);
}

TEST(CreateObject, BlankObjectHasTheDefaults) {
  StoreRig w;
  ObjectId id = w.store.CreateObject(nullptr, -4, 9, false, "blank");
  const SpriteObject& o = *w.store.FindObject(id);
  EXPECT_EQ(o.left, -4.0);
  EXPECT_EQ(o.top, 9.0);
  EXPECT_FALSE(o.visible);
  EXPECT_EQ(o.name, "blank");
  EXPECT_EQ(o.look.trendColor, 0xFFFFFF);
  // Zoom is in thousandths, so 1000 is the natural size.
  EXPECT_EQ(o.look.zoomX, 1000);
  EXPECT_EQ(o.look.zoomY, 1000);
  EXPECT_EQ(o.look.source, nullptr);
  EXPECT_EQ(o.look.display, nullptr);
  // A tick of 0 stands for no expiry, not for an expiry at tick 0.
  EXPECT_EQ(o.expiryTick, 0u);
  EXPECT_EQ(o.advance.state, animbox::kAdvanceIdle);
  EXPECT_FALSE(o.animation.running);
  EXPECT_EQ(o.type, 0);
  EXPECT_EQ(o.layer, 0);
  EXPECT_TRUE(w.plays().empty());
}

// The fields get distinct values where possible, so that a value copied into the wrong field shows
// up. The picture is 6 x 4 so that width and height cannot be swapped unnoticed.
TEST(CreateObject, CopiesTheTemplateAndPlaysItsCreateSoundOnce) {
  sprite::CartoonObjectData d = WithPicture(SolidPng(6, 4, 0xFF336699));
  d.type = 7;
  d.PlayGIF = 7;  // a switch is on at any value but 0
  // One template value sets two fields: 2 gives both the number of loops left and the wish to
  // destroy the object after them.
  d.GIFAutoDestroy = 2;
  d.GIFDelay = 30;
  d.TrendColor = 0x123456;
  d.TrendDepth = 20;
  d.light = -10;
  d.alpha = 40;
  d.zoom = 2000;
  d.layer = 3;
  // The angle is copied but RotateFollow stays off, so the display picture below is zoomed and
  // flipped without being turned.
  d.angle = 45;
  d.TurnType = 1;
  // Like PlayGIF, this is a switch that is on at any value but 0, so -1 must arrive as true.
  d.CollideAllowed = -1;
  d.ExistTime = 500;
  // The three sounds have the lengths 5, 2 and 3. The rig records lengths, so a single 5 among the
  // plays proves that creation played the create sound and neither of the others.
  d.CreateSound = {1, 2, 3, 4, 5};
  d.DestroySound = {9, 9};
  d.CollidedSound = {7, 7, 7};
  StoreRig w({d});
  const std::uint32_t now = w.now;
  ObjectId id = w.store.CreateObject(w.Template(0), 11, 12, true, "bird");
  const SpriteObject& o = *w.store.FindObject(id);
  EXPECT_EQ(o.type, 7);
  EXPECT_TRUE(o.animation.running);
  EXPECT_EQ(o.animation.loopsLeft, 2);
  EXPECT_TRUE(o.animation.destroyAfterLoops);
  EXPECT_EQ(o.animation.loopDelay, 30);
  EXPECT_EQ(o.animation.frameDelayExtra, 0);
  EXPECT_EQ(o.animation.frameIndex, 0);
  EXPECT_EQ(o.animation.frameStartTick, 0u);
  EXPECT_EQ(o.look.trendColor, 0x123456);
  EXPECT_EQ(o.look.trendDepth, 20);
  EXPECT_EQ(o.look.light, -10);
  EXPECT_EQ(o.look.alpha, 40);
  EXPECT_EQ(o.look.zoomX, 2000);
  EXPECT_EQ(o.look.zoomY, 2000);
  EXPECT_EQ(o.layer, 3);
  EXPECT_EQ(o.angle, 45);
  EXPECT_FALSE(o.look.rotateFollow);
  EXPECT_EQ(o.look.turnType, 1);
  EXPECT_TRUE(o.collideAllowed);
  // A lifetime is turned into an absolute tick at creation: with the clock at 1000 and ExistTime
  // 500 the object expires at 1500.
  EXPECT_EQ(o.expiryTick, now + 500);
  EXPECT_EQ(o.name, "bird");
  ASSERT_NE(o.sounds.destroy, nullptr);
  EXPECT_EQ(*o.sounds.destroy, d.DestroySound);
  ASSERT_NE(o.sounds.collided, nullptr);
  EXPECT_EQ(*o.sounds.collided, d.CollidedSound);
  // The source is a pooled copy of the template's picture; the display is zoomed 2x.
  ASSERT_NE(o.look.source, nullptr);
  EXPECT_NE(o.look.source, &w.Template(0)->picture);
  EXPECT_TRUE(o.look.source->SameAs(&w.Template(0)->picture));
  ASSERT_NE(o.look.display, nullptr);
  // 6 x 4 at zoom 2000 is 12 x 8; the single zoom value of the template works on both axes.
  EXPECT_EQ(o.look.display->width(), 12);
  EXPECT_EQ(o.look.display->height(), 8);
  EXPECT_EQ(w.plays(), std::vector<std::size_t>{5});
}

TEST(CreateObject, ATemplateWithoutPictureOrLifetimeGivesNone) {
  StoreRig w({sprite::CartoonObjectData{}});
  ObjectId id = w.store.CreateObject(w.Template(0), 0, 0, true, {});
  const SpriteObject& o = *w.store.FindObject(id);
  EXPECT_EQ(o.look.source, nullptr);
  EXPECT_EQ(o.look.display, nullptr);
  // A template without a destroy sound leaves a null pointer here, not an empty list, so code that
  // plays it has to check for null first.
  EXPECT_EQ(o.sounds.destroy, nullptr);
  EXPECT_EQ(o.expiryTick, 0u);
  EXPECT_EQ(w.store.pool().entryCount(), 0u);
  EXPECT_TRUE(w.plays().empty());
}

TEST(Invalidation, CreatingGrowingAndDestroyingRepaintTheObjectsAreaClippedToTheBox) {
  sprite::CartoonObjectData faded = WithPicture(SolidPng(30, 20, 0xFF00FF00));
  faded.alpha = 100;
  StoreRig w({WithPicture(SolidPng(30, 20, 0xFF00FF00)), faded});
  w.store.CreateObject(w.Template(0), 185, -5, true, {});
  // The picture covers 185 to 215 across and -5 to 15 down; cut to the 200 x 150 client area this
  // leaves 185 to 200 and 0 to 15. The rectangle holds its edges, not a width and height.
  EXPECT_EQ(w.dirty, (rt::Rect{185, 0, 200, 15}));
  // The rig joins areas until they are cleared, so without this the next check would still contain
  // the first object's area.
  w.dirty = {};
  // Fully transparent is still visible: its area is repainted all the same.
  w.store.CreateObject(w.Template(1), 40, 50, true, {});
  EXPECT_EQ(w.dirty, (rt::Rect{40, 50, 70, 70}));
  w.dirty = {};
  w.store.CreateObject(w.Template(0), 10, 10, false, {});  // invisible: nothing to paint
  ObjectId blank = w.store.CreateObject(nullptr, 10, 10, true, {});  // no picture: nothing
  EXPECT_TRUE(w.dirty.empty());
  // A wider frame: the grown area is repainted.
  w.store.AddObjectPicture(blank, SolidPng(50, 5, 0xFF00FF00), -1, 10);
  EXPECT_EQ(w.dirty, (rt::Rect{10, 10, 60, 15}));
  w.dirty = {};
  // The source is now 50 x 5 and the new frame 20 x 30, so the padded size is 50 x 30. From (10,
  // 10) the object therefore reaches to (60, 40), although neither file alone is that large.
  w.store.AddObjectPicture(blank, SolidPng(20, 30, 0xFF00FF00), -1, 10);
  EXPECT_EQ(w.dirty, (rt::Rect{10, 10, 60, 40}));
  w.dirty = {};
  // Destruction repaints where the object was.
  w.store.DestroyById(blank);
  EXPECT_EQ(w.dirty, (rt::Rect{10, 10, 60, 40}));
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
  // Each case after the first changes what could break the sharing. The shared ones carry settings
  // that look like transforms but have no effect, such as an angle with RotateFollow off.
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
    // The colour is set in every case, including the shared ones, so the trend depth alone decides
    // whether the colour is applied.
    d.TrendColor = 0x0000FF;
    d.TrendDepth = c.trendDepth;
    d.light = c.light;
    StoreRig w({d});
    const SpriteObject& o = *w.store.FindObject(w.store.CreateObject(w.Template(0), 0, 0, true, {}));
    ASSERT_NE(o.look.display, nullptr) << c.name;
    EXPECT_EQ(o.look.display == o.look.source, c.shared) << c.name;
    // The expected picture, transformed in the documented order from the template's.
    sprite::SpritePicture expected = w.Template(0)->picture;
    // The order matters: a flip followed by a turn of 90 degrees gives another picture than the
    // turn followed by the flip, which the case with both checks.
    if (c.turnType >= 1 && c.turnType <= 3) sprite::Flip(expected, c.turnType);
    if (c.rotateFollow && c.angle != 0) expected = *sprite::Rotated(expected, c.angle);
    // This and the two calls below also run with neutral values (1000, 0 and 0). They must then
    // leave the picture unchanged, or the shared cases would not match.
    sprite::Zoom(expected, c.zoom, c.zoom);
    sprite::ApplyTrendColor(expected, 0x0000FF, c.trendDepth);
    sprite::ApplyLight(expected, c.light);
    EXPECT_TRUE(o.look.display->SameAs(&expected)) << c.name;
    // The source stays untransformed.
    EXPECT_TRUE(o.look.source->SameAs(&w.Template(0)->picture)) << c.name;
    // Sharing means that source and display are one pool entry; a transformed display adds a
    // second.
    EXPECT_EQ(w.store.pool().entryCount(), c.shared ? 1u : 2u) << c.name;
  }
}

TEST(DisplayPicture, ObjectsWithTheSameLookShareOnePooledPicture) {
  sprite::CartoonObjectData d = WithPicture(boxtest::PatternPng());
  d.TurnType = 2;
  StoreRig w({d});
  // This reference is used after the next CreateObject, so an object must stay at its address
  // while others are added to the list.
  const SpriteObject& a = *w.store.FindObject(w.store.CreateObject(w.Template(0), 0, 0, true, {}));
  const SpriteObject& b = *w.store.FindObject(w.store.CreateObject(w.Template(0), 0, 0, true, {}));
  EXPECT_EQ(a.look.display, b.look.display);
  EXPECT_EQ(a.look.source, b.look.source);
  // Turn type 2 makes the display differ from the source, so each of the two entries is held once
  // by each object. Were they shared, one entry would be held four times.
  EXPECT_EQ(w.store.pool().RefCount(a.look.display.get()), 2);
  EXPECT_EQ(w.store.pool().RefCount(a.look.source.get()), 2);
}

class AddObjectPicture : public ::testing::Test {
 protected:
  // The rig has to be declared before id, because members are initialised in the order of
  // declaration and id is made by the store.
  StoreRig w;
  ObjectId id = w.store.CreateObject(nullptr, 10, 20, true, {});
  SpriteObject& object() { return *w.store.FindObject(id); }
};

TEST_F(AddObjectPicture, UndecodableBytesChangeNothing) {
  // Starts with the first four bytes of the PNG signature but goes on wrongly, so a look at the
  // opening bytes is not enough to refuse it.
  const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6};
  w.store.AddObjectPicture(id, junk, -1, 10);
  EXPECT_EQ(object().look.source, nullptr);
  w.store.AddObjectPicture(id, SolidPng(3, 3, 0xFF112233), -1, 10);
  // A copy of the content, while the pointer below keeps the identity. Together they show that a
  // failed addition neither replaces the source nor alters it in place.
  const sprite::SpritePicture before = *object().look.source;
  sprite::SpritePicture* source = object().look.source.get();
  w.store.AddObjectPicture(id, junk, -1, 10);
  w.store.AddObjectPicture(id, {}, -1, 10);
  EXPECT_EQ(object().look.source, source);
  EXPECT_TRUE(object().look.source->SameAs(&before));
  EXPECT_EQ(w.store.pool().entryCount(), 1u);
}

TEST_F(AddObjectPicture, TheFirstFileBecomesTheSourceAndIsShownAsItIs) {
  w.store.AddObjectPicture(id, SolidPng(3, 2, 0xFF112233), -1, 10);
  ASSERT_NE(object().look.source, nullptr);
  EXPECT_EQ(object().look.display, object().look.source);
  EXPECT_EQ(w.store.pool().entryCount(), 1u);
  // One object holds the same entry twice, as its source and as its display.
  EXPECT_EQ(w.store.pool().RefCount(object().look.source.get()), 2);
  EXPECT_EQ(object().look.source->width(), 3);
}

TEST_F(AddObjectPicture, TheDelayGoesIntoTheLastNewFrame) {
  struct Case {
    std::int32_t delay, expected;
  };
  // A delay of 0 or less becomes 10, while 1 is kept and not raised. The files pile up in one
  // object, so the loop looks at the last frame each time and ends with four.
  for (const Case& c : {Case{0, 10}, Case{-5, 10}, Case{1, 1}, Case{25, 25}}) {
    w.store.AddObjectPicture(id, SolidPng(2, 2, 0xFF000000), -1, c.delay);
    const sprite::SpritePicture& p = *object().look.source;
    EXPECT_EQ(p.frame(p.frameCount() - 1).delayMs, c.expected) << c.delay;
  }
  EXPECT_EQ(object().look.source->frameCount(), 4);
}

TEST_F(AddObjectPicture, ColourKeyArgument) {
  struct Case {
    std::int32_t key;
    std::uint32_t expected;
  };
  // Top-left pixel 0xFF102030 is the colour value 0x302010.
  for (const Case& c : {Case{-1, sprite::kNoColorKey}, Case{-2, 0x302010u}, Case{0x00FF00, 0x00FF00u},
                        Case{0, 0u}}) {
    // A new rig for each case, since a second picture would only be appended and frame 0 would
    // keep the key of the first case.
    StoreRig fresh;
    ObjectId o = fresh.store.CreateObject(nullptr, 0, 0, true, {});
    // Colour values have red in the lowest byte, the reverse of the ARGB pixel given here. Key -2
    // takes the top-left pixel, -1 means no key, and 0 is a real key: black.
    fresh.store.AddObjectPicture(o, SolidPng(2, 2, 0xFF0000FF, 0xFF102030), c.key, 10);
    ASSERT_NE(fresh.store.FindObject(o)->look.source, nullptr) << c.key;
    EXPECT_EQ(fresh.store.FindObject(o)->look.source->frame(0).colorKey, c.expected) << c.key;
  }
}

TEST_F(AddObjectPicture, FramesOfAnotherSizeArePaddedWithEmptyPixels) {
  w.store.AddObjectPicture(id, SolidPng(60, 80, 0xFF0000FF), -1, 10);
  w.store.AddObjectPicture(id, SolidPng(100, 50, 0xFF00FF00), -1, 20);
  const sprite::SpritePicture& p = *object().look.source;
  // The source grows to the larger width and the larger height of the two, 100 x 80, a size that
  // neither file has.
  ASSERT_EQ(p.width(), 100);
  ASSERT_EQ(p.height(), 80);
  ASSERT_EQ(p.frameCount(), 2);
  // Both expected frames start out wholly empty at the padded size. The loops then fill only what
  // each file covered, from the top left corner, with the padded width of 100 as the row length.
  std::vector<std::uint32_t> first(100 * 80, sprite::kEmptyPixel), second = first;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) first[static_cast<std::size_t>(y * 100 + x)] = 0x000000FF;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) second[static_cast<std::size_t>(y * 100 + x)] = 0x0000FF00;
  // Opaque pixels are stored with 0 in the top byte, so 0xFF0000FF in the file is compared as
  // 0x000000FF.
  EXPECT_TRUE(testing_support::SamePixels(first, p.frame(0).pixels, 100));
  EXPECT_TRUE(testing_support::SamePixels(second, p.frame(1).pixels, 100));
  EXPECT_EQ(p.frame(0).delayMs, 10);
  EXPECT_EQ(p.frame(1).delayMs, 20);
  EXPECT_EQ(object().look.display, object().look.source);
}

TEST_F(AddObjectPicture, EightFilesMakeEightFramesOfTenMilliseconds) {
  // Each file has its own colour, i, so the pixel check below proves that frames are appended in
  // order. The delay of 0 becomes 10 as for a single file.
  for (int i = 0; i < 8; ++i) w.store.AddObjectPicture(id, SolidPng(4, 4, 0xFF000000u + i), -1, 0);
  const sprite::SpritePicture& p = *object().look.source;
  ASSERT_EQ(p.frameCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(p.frame(i).delayMs, 10);
    EXPECT_EQ(p.frame(i).pixels[0], static_cast<std::uint32_t>(i));
  }
}

// A picture of `frames` frames of w x h pixels, each of one colour.
std::unique_ptr<sprite::SpritePicture> Plain(int w, int h, int frames = 1) {
  std::vector<sprite::SpriteFrame> list(static_cast<std::size_t>(frames));
  // The width is widened before the multiplication, so the product is formed in std::size_t and
  // not in int.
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
  // A pixel takes four bytes and the limit is 33554432. 2897 x 2897 x 4 is 33570436, just too
  // much. Small frames count at the padded size: a 10 x 10 file added to two frames of 2000 x 2000
  // would cost another 16 MB, 48 MB in all. Eight frames of 1000 x 1000 are 32 MB and fit, nine do
  // not.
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
    StoreRig w;
    const ObjectId id = w.store.CreateObject(nullptr, 0, 0, true, {});
    for (const Step& step : c.steps) {
      const SpriteObject& o = *w.store.FindObject(id);
      const sprite::SpritePicture* before = o.look.source.get();
      const int framesBefore = before != nullptr ? before->frameCount() : 0;
      // Hands over a ready picture, so these sizes need no encoded file. The source pointer and
      // frame count were taken before the call to tell a refusal from an addition.
      w.store.AddDecodedPicture(id, Plain(step.w, step.h, step.frames), 10);
      const int frames = o.look.source != nullptr ? o.look.source->frameCount() : 0;
      ASSERT_EQ(frames, step.framesAfter) << step.w << " x " << step.h;
      // An accepted picture adds at least one frame, so an unchanged count means a refusal. The
      // pointers must then be the same, not merely equal in content.
      if (before != nullptr && frames == framesBefore) {
        EXPECT_EQ(o.look.source, before) << "a refusal keeps the very same source";
        EXPECT_EQ(o.look.display, before);
      }
      // Source and display are one entry here and count once. The check also shows that the source
      // replaced by a larger one is no longer held.
      EXPECT_LE(w.store.pool().heldBytes(), animbox::kMaxObjectPictureBytes);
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
  // The source has 4 MB. Zoom 1500 makes 9 MB and zoom 3000 makes 36 MB, over the limit. The exact
  // box of the last case, about 2829 pixels square, would just fit with 32 MB; it is refused all
  // the same, so the store must be counting with a larger size than that.
  for (const Case& c : {Case{1500, false, true}, Case{3000, false, false},
                        Case{1000, true, true}, Case{2000, true, false}}) {
    SCOPED_TRACE("zoom " + std::to_string(c.zoom) + (c.rotate ? " turned" : ""));
    StoreRig w;
    const ObjectId id = w.store.CreateObject(nullptr, 0, 0, true, {});
    w.store.AddDecodedPicture(id, Plain(1000, 1000), 10);
    SpriteObject& o = *w.store.FindObject(id);
    ASSERT_NE(o.look.display, nullptr);
    o.look.zoomX = o.look.zoomY = c.zoom;
    o.look.rotateFollow = c.rotate;
    o.angle = c.rotate ? 45 : 0;
    // The fields were changed directly, so the display picture has to be rebuilt by hand.
    w.store.RebuildDisplayPicture(o);
    EXPECT_EQ(o.look.display != nullptr, c.shown);
    EXPECT_NE(o.look.source, nullptr);
  }
}

TEST(AddObjectPictureToClones, ATemplateFrameWithoutDelayTakesTheNewDelay) {
  StoreRig w({WithPicture(SolidPng(5, 5, 0xFF0000FF))});
  ObjectId id = w.store.CreateObject(w.Template(0), 0, 0, true, {});
  ASSERT_EQ(w.store.FindObject(id)->look.source->frame(0).delayMs, 0);
  w.store.AddObjectPicture(id, SolidPng(5, 5, 0xFF00FF00), -1, 40);
  const sprite::SpritePicture& p = *w.store.FindObject(id)->look.source;
  ASSERT_EQ(p.frameCount(), 2);
  // The earlier frame had a delay of 0 and takes over the new one. A frame that has its own delay
  // keeps it, as the 10 and 20 in the padding test show.
  EXPECT_EQ(p.frame(0).delayMs, 40);
  EXPECT_EQ(p.frame(1).delayMs, 40);
}

TEST(AddObjectPictureToClones, AnotherObjectSharingTheSourceKeepsItsFrames) {
  StoreRig w({WithPicture(SolidPng(5, 5, 0xFF0000FF))});
  ObjectId a = w.store.CreateObject(w.Template(0), 0, 0, true, {});
  ObjectId b = w.store.CreateObject(w.Template(0), 0, 0, true, {});
  // Both clones must start from one pooled source, or the test would prove nothing about sharing.
  ASSERT_EQ(w.store.FindObject(a)->look.source, w.store.FindObject(b)->look.source);
  // The addition has to build a new picture for this object instead of changing the pooled one,
  // because the other object still shows it. Even the delay of the first frame must stay 0 there.
  w.store.AddObjectPicture(a, SolidPng(5, 5, 0xFF00FF00), -1, 10);
  EXPECT_EQ(w.store.FindObject(a)->look.source->frameCount(), 2);
  EXPECT_EQ(w.store.FindObject(a)->look.display->frameCount(), 2);
  EXPECT_EQ(w.store.FindObject(b)->look.source->frameCount(), 1);
  EXPECT_EQ(w.store.FindObject(b)->look.display->frameCount(), 1);
  EXPECT_EQ(w.store.FindObject(b)->look.source->frame(0).delayMs, 0);
}

TEST(AddObjectPictureToClones, TheDisplayPictureIsRebuiltWithTheTransforms) {
  sprite::CartoonObjectData d = WithPicture(boxtest::PatternPng());
  d.TurnType = 1;
  StoreRig w({d});
  ObjectId id = w.store.CreateObject(w.Template(0), 0, 0, true, {});
  w.store.AddObjectPicture(id, boxtest::PatternPng(), -1, 10);
  const SpriteObject& o = *w.store.FindObject(id);
  ASSERT_EQ(o.look.display->frameCount(), 2);
  // The expectation starts from the object's own two-frame source, so it covers the old frame as
  // well as the added one: both must be flipped.
  sprite::SpritePicture expected = *o.look.source;
  sprite::Flip(expected, 1);
  EXPECT_TRUE(o.look.display->SameAs(&expected));
  // The old one-frame display picture has left the pool: source and display remain.
  EXPECT_EQ(w.store.pool().entryCount(), 2u);
}

TEST(PlayAnimation, NegativeLoopsStopAndKeepTheFrame) {
  StoreRig w;
  ObjectId id = w.store.CreateObject(nullptr, 0, 0, true, {});
  SpriteObject& o = *w.store.FindObject(id);
  // The arguments after the id are the loops, whether to destroy the object after them, the extra
  // delay per frame and the delay between loops.
  w.store.PlayAnimation(id, 3, true, 50, 200);
  EXPECT_TRUE(o.animation.running);
  EXPECT_EQ(o.animation.loopsLeft, 3);
  EXPECT_TRUE(o.animation.destroyAfterLoops);
  EXPECT_EQ(o.animation.frameDelayExtra, 50);
  EXPECT_EQ(o.animation.loopDelay, 200);
  // Stands in for an animation that has already moved on, so that a reset by the next call would
  // be noticed.
  o.animation.frameIndex = 2;
  o.animation.frameStartTick = 1234;
  w.store.PlayAnimation(id, 0, false, 0, 0);  // restarting keeps the frame and its start
  EXPECT_EQ(o.animation.frameIndex, 2);
  EXPECT_EQ(o.animation.frameStartTick, 1234u);
  EXPECT_EQ(o.animation.loopsLeft, 0);
  EXPECT_FALSE(o.animation.destroyAfterLoops);
  w.store.PlayAnimation(id, 5, true, 7, 8);
  // A negative loop count clears the running flag and nothing else: the other arguments are
  // ignored, and the loops, the destroy wish and the extra delay stay as the call before set them.
  w.store.PlayAnimation(id, -1, false, 0, 0);
  EXPECT_FALSE(o.animation.running);
  EXPECT_EQ(o.animation.frameIndex, 2);
  EXPECT_EQ(o.animation.loopsLeft, 5);
  EXPECT_TRUE(o.animation.destroyAfterLoops);
  EXPECT_EQ(o.animation.frameDelayExtra, 7);
  w.store.PlayAnimation(id + 1, 1, false, 0, 0);  // no such object: nothing
}

class AutoAdvance : public ::testing::Test {
 protected:
  // A 60 x 80 picture at (10, 20): the centre is (40, 60).
  StoreRig w{{WithPicture(SolidPng(60, 80, 0xFF0000FF))}};
  ObjectId id = w.store.CreateObject(w.Template(0), 10, 20, true, {});
  SpriteObject& object() { return *w.store.FindObject(id); }
  // Reads the stored path through the path functions, so the tests do not depend on how the points
  // are kept.
  std::vector<animbox::PathPoint> Points() {
    std::vector<animbox::PathPoint> out;
    for (std::size_t i = 0; i < animbox::PathPointCount(object().advance.path); ++i)
      out.push_back(animbox::PathPointAt(object().advance.path, i));
    return out;
  }
};

TEST_F(AutoAdvance, SetsTheAdvanceFields) {
  const std::uint32_t now = w.now;
  // Set to a value other than 0 so that the reset to 0 by the new advance can be seen.
  object().advance.lastCollidedId = 9;
  animbox::AdvanceRequest r;
  r.step = 10;
  r.interval = 15;
  r.distance = 25;
  r.timeLimit = 300;
  r.stopOnCollision = 1;
  r.boundaryStop = 2;
  r.destroyWhenStopped = true;
  r.pathLoops = 4;
  w.store.AutoAdvance(id, r);
  const SpriteObject& o = object();
  EXPECT_EQ(o.advance.state, animbox::kAdvanceRunning);
  EXPECT_EQ(o.advance.step, 10);
  EXPECT_EQ(o.advance.interval, 15);
  EXPECT_EQ(o.advance.distanceLeft, 25);
  // The time limit becomes an absolute tick, here 1000 + 300 = 1300; 0 is kept for no limit.
  EXPECT_EQ(o.advance.stopTick, now + 300);
  EXPECT_EQ(o.advance.stopOnCollision, 1);
  EXPECT_EQ(o.advance.boundaryStop, 2);
  EXPECT_TRUE(o.advance.destroyWhenStopped);
  EXPECT_EQ(o.advance.lastStepTick, now);
  EXPECT_EQ(o.advance.lastCollidedId, 0);
  EXPECT_EQ(o.advance.pathLoops, 4);
  EXPECT_TRUE(o.advance.path.empty());
  r.timeLimit = -5;  // no time limit
  w.store.AutoAdvance(id, r);
  EXPECT_EQ(object().advance.stopTick, 0u);
}

TEST_F(AutoAdvance, StepZeroAndObjectsWithoutPictureAreIgnored) {
  animbox::AdvanceRequest r;
  r.step = 0;
  r.interval = 5;
  w.store.AutoAdvance(id, r);
  EXPECT_EQ(object().advance.state, animbox::kAdvanceIdle);
  // The interval of 5 was not taken over either, so a refused request is turned away before any of
  // it is stored.
  EXPECT_EQ(object().advance.interval, 0);
  r.step = -3;
  w.store.AutoAdvance(id, r);
  EXPECT_EQ(object().advance.state, animbox::kAdvanceIdle);
  ObjectId blank = w.store.CreateObject(nullptr, 0, 0, true, {});
  // The step is valid now, so the missing picture is the only reason left for the refusal.
  r.step = 10;
  w.store.AutoAdvance(blank, r);
  EXPECT_EQ(w.store.FindObject(blank)->advance.state, animbox::kAdvanceIdle);
}

TEST_F(AutoAdvance, PathPointsAreRelativeToTheStartCentre) {
  using P = animbox::PathPoint;
  struct Case {
    const char* name;
    std::vector<std::int32_t> path;
    std::vector<P> expected;
  };
  // Kind 0 is followed by one offset, kind 1 by the offsets of a control point and an end point.
  // The curve gives its points at 1/2, 3/4, 7/8 and the end, cut to whole pixels: at 3/4 it is at
  // (62.5, 45), stored as (62, 45).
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
    animbox::AdvanceRequest r;
    r.step = 3;
    r.path = c.path;
    // The same object takes every case in turn, so each call must replace the path of the one
    // before, and a path with nothing readable must leave it empty.
    w.store.AutoAdvance(id, r);
    EXPECT_EQ(Points(), c.expected) << c.name;
    EXPECT_EQ(object().advance.pathPos, 0) << c.name;
  }
  // A new advance without a path empties the old one.
  animbox::AdvanceRequest r;
  r.step = 3;
  w.store.AutoAdvance(id, r);
  EXPECT_TRUE(object().advance.path.empty());
}

TEST_F(AutoAdvance, TheCentreUsesTheWholePixelPositionAndTheDisplaySize) {
  object().left = -10.9;  // truncates to -10
  object().top = 0.7;     // truncates to 0
  animbox::AdvanceRequest r;
  r.step = 1;
  // An offset of (0, 0) makes the single path point the centre itself: -10 + 30 = 20 and 0 + 40 =
  // 40. With the fraction kept, -10.9 + 30 = 19.1 would have given 19.
  const std::vector<std::int32_t> path = {0, 0, 0};
  r.path = path;
  w.store.AutoAdvance(id, r);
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
    w = std::make_unique<StoreRig>(std::vector<sprite::CartoonObjectData>{d, low});
    // Gives the ids 1, 2 and 3 in one layer, so list order and creation order agree at the start.
    for (int i = 0; i < 3; ++i) w->store.CreateObject(w->Template(0), i * 10, 0, true, {});
    // The id is recorded before the test's own handler runs, so inside that handler raised already
    // counts the current event.
    w->OnBoxEvent(kObjectDestroyingEvent, [this](rt::EventRecord& e) {
      raised.push_back(e.args[0]);
      EXPECT_EQ(e.argCount, 1);
      if (handler) handler(e.args[0]);
    });
  }
  std::size_t DestroySounds() {
    std::size_t n = 0;
    // The destroy sound is three bytes long and no template here has a create sound, so a play of
    // length 3 is a destruction.
    for (std::size_t bytes : w->plays()) n += bytes == 3 ? 1 : 0;
    return n;
  }
  std::unique_ptr<StoreRig> w;
  std::vector<std::int32_t> raised;
  std::function<void(std::int32_t)> handler;
};

TEST_F(Destroying, RaisesTheEventPlaysTheSoundAndFreesThePool) {
  EXPECT_EQ(w->store.DestroyById(2), animbox::kAllWell);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(IdsInOrder(w->store), (std::vector<ObjectId>{1, 3}));
  EXPECT_EQ(DestroySounds(), 1u);
  // An index out of range or an id already gone is not an error: the result is kAllWell, and
  // neither an event nor a sound follows.
  EXPECT_EQ(w->store.DestroyAt(5), animbox::kAllWell);
  EXPECT_EQ(w->store.DestroyAt(-1), animbox::kAllWell);
  EXPECT_EQ(w->store.DestroyById(2), animbox::kAllWell);
  EXPECT_EQ(raised.size(), 1u);
  EXPECT_EQ(w->store.DestroyAllObjects(), animbox::kAllWell);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2, 1, 3}));
  EXPECT_EQ(DestroySounds(), 3u);
  EXPECT_EQ(w->store.pool().entryCount(), 0u);
}

TEST_F(Destroying, AHandlerThatDestroysTheSameObjectRemovesItOnce) {
  // The nested destruction raises the event again, so without this guard the handler would call
  // itself without end.
  handler = [this](std::int32_t id) {
    if (raised.size() == 1) {
      EXPECT_EQ(w->store.DestroyById(id), animbox::kAllWell);
    }
  };
  // The nested call removed the object and reports kAllWell; the outer one finds it gone after the
  // event, reports kObjectDestroyed and plays no second sound.
  EXPECT_EQ(w->store.DestroyById(2), animbox::kObjectDestroyed);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{2, 2}));  // the nested destruction raised it too
  EXPECT_EQ(IdsInOrder(w->store), (std::vector<ObjectId>{1, 3}));
  EXPECT_EQ(DestroySounds(), 1u);
}

TEST_F(Destroying, AHandlerThatDestroysAnotherObject) {
  handler = [this](std::int32_t id) {
    if (id == 1) w->store.DestroyById(3);
  };
  EXPECT_EQ(w->store.DestroyAllObjects(), animbox::kAllWell);
  // Object 3 goes while the event for 1 is still being handled, so its event comes second.
  // DestroyAllObjects must cope with a list that shrinks under it: 3 is not raised again and 2 is
  // not skipped.
  EXPECT_EQ(raised, (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_TRUE(w->store.objects().empty());
  EXPECT_EQ(DestroySounds(), 3u);
}

TEST_F(Destroying, TheObjectIsLookedUpAgainAfterTheHandler) {
  // The handler creates a lower-layer object, which moves the one being destroyed down the list.
  handler = [this](std::int32_t) { w->store.CreateObject(w->Template(1), 0, 0, true, {}); };
  // Index 1 is object 2. The handler's object 4 has layer -1 and goes to the front, which moves 2
  // to index 2. Removing by the old index would destroy object 1 instead.
  EXPECT_EQ(w->store.DestroyAt(1), animbox::kAllWell);
  EXPECT_EQ(IdsInOrder(w->store), (std::vector<ObjectId>{4, 1, 3}));
}

TEST_F(Destroying, AHandlerThatDestroysTheBoxStopsDestroyAllObjectsAtOnce) {
  handler = [this](std::int32_t) { w->boxGone = true; };
  EXPECT_EQ(w->store.DestroyAllObjects(), animbox::kBoxDestroyed);
  EXPECT_EQ(raised, (std::vector<std::int32_t>{1}));
  // The event comes before the removal, so even object 1 is still listed. After a false result
  // from RouteEvent the store may not touch its objects, play a sound or raise further events.
  EXPECT_EQ(IdsInOrder(w->store), (std::vector<ObjectId>{1, 2, 3})) << "nothing touched after";
  EXPECT_EQ(DestroySounds(), 0u);
  // The flag is put back so that the handler can set it again for a single destruction, which has
  // to stop in the same way.
  w->boxGone = false;
  EXPECT_EQ(w->store.DestroyById(3), animbox::kBoxDestroyed);
  EXPECT_EQ(raised.size(), 2u);
  EXPECT_EQ(DestroySounds(), 0u);
}

TEST_F(Destroying, ClearFreesEverythingWithoutEventsOrSounds) {
  w->store.Clear();
  EXPECT_TRUE(w->store.objects().empty());
  EXPECT_EQ(w->store.pool().entryCount(), 0u);
  // Clear starts the ids again at 1, unlike the destruction of single objects, so an id kept from
  // before it may later name a different object.
  EXPECT_EQ(w->store.nextId(), 1);
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(DestroySounds(), 0u);
}

}  // namespace
