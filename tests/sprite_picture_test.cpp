// Ownership operations of SpritePicture: clearing, deep copies, taking over, appending, comparing.
#include <gtest/gtest.h>

#include "sprite/sprite_picture.h"

namespace sprite {
namespace {

// A w x h picture whose frame i holds pixels base + i * 1000 + index, so every pixel is distinct.
SpritePicture MakePicture(int w, int h, int frames, std::uint32_t base = 1) {
  std::vector<SpriteFrame> list;
  for (int f = 0; f < frames; ++f) {
    SpriteFrame frame{0x00112233u + static_cast<std::uint32_t>(f), 10 * (f + 1), {}};
    for (int i = 0; i < w * h; ++i) frame.pixels.push_back(base + f * 1000 + i);
    list.push_back(std::move(frame));
  }
  return SpritePicture(w, h, std::move(list));
}

TEST(SpritePicture, ClearEmptiesEverything) {
  SpritePicture p = MakePicture(3, 2, 2);
  p.Clear();
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(p.width(), 0);
  EXPECT_EQ(p.height(), 0);
  EXPECT_EQ(p.frameCount(), 0);
}

TEST(SpritePicture, CloneIsDeepAndNoneWhenEmpty) {
  const SpritePicture original = MakePicture(4, 3, 2);
  std::optional<SpritePicture> copy = original.Clone();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->SameAs(&original));
  copy->frame(1).pixels[5] = 0xDEADBEEF;
  EXPECT_NE(original.frame(1).pixels[5], 0xDEADBEEFu) << "the clone shares pixels";
  EXPECT_FALSE(SpritePicture().Clone().has_value());
}

TEST(SpritePicture, TakeFromMovesAndEmptiesTheOther) {
  SpritePicture target = MakePicture(1, 1, 1);
  SpritePicture source = MakePicture(5, 4, 3);
  const SpritePicture expected = source;
  target.TakeFrom(&source);
  EXPECT_TRUE(target.SameAs(&expected));
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(source.width(), 0);

  target.TakeFrom(nullptr);  // absent other: nothing happens
  EXPECT_TRUE(target.SameAs(&expected));
  target.TakeFrom(&target);
  EXPECT_TRUE(target.SameAs(&expected));
}

TEST(SpritePicture, AppendFramesGrowsToTheLargerSizeAndPadsWithEmptyPixels) {
  // 10 x 10 appended onto 20 x 5 gives two 20 x 10 frames.
  SpritePicture wide = MakePicture(20, 5, 1, 1);
  const SpritePicture tall = MakePicture(10, 10, 1, 500000);
  wide.AppendFrames(&tall);
  ASSERT_EQ(wide.width(), 20);
  ASSERT_EQ(wide.height(), 10);
  ASSERT_EQ(wide.frameCount(), 2);

  const SpriteFrame& first = wide.frame(0);
  const SpriteFrame& second = wide.frame(1);
  ASSERT_EQ(first.pixels.size(), 200u);
  ASSERT_EQ(second.pixels.size(), 200u);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const std::uint32_t a = first.pixels[y * 20 + x];
      const std::uint32_t b = second.pixels[y * 20 + x];
      EXPECT_EQ(a, y < 5 ? 1u + y * 20 + x : kEmptyPixel) << x << "," << y;
      EXPECT_EQ(b, x < 10 ? 500000u + y * 10 + x : kEmptyPixel) << x << "," << y;
    }
  }
  // Keys and delays travel with their frames; the other picture is untouched.
  EXPECT_EQ(first.delayMs, 10);
  EXPECT_EQ(second.colorKey, 0x00112233u);
  EXPECT_EQ(tall.width(), 10);
  EXPECT_EQ(tall.frameCount(), 1);
}

TEST(SpritePicture, AppendFramesOntoEmptyCopiesAndIgnoresEmptyOrAbsentOther) {
  SpritePicture p;
  const SpritePicture frames = MakePicture(3, 3, 2);
  p.AppendFrames(&frames);
  EXPECT_TRUE(p.SameAs(&frames));

  const SpritePicture empty;
  p.AppendFrames(&empty);
  p.AppendFrames(nullptr);
  EXPECT_TRUE(p.SameAs(&frames));
}

TEST(SpritePicture, SameAsComparesSizesKeysDelaysAndPixels) {
  const SpritePicture a = MakePicture(3, 3, 2);
  struct Case {
    const char* why;
    void (*change)(SpritePicture&);
    bool same;
  };
  const Case cases[] = {
      {"identical", [](SpritePicture&) {}, true},
      {"one frame's delay differs", [](SpritePicture& p) { p.frame(1).delayMs += 1; }, false},
      {"one frame's key differs", [](SpritePicture& p) { p.frame(0).colorKey = kNoColorKey; }, false},
      {"one pixel differs", [](SpritePicture& p) { p.frame(1).pixels[8] ^= 1; }, false},
      {"fewer frames", [](SpritePicture& p) { p = MakePicture(3, 3, 1); }, false},
      {"other size", [](SpritePicture& p) { p = MakePicture(9, 1, 2); }, false},
  };
  for (const Case& c : cases) {
    SpritePicture b = a;
    c.change(b);
    EXPECT_EQ(a.SameAs(&b), c.same) << c.why;
  }
  EXPECT_FALSE(a.SameAs(nullptr));
  // Matching sizes and counts with no pixels at all compare equal whatever the frames say.
  const SpritePicture zeroA(0, 4, {SpriteFrame{1, 2, {}}});
  const SpritePicture zeroB(0, 4, {SpriteFrame{3, 4, {}}});
  EXPECT_TRUE(zeroA.SameAs(&zeroB));
  EXPECT_TRUE(zeroA.empty());
}

}  // namespace
}  // namespace sprite
