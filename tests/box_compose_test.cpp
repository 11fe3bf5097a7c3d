// The composition of a repaint: the layer under the area, the objects blended over it in list
// order, the transparency bytes cleared; checked against the blending rule written out pixel by
// pixel, directly and through a real window's framebuffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/box_compose.h"
#include "animbox/box_commands.h"
#include "animbox_fixture.h"
#include "sprite/mul_div.h"
#include "sprite/sprite_picture.h"
#include "support/blend_reference.h"
#include "support/pixel_compare.h"

namespace {

using animbox::BackgroundLayer;
using animbox::ComposeArea;
using animbox::SpriteObject;
using testing_support::SamePixels;

// The rule itself, one area pixel at a time: the layer (black beyond it), then every visible
// object with a frame to show, in list order, then the transparency byte dropped.
std::vector<std::uint32_t> Reference(const rt::Rect& area, const BackgroundLayer& layer,
                                     std::span<const std::unique_ptr<SpriteObject>> objects) {
  std::vector<std::uint32_t> out;
  for (std::int64_t y = area.top; y < area.bottom; ++y) {
    for (std::int64_t x = area.left; x < area.right; ++x) {
      std::uint32_t v = 0;
      if (x >= 0 && y >= 0 && x < layer.width() && y < layer.height())
        v = layer.pixels()[static_cast<std::size_t>(y * layer.width() + x)];
      for (const auto& o : objects) {
        const sprite::SpritePicture* p = o->look.display.get();
        if (!o->visible || p == nullptr || p->empty()) continue;
        if (o->animation.frameIndex < 0 || o->animation.frameIndex >= p->frameCount()) continue;
        const std::int64_t ox = o->PixelLeft(), oy = o->PixelTop();
        if (x < ox || y < oy || x >= ox + p->width() || y >= oy + p->height()) continue;
        const sprite::SpriteFrame& f = p->frame(o->animation.frameIndex);
        v = reference::BlendPixel(
            f.pixels[static_cast<std::size_t>((y - oy) * p->width() + (x - ox))], v,
            sprite::MulDiv(o->look.alpha, 255, 100), f.colorKey);
      }
      out.push_back(v & 0x00FFFFFFu);
    }
  }
  return out;
}

// A small deterministic generator, so every run draws the same scene.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ ^ (state_ >> 16);
  }

 private:
  std::uint32_t state_;
};

// Pixels of every kind the kernels tell apart: opaque, transparent, partly transparent, and
// some of the key's colour.
std::vector<std::uint32_t> MixedPixels(Lcg& rng, std::size_t n, std::uint32_t keyPixel) {
  std::vector<std::uint32_t> px(n);
  for (std::uint32_t& p : px) {
    const std::uint32_t r = rng.Next();
    const std::uint32_t colour = rng.Next() & 0x00FFFFFFu;
    switch (r % 8) {
      case 0:
      case 1:
      case 2:
        p = colour;
        break;
      case 3:
      case 4:
        p = 0xFF000000u | colour;
        break;
      case 5:
        p = ((r << 8) & 0xFF000000u) | colour;
        break;
      case 6:
        p = keyPixel | ((r << 8) & 0xFF000000u);
        break;
      default:
        p = (r & 0x3F000000u) | colour;
        break;
    }
  }
  return px;
}

// The pictures and objects of a composition test, owned together.
struct Scene {
  animbox::PicturePool pool;  // before the objects, whose references go first
  std::vector<std::unique_ptr<SpriteObject>> objects;

  animbox::PictureRef Picture(Lcg& rng, int w, int h, int frames, std::uint32_t key) {
    std::vector<sprite::SpriteFrame> fs;
    for (int i = 0; i < frames; ++i) {
      // Each frame its own key (or none), so the current frame's key is the one that counts.
      const std::uint32_t k =
          key == sprite::kNoColorKey ? key : key + static_cast<std::uint32_t>(i);
      fs.push_back({k, 10,
                    MixedPixels(rng, static_cast<std::size_t>(w) * h,
                                k == sprite::kNoColorKey ? 0 : sprite::ColorToPixel(k))});
    }
    return pool.Intern(std::make_unique<sprite::SpritePicture>(w, h, std::move(fs)));
  }
  SpriteObject& Add(animbox::PictureRef picture, double left, double top, int alpha = 0) {
    auto o = std::make_unique<SpriteObject>();
    o->id = static_cast<animbox::ObjectId>(objects.size() + 1);
    o->look.display = std::move(picture);
    o->left = left;
    o->top = top;
    o->look.alpha = alpha;
    objects.push_back(std::move(o));
    return *objects.back();
  }
};

BackgroundLayer MixedLayer(Lcg& rng, int w, int h) {
  // Transparency bytes left in on purpose: the composition must clear them.
  return {w, h, MixedPixels(rng, static_cast<std::size_t>(w) * h, 0)};
}

constexpr std::uint32_t kSentinel = 0xA5A5A5A5u;

// A framebuffer-like buffer around the area: the composition goes to (kPadX, kPadY) of rows
// wider than the area, and everything around it must keep the sentinel.
struct Target {
  static constexpr int kPadX = 4, kPadY = 3, kExtraStride = 9;
  Target(int w, int h)
      : width(w),
        height(h),
        stride(w + kExtraStride),
        pixels(static_cast<std::size_t>(stride) * (h + 2 * kPadY), kSentinel) {}
  rt::XrgbView At() {
    return rt::XrgbView(pixels, stride, height + 2 * kPadY)
        .Sub(rt::Rect::FromSize(kPadX, kPadY, width, height));
  }
  std::vector<std::uint32_t> Area() const {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        out.push_back(pixels[static_cast<std::size_t>(y + kPadY) * stride + x + kPadX]);
    return out;
  }
  // Pixels outside the area that changed.
  int Trampled() const {
    int n = 0;
    for (int y = 0; y < height + 2 * kPadY; ++y) {
      for (int x = 0; x < stride; ++x) {
        const bool inside = y >= kPadY && y < kPadY + height && x >= kPadX && x < kPadX + width;
        if (!inside && pixels[static_cast<std::size_t>(y) * stride + x] != kSentinel) ++n;
      }
    }
    return n;
  }
  int width, height, stride;
  std::vector<std::uint32_t> pixels;
};

TEST(ComposeArea, FollowsTheBlendingRuleForABusySceneInEveryArea) {
  Lcg rng(20261218);
  const BackgroundLayer mixed = MixedLayer(rng, 120, 90);
  // A layer of one colour (a box without a picture) is filled, not copied: the same pixels.
  const BackgroundLayer plain{120, 90, std::vector<std::uint32_t>(120 * 90, 0xFF336699u)};
  ASSERT_FALSE(mixed.uniform());
  ASSERT_EQ(plain.uniform(), 0x00336699u);
  Scene s;
  const std::uint32_t none = sprite::kNoColorKey;
  s.Add(s.Picture(rng, 30, 20, 1, none), 10, 5);                        // plain
  s.Add(s.Picture(rng, 25, 25, 1, 0x00336699), -12, -7, 30);            // key, alpha, negative
  s.Add(s.Picture(rng, 40, 30, 1, none), 95, 70, 50);                   // beyond right, bottom
  s.Add(s.Picture(rng, 33, 21, 3, 0x00102030), 40, 30).animation.frameIndex = 2;  // the third frame
  s.Add(s.Picture(rng, 20, 20, 1, none), 20.9, -1.5, 10);               // reals truncated
  s.Add(s.Picture(rng, 17, 9, 1, none), -0.7, 80.99);                   // -0.7 draws at 0
  s.Add(s.Picture(rng, 50, 40, 1, none), 1e9, 5);                       // far right
  s.Add(s.Picture(rng, 50, 40, 1, none), -3e9, 0);                      // far left, clamped
  s.Add(s.Picture(rng, 60, 40, 1, none), 2147483600.0, 2147483600.0);   // corner beyond i32
  s.Add(s.Picture(rng, 120, 90, 1, none), 0, 0).visible = false;        // not drawn
  s.Add({}, 0, 0);                                                      // no display picture
  s.Add(s.Picture(rng, 120, 90, 2, none), 0, 0).animation.frameIndex = 5;  // no such frame
  s.Add(s.Picture(rng, 120, 90, 2, none), 0, 0).animation.frameIndex = -1;
  s.Add(s.Picture(rng, 120, 90, 1, none), 0, 0, 100);       // fully transparent
  s.Add(s.Picture(rng, 28, 28, 1, none), 25, 12, -20);      // copies T bytes
  s.Add(s.Picture(rng, 35, 35, 1, 0x00FFFFFF), 30, 15, 0);  // over the others

  const rt::Rect areas[] = {
      {0, 0, 120, 90},      // the whole client area
      {17, 9, 61, 50},      // inside
      {5, 7, 6, 8},         // one pixel
      {0, 44, 120, 45},     // one row
      {63, 0, 64, 90},      // one column
      {100, 70, 140, 110},  // reaching beyond the layer: black there
      {130, 0, 150, 20},    // wholly beyond the layer
      {-10, -5, 10, 10},    // before the layer
      {-200, -10, 400, 100},  // wide: composed in several bands, black on both sides
  };
  for (const BackgroundLayer* layer : {&mixed, &plain}) {
    for (const rt::Rect& area : areas) {
      Target t(area.width(), area.height());
      ComposeArea(t.At(), area, *layer, s.objects);
      const std::string where = std::string(layer == &plain ? "plain" : "mixed") + " layer at " +
                                std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                                std::to_string(area.width()) + "x" + std::to_string(area.height());
      EXPECT_TRUE(SamePixels(Reference(area, *layer, s.objects), t.Area(), area.width())) << where;
      EXPECT_EQ(t.Trampled(), 0) << where;
    }
  }
}

// Frames shaped like sprites: every row alternates fully transparent runs (some shorter, some
// longer than the gap the spans bridge) with runs of every kind of pixel, and some rows are
// transparent throughout, so the drawing spans skip real work.
std::vector<std::uint32_t> ShapedPixels(Lcg& rng, int w, int h, std::uint32_t keyPixel) {
  std::vector<std::uint32_t> px;
  for (int y = 0; y < h; ++y) {
    if (rng.Next() % 6 == 0) {
      px.insert(px.end(), static_cast<std::size_t>(w), 0xFF000000u | (rng.Next() & 0xFFFFFFu));
      continue;
    }
    for (int x = 0; x < w;) {
      const int clear = static_cast<int>(rng.Next() % (3 * sprite::kMinSpanGap));
      for (int i = 0; i < clear && x < w; ++i, ++x) px.push_back(0xFF000000u | (rng.Next() & 0xFFFFFFu));
      const int drawn = 1 + static_cast<int>(rng.Next() % 40);
      const std::vector<std::uint32_t> run = MixedPixels(rng, static_cast<std::size_t>(drawn), keyPixel);
      for (int i = 0; i < drawn && x < w; ++i, ++x) px.push_back(run[static_cast<std::size_t>(i)]);
    }
  }
  return px;
}

TEST(ComposeArea, DrawingSpansGiveExactlyTheRuleOfWholeRows) {
  // Many shaped objects at random places, alphas (negative ones take whole rows) and keys,
  // overlapping over several bands; areas composed one after another with one scratch, as a
  // paint of several dirty areas does.
  Lcg rng(20261219);
  const BackgroundLayer layer = MixedLayer(rng, 300, 200);
  Scene s;
  const int alphas[] = {0, 0, 0, 20, 55, -25, 99, 100};
  std::int64_t covered = 0, total = 0;
  for (int i = 0; i < 40; ++i) {
    const int w = 1 + static_cast<int>(rng.Next() % 150);
    const int h = 1 + static_cast<int>(rng.Next() % 120);
    const std::uint32_t key = rng.Next() % 2 ? sprite::kNoColorKey : 0x00336699u;
    const int frames = 1 + static_cast<int>(rng.Next() % 3);
    std::vector<sprite::SpriteFrame> fs;
    for (int f = 0; f < frames; ++f)
      fs.push_back({key, 10, ShapedPixels(rng, w, h, key == sprite::kNoColorKey ? 0 : sprite::ColorToPixel(key))});
    animbox::PictureRef picture =
        s.pool.Intern(std::make_unique<sprite::SpritePicture>(w, h, std::move(fs)));
    ASSERT_TRUE(picture);
    picture->MakeSpans();
    const int frameIndex = static_cast<int>(rng.Next() % static_cast<std::uint32_t>(frames));
    ASSERT_NE(picture->spans(frameIndex), nullptr);
    covered += picture->spans(frameIndex)->CoveredPixels();
    total += std::int64_t{w} * h;
    const double left = static_cast<int>(rng.Next() % 420) - 60;
    const double top = static_cast<int>(rng.Next() % 300) - 50;
    s.Add(std::move(picture), left, top, alphas[rng.Next() % 8]).animation.frameIndex = frameIndex;
  }
  ASSERT_LT(covered, total * 3 / 4);  // the spans leave out a good part of the frames

  const rt::Rect areas[] = {
      {0, 0, 300, 200},       // the whole client area, a band at a time
      {-100, -10, 400, 210},  // wide: bands of a few rows, black beyond the layer
      {37, 21, 38, 180},      // one column through many objects
      {0, 99, 300, 100},      // one row
      {150, 60, 230, 140},    // inside
      {250, 150, 330, 240},   // across the layer's corner
  };
  // Every area of one paint shares where the objects lie (one key); the next paint, after the
  // objects moved and one was hidden, must see them where they are now (the next key).
  animbox::ComposeScratch scratch;
  for (const std::uint64_t paint : {std::uint64_t{7}, std::uint64_t{8}}) {
    if (paint == 8) {
      for (const auto& o : s.objects) {
        o->left += 13;
        o->top -= 7;
      }
      s.objects[3]->visible = false;
    }
    for (const rt::Rect& area : areas) {
      Target t(area.width(), area.height());
      ComposeArea(t.At(), area, layer, s.objects, scratch, paint);
      const std::string where = "paint " + std::to_string(paint) + " at " +
                                std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                                std::to_string(area.width()) + "x" + std::to_string(area.height());
      EXPECT_TRUE(SamePixels(Reference(area, layer, s.objects), t.Area(), area.width())) << where;
      EXPECT_EQ(t.Trampled(), 0) << where;
    }
  }
}

TEST(ComposeArea, ObjectsOfTheBoxAreDrawnFromTheirSpans) {
  // The box makes the spans when it builds a display picture, shared or transformed.
  std::vector<sprite::CartoonObjectData> templates(2);
  templates[0].picture = boxtest::SolidPng(30, 30, 0xFF0000FF);
  templates[1].picture = boxtest::SolidPng(20, 10, 0xFFFF0000);
  templates[1].TurnType = 1;  // a flipped copy of its own
  boxtest::BoxWindow w(templates);
  ASSERT_NE(w.box, nullptr);
  animbox::CreateObject(w.runtime, boxtest::kBox, boxtest::TemplateRef(0), 10, 10);
  animbox::CreateObject(w.runtime, boxtest::kBox, boxtest::TemplateRef(1), 50, 20);
  ASSERT_EQ(w.box->store().objects().size(), 2u);
  for (const auto& o : w.box->store().objects()) {
    ASSERT_TRUE(o->look.display);
    EXPECT_NE(o->look.display->spans(0), nullptr) << o->id;
  }
}

TEST(ComposeArea, TransparencyBytesNeverReachTheTarget) {
  // A layer pixel with its T byte set, and an object at alpha -20 whose pixel (T 40) is copied
  // whole by the blending rule: both arrive without T.
  const BackgroundLayer layer{2, 1, {0xFF123456u, 0x80ABCDEFu}};
  Scene s;
  s.Add(s.pool.Intern(sprite::SpritePicture(
      1, 1, std::vector<sprite::SpriteFrame>{{sprite::kNoColorKey, 10, {0x28445566u}}})), 1, 0, -20);
  Target t(2, 1);
  ComposeArea(t.At(), {0, 0, 2, 1}, layer, s.objects);
  EXPECT_EQ(t.Area(), (std::vector<std::uint32_t>{0x123456u, 0x445566u}));
}

TEST(ComposeArea, LaterObjectsCoverEarlierOnesAndKeysLetTheLayerThrough) {
  // A 2 x 1 layer of grey; object A red over both pixels, object B green with its left pixel
  // of the key colour: left stays red (B's key), right becomes green (B is later).
  const BackgroundLayer layer{2, 1, {0x808080u, 0x808080u}};
  Scene s;
  s.Add(s.pool.Intern(sprite::SpritePicture(
      2, 1,
      std::vector<sprite::SpriteFrame>{{sprite::kNoColorKey, 10, {0x00FF0000u, 0x00FF0000u}}})), 0, 0);
  s.Add(s.pool.Intern(sprite::SpritePicture(
      2, 1,
      std::vector<sprite::SpriteFrame>{{0x0000FFu /* red */, 10, {0x00FF0000u, 0x0000FF00u}}})), 0, 0);
  Target t(2, 1);
  ComposeArea(t.At(), {0, 0, 2, 1}, layer, s.objects);
  EXPECT_EQ(t.Area(), (std::vector<std::uint32_t>{0xFF0000u, 0x00FF00u}));
}

TEST(ComposeArea, WritesNothingForAnEmptyAreaOrATargetSmallerThanTheArea) {
  Lcg rng(7);
  const BackgroundLayer layer = MixedLayer(rng, 20, 20);
  Scene s;
  s.Add(s.Picture(rng, 10, 10, 1, sprite::kNoColorKey), 0, 0);
  Target t(8, 8);
  ComposeArea(t.At(), {5, 5, 5, 9}, layer, s.objects);              // no width
  ComposeArea(t.At(), {5, 5, 3, 9}, layer, s.objects);              // right before left
  ComposeArea(t.At().Sub({0, 0, 7, 8}), {0, 0, 8, 8}, layer, s.objects);  // one column short
  ComposeArea(t.At().Sub({0, 0, 8, 7}), {0, 0, 8, 8}, layer, s.objects);  // one row short
  ComposeArea({}, {0, 0, 8, 8}, layer, s.objects);
  EXPECT_EQ(t.Area(), std::vector<std::uint32_t>(64, kSentinel));
  EXPECT_EQ(t.Trampled(), 0);
  // An empty layer: black under the objects.
  Target black(8, 8);
  ComposeArea(black.At(), {12, 12, 20, 20}, BackgroundLayer{}, s.objects);
  EXPECT_EQ(black.Area(), std::vector<std::uint32_t>(64, 0u));
}

// --- Through the window ------------------------------------------------------------------------

// A PNG whose pixels show off opaque, transparent and half-transparent parts.
std::vector<std::uint8_t> MixedPng(int w, int h, std::uint32_t seed) {
  Lcg rng(seed);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
  for (std::uint32_t& p : argb) {
    const std::uint32_t r = rng.Next();
    const std::uint32_t alpha = r % 3 == 0 ? 0xFF : r % 3 == 1 ? 0x00 : (r >> 24);
    p = (alpha << 24) | (rng.Next() & 0x00FFFFFFu);
  }
  return fixtures::EncodePngRgba(w, h, argb);
}

TEST(BoxPainting, TheFramebufferShowsTheComposedObjectsAfterEveryRepaint) {
  // Templates: 0 on layer 1 (solid blue), 1 on layer 0 (solid red), 2 at alpha 40 with a key,
  // 3 at alpha 100 (never seen).
  std::vector<sprite::CartoonObjectData> templates(4);
  templates[0].layer = 1;
  templates[0].picture = boxtest::SolidPng(30, 30, 0xFF0000FF);
  templates[1].picture = boxtest::SolidPng(40, 20, 0xFFFF0000);
  templates[2].picture = MixedPng(50, 35, 3);
  templates[2].alpha = 40;
  templates[2].TransparentColor = 0x00000000;
  templates[3].picture = boxtest::SolidPng(200, 150, 0xFF00FF00);
  templates[3].alpha = 100;
  boxtest::BoxWindow w(templates);
  ASSERT_NE(w.box, nullptr);
  rt::Runtime& rt = w.runtime;
  using boxtest::kBox;
  using boxtest::TemplateRef;

  // The layer-1 object first; the layer-0 one, created later, still goes beneath it.
  const animbox::ObjectId top = animbox::CreateObject(rt, kBox, TemplateRef(0), 20, 20);
  const animbox::ObjectId under = animbox::CreateObject(rt, kBox, TemplateRef(1), 35, 30);
  animbox::CreateObject(rt, kBox, TemplateRef(2), 170, -10);  // beyond the right and top
  animbox::CreateObject(rt, kBox, TemplateRef(3), 0, 0);
  animbox::CreateObject(rt, kBox, TemplateRef(1), 5, 100, false);  // invisible
  const animbox::ObjectId blank = animbox::CreateObject(rt, kBox, std::nullopt, -20, 130);
  animbox::AddObjectPicture(rt, kBox, blank, MixedPng(45, 33, 9));
  ASSERT_EQ(w.box->store().objects().size(), 6u);
  ASSERT_EQ(w.box->store().objects().back()->id, top);

  const rt::Rect client{0, 0, 200, 150};
  w.window->UpdateNow();
  EXPECT_TRUE(SamePixels(Reference(client, w.box->background(), w.box->store().objects()),
                         w.window->framebuffer(), 200));
  // Where the two overlap the layer-1 object's blue shows; beside it the red one's.
  EXPECT_EQ(w.window->framebuffer().at(40, 40), 0x0000FFu);
  EXPECT_EQ(w.window->framebuffer().at(60, 40), 0xFF0000u);
  EXPECT_EQ(w.window->framebuffer().at(5, 5), 0xF0F0F0u);

  // Partial repaints: one object goes, another comes; only their areas are painted again.
  const animbox::ObjectId gone[] = {under};
  animbox::DestroyObjects(rt, kBox, gone);
  const animbox::ObjectId late = animbox::CreateObject(rt, kBox, std::nullopt, 120, 90);
  animbox::AddObjectPicture(rt, kBox, late, MixedPng(60, 40, 11));
  w.window->UpdateNow();
  EXPECT_TRUE(SamePixels(Reference(client, w.box->background(), w.box->store().objects()),
                         w.window->framebuffer(), 200));
  EXPECT_EQ(w.window->framebuffer().at(60, 40), 0xF0F0F0u);
}

// Hundreds of small objects stepping and changing frame every beat over a box without a
// picture: the many areas of each beat go to the window at once, the layer is painted as its
// fill, and each paint looks at the objects once for all its areas; after every beat the
// framebuffer must be what composing the whole box afresh gives.
TEST(BoxPainting, BeatsOfHundredsOfMovingObjectsLeaveWhatAFreshCompositionGives) {
  boxtest::BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  ASSERT_TRUE(w.box->background().uniform());
  animbox::ObjectStore& store = w.box->store();
  const std::vector<std::uint8_t> frames[] = {MixedPng(7, 5, 21), MixedPng(7, 5, 22)};
  Lcg rng(5);
  for (int i = 0; i < 400; ++i) {
    const animbox::ObjectId id = store.CreateObject(nullptr, static_cast<int>(rng.Next() % 194),
                                                    static_cast<int>(rng.Next() % 146), true, {});
    for (const auto& f : frames) store.AddObjectPicture(id, f, -1, 10);
    store.PlayAnimation(id, 0, false, 0, 0);
    animbox::AdvanceRequest step;
    step.step = 1 + static_cast<std::int32_t>(rng.Next() % 4);
    store.FindObject(id)->angle = static_cast<std::int32_t>(rng.Next() % 360);
    store.AutoAdvance(id, step);
  }
  const rt::Rect client{0, 0, 200, 150};
  for (int beat = 0; beat < 2; ++beat) {
    w.runtime.Delay(16);
    w.window->UpdateNow();
    ASSERT_TRUE(SamePixels(Reference(client, w.box->background(), store.objects()),
                           w.window->framebuffer(), 200))
        << "beat " << beat;
  }
}

}  // namespace
