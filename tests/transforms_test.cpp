// Flip, rotation, zoom, colour trend and brightness, against results worked out by hand.
#include "sprite/transforms.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sprite/pixel_tests.h"
#include "support/pixel_compare.h"

namespace sprite {
namespace {

using testing_support::SamePixels;

SpritePicture OneFrame(int w, int h, std::vector<std::uint32_t> pixels,
                       std::uint32_t key = kNoColorKey, int delay = 0) {
  std::vector<SpriteFrame> frames;
  frames.push_back(SpriteFrame{key, delay, std::move(pixels)});
  return SpritePicture(w, h, std::move(frames));
}

// w x h opaque pixels numbered 1, 2, 3... row by row, so every move of a pixel shows.
std::vector<std::uint32_t> Numbered(int w, int h, std::uint32_t base = 1) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < w * h; ++i) out.push_back(base + static_cast<std::uint32_t>(i));
  return out;
}

// Two frames with their own keys and delays, to show every frame is transformed and keeps both.
SpritePicture TwoFrames(int w, int h) {
  std::vector<SpriteFrame> frames;
  frames.push_back(SpriteFrame{0x00010203u, 40, Numbered(w, h, 1)});
  frames.push_back(SpriteFrame{0x00040506u, 70, Numbered(w, h, 101)});
  return SpritePicture(w, h, std::move(frames));
}

// Frame 1's pixels of TwoFrames follow frame 0's, offset by 100.
std::vector<std::uint32_t> Offset(std::vector<std::uint32_t> pixels, std::uint32_t by) {
  for (std::uint32_t& p : pixels) p += by;
  return pixels;
}

void ExpectFrames(const SpritePicture& p, int w, int h, const std::vector<std::uint32_t>& first) {
  ASSERT_EQ(p.width(), w);
  ASSERT_EQ(p.height(), h);
  ASSERT_EQ(p.frameCount(), 2);
  EXPECT_TRUE(SamePixels(first, p.frame(0).pixels, w)) << "frame 0";
  EXPECT_TRUE(SamePixels(Offset(first, 100), p.frame(1).pixels, w)) << "frame 1";
  EXPECT_EQ(p.frame(0).colorKey, 0x00010203u);
  EXPECT_EQ(p.frame(1).delayMs, 70);
}

// The 2 x 3 picture           1 2
// of TwoFrames, flipped:      3 4
//                             5 6
TEST(Flip, MirrorsEveryFrameByTurnType) {
  const struct {
    int turn;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6}},
      {1, {2, 1, 4, 3, 6, 5}},
      {2, {5, 6, 3, 4, 1, 2}},  // odd height: the middle row stays
      {3, {6, 5, 4, 3, 2, 1}},
      {4, {1, 2, 3, 4, 5, 6}},
      {-1, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn);
    SpritePicture p = TwoFrames(2, 3);
    Flip(p, c.turn);
    ExpectFrames(p, 2, 3, c.expected);
  }
  SpritePicture empty;
  Flip(empty, 3);
  EXPECT_TRUE(empty.empty());
}

// The 3 x 2 picture   1 2 3   turned a quarter clockwise is   4 1   and anticlockwise   3 6
//                     4 5 6                                   5 2                       2 5
//                                                             6 3                       1 4
TEST(Rotated, ExactTurnsForEveryEquivalentAngle) {
  const std::vector<std::uint32_t> quarter = {4, 1, 5, 2, 6, 3};
  const std::vector<std::uint32_t> back = {3, 6, 2, 5, 1, 4};
  const std::vector<std::uint32_t> half = {6, 5, 4, 3, 2, 1};
  const std::vector<std::uint32_t> same = {1, 2, 3, 4, 5, 6};
  const struct {
    int angle;
    int w, h;
    const std::vector<std::uint32_t>& expected;
  } cases[] = {
      {90, 2, 3, quarter},  {-270, 2, 3, quarter}, {450, 2, 3, quarter},
      {270, 2, 3, back},    {-90, 2, 3, back},     {-450, 2, 3, back},
      {180, 3, 2, half},    {-180, 3, 2, half},    {540, 3, 2, half},
      {0, 3, 2, same},      {360, 3, 2, same},     {720, 3, 2, same},
      {-360, 3, 2, same},
  };
  const SpritePicture original = TwoFrames(3, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const std::optional<SpritePicture> turned = Rotated(original, c.angle);
    ASSERT_TRUE(turned);
    ExpectFrames(*turned, c.w, c.h, c.expected);
  }
  const SpritePicture fresh = TwoFrames(3, 2);
  EXPECT_TRUE(original.SameAs(&fresh)) << "the argument was changed";
}

TEST(Rotated, FortyFiveDegreesSamplesTheCornerBox) {
  // 10 x 10 turns into ceil(10 cos 45 + 10 sin 45) = 15 on each side.
  const SpritePicture original = TwoFrames(10, 10);
  const std::optional<SpritePicture> turned = Rotated(original, 45);
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->width(), 15);
  ASSERT_EQ(turned->height(), 15);
  ASSERT_EQ(turned->frameCount(), 2);
  const auto at = [&](int f, int x, int y) { return turned->frame(f).pixels[y * 15 + x]; };
  const auto old = [](int f, int x, int y) { return static_cast<std::uint32_t>(1 + 100 * f + y * 10 + x); };
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(at(f, 0, 0), kEmptyPixel);
    EXPECT_EQ(at(f, 14, 0), kEmptyPixel);
    EXPECT_EQ(at(f, 0, 14), kEmptyPixel);
    EXPECT_EQ(at(f, 14, 14), kEmptyPixel);
    // Clockwise: the old top-left corner is on top, top-right on the right, and so on.
    // Sources just left of column 0 (-0.76, -0.05) truncate to 0; -1.46 does not.
    EXPECT_EQ(at(f, 5, 0), kEmptyPixel);
    EXPECT_EQ(at(f, 6, 0), old(f, 0, 0));
    EXPECT_EQ(at(f, 7, 0), old(f, 0, 0));
    EXPECT_EQ(at(f, 8, 0), old(f, 0, 0));
    EXPECT_EQ(at(f, 9, 0), kEmptyPixel);
    EXPECT_EQ(at(f, 14, 7), old(f, 9, 0));
    EXPECT_EQ(at(f, 7, 14), old(f, 9, 9));
    EXPECT_EQ(at(f, 0, 7), old(f, 0, 9));
  }
  EXPECT_EQ(turned->frame(0).colorKey, 0x00010203u);
  EXPECT_EQ(turned->frame(1).delayMs, 70);
}

TEST(Rotated, FlipBothEqualsHalfTurn) {
  SpritePicture flipped = TwoFrames(4, 3);
  Flip(flipped, 3);
  const std::optional<SpritePicture> turned = Rotated(TwoFrames(4, 3), 180);
  ASSERT_TRUE(turned);
  EXPECT_TRUE(turned->SameAs(&flipped));
}

TEST(Rotated, NoneForEmptyOrOversizedResults) {
  EXPECT_FALSE(Rotated(SpritePicture(), 45).has_value());
  EXPECT_FALSE(Rotated(SpritePicture(), 90).has_value());
  // A 1 x 65535 strip is allowed, but its 45-degree box (46341 x 46341) is beyond the limits;
  // a quarter turn makes it one row of the same pixels.
  const SpritePicture strip = OneFrame(1, 65535, std::vector<std::uint32_t>(65535, 0));
  EXPECT_FALSE(Rotated(strip, 45).has_value());
  const std::optional<SpritePicture> row = Rotated(strip, 90);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->width(), 65535);
  EXPECT_EQ(row->height(), 1);
}

TEST(Zoom, SizesRoundByMulDiv) {
  const struct {
    int w, h, x, y;
    int newW, newH;  // 0 x 0 = cleared
  } cases[] = {
      {1, 1, 500, 500, 1, 1},          // 0.5 rounds up
      {1, 1, 400, 400, 0, 0},          // 0.4 rounds to nothing
      {1, 3, 400, 1000, 0, 0},         // one side is enough to clear
      {7, 5, 500, 2000, 4, 10},        // two passes, the size of one
      {7, 5, 2000, 500, 14, 3},        // two passes the other way round
      {3, 3, 1000, 1000, 3, 3},
      {3, 3, 0, 2000, 3, 3},           // factors that are not positive change nothing
      {3, 3, 2000, -5, 3, 3},
      {1, 1, 40'000'000, 1000, 40000, 1},    // one row of 40000 is within the pixel limit
      {20, 1, 2'000'000'000, 1000, 0, 0},    // one row of 40 million is beyond it
      {60000, 1, 1000, 600'000, 0, 0},       // a row made 36 million pixels: beyond it too
      {30000, 1, INT_MAX, 1000, 0, 0}, // MulDiv overflows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.x << "," << c.y);
    SpritePicture p = OneFrame(c.w, c.h, Numbered(c.w, c.h));
    Zoom(p, c.x, c.y);
    EXPECT_EQ(p.width(), c.newW);
    EXPECT_EQ(p.height(), c.newH);
    EXPECT_EQ(p.empty(), c.newW == 0);
  }
}

// Pixel (x, y) of the 6 x 4 fixture holds y << 8 | x, so a result pixel names its source.
std::vector<std::uint32_t> Sampled(const std::vector<int>& columns, const std::vector<int>& rows) {
  std::vector<std::uint32_t> out;
  for (const int r : rows) {
    for (const int c : columns) out.push_back(static_cast<std::uint32_t>(r << 8 | c));
  }
  return out;
}

TEST(Zoom, SamplesInFixedPointSteps) {
  std::vector<std::uint32_t> source;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) source.push_back(static_cast<std::uint32_t>(y << 8 | x));
  }
  // 6 -> 9 columns: stepX = 256 * 6 / 9 = 170, so column 3 samples 510 / 256 = 1, not 2.
  // 4 -> 6 rows: stepY = 256 * (4 / 6 in single precision) = 170, likewise.
  const std::vector<int> nineColumns = {0, 0, 1, 1, 2, 3, 3, 4, 5};
  const struct {
    int x, y, w, h;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {1500, 1500, 9, 6, Sampled(nineColumns, {0, 0, 1, 1, 2, 3})},
      {1500, 500, 9, 2, Sampled(nineColumns, {0, 2})},  // two passes
      {500, 1000, 3, 4, Sampled({0, 2, 4}, {0, 1, 2, 3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    SpritePicture p = OneFrame(6, 4, source, kNoColorKey, 25);
    Zoom(p, c.x, c.y);
    ASSERT_EQ(p.width(), c.w);
    ASSERT_EQ(p.height(), c.h);
    EXPECT_TRUE(SamePixels(c.expected, p.frame(0).pixels, c.w));
    EXPECT_EQ(p.frame(0).delayMs, 25);
  }
}

TEST(Zoom, DropsTheColourKey) {
  // A key-coloured pixel is transparent before the zoom and solid after it.
  const std::uint32_t red = 0x0000FFu;
  SpritePicture p = OneFrame(2, 1, {ColorToPixel(red), 0x00123456u}, red, 30);
  EXPECT_FALSE(PointHits({&p, {0, 0}, 0}, {0, 0}));
  Zoom(p, 2000, 2000);
  ASSERT_EQ(p.width(), 4);
  ASSERT_EQ(p.height(), 2);
  EXPECT_EQ(p.frame(0).colorKey, kNoColorKey);
  EXPECT_EQ(p.frame(0).delayMs, 30);
  EXPECT_TRUE(PointHits({&p, {0, 0}, 0}, {1, 1}));

  SpritePicture kept = OneFrame(2, 1, {ColorToPixel(red), 0}, red);
  Zoom(kept, 1000, 1000);  // no zoom at all: the key stays
  EXPECT_EQ(kept.frame(0).colorKey, red);
}

// Green key; the fixture holds the key pixel, the key colour half transparent (not a key
// pixel, since the whole value is compared) and an ordinary pixel.
const std::uint32_t kGreen = 0x00FF00u;
SpritePicture TintFixture() {
  return OneFrame(3, 1, {0x0000FF00u, 0x7F00FF00u, 0x12345678u}, kGreen);
}

TEST(ApplyTrendColor, MovesTowardsTheColourByDepth) {
  const std::uint32_t color = 0x00336699u;  // red 0x99, green 0x66, blue 0x33
  const struct {
    int depth;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {0, {0x0000FF00u, 0x7F00FF00u, 0x12345678u}},
      {-5, {0x0000FF00u, 0x7F00FF00u, 0x12345678u}},
      // blue 0x78 + (-69 / 2 -> -35) = 0x55, green 0x56 + 8 = 0x5E, red 0x34 + (101 / 2 -> 51) = 0x67
      {50, {0x0000FF00u, 0x7F4DB21Au, 0x12675E55u}},
      {100, {0x0000FF00u, 0x7F996633u, 0x12996633u}},
      {150, {0x0000FF00u, 0x7F996633u, 0x12996633u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    SpritePicture p = TintFixture();
    ApplyTrendColor(p, color, c.depth);
    EXPECT_TRUE(SamePixels(c.expected, p.frame(0).pixels, 3));
  }
}

TEST(ApplyLight, ScalesEachChannelAndClamps) {
  const struct {
    int percent;
    std::uint32_t expected;  // from 0x124090 01 (red 0x40, green 0x90, blue 0x01)
  } cases[] = {
      {0, 0x12409001u},
      {100, 0x1280FF02u},   // doubled, green clamped
      {50, 0x1260D802u},    // blue 1 + 0.5 rounds up
      {-50, 0x12204800u},   // blue 1 - 0.5 rounds down to 0
      {-100, 0x12000000u},  // black, T kept
      {-300, 0x12000000u},
      {INT_MAX, 0x12FFFFFFu},
      {INT_MIN, 0x12000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    SpritePicture p = OneFrame(2, 1, {0x12409001u, 0x0000FF00u}, kGreen);
    ApplyLight(p, c.percent);
    const std::vector<std::uint32_t> expected = {c.expected, 0x0000FF00u};
    EXPECT_TRUE(SamePixels(expected, p.frame(0).pixels, 2));
  }
  SpritePicture unkeyed = OneFrame(1, 1, {0x0000FF00u});
  ApplyLight(unkeyed, -100);
  EXPECT_EQ(unkeyed.frame(0).pixels[0], 0u) << "without a key the same pixel is darkened";
}

}  // namespace
}  // namespace sprite
