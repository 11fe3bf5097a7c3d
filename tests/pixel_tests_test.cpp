// Point, overlap, rectangle and edge tests on the pictures' own pixels.
#include "sprite/pixel_tests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace sprite {
namespace {

constexpr std::uint32_t kClear = 0xFFFFFFFFu;  // fully transparent
constexpr std::uint32_t kSolid = 0x00336699u;  // opaque

SpritePicture OneFrame(int w, int h, std::vector<std::uint32_t> pixels,
                       std::uint32_t key = kNoColorKey) {
  std::vector<SpriteFrame> frames;
  frames.push_back(SpriteFrame{key, 0, std::move(pixels)});
  return SpritePicture(w, h, std::move(frames));
}

// A w x h transparent picture with one solid pixel at (sx, sy), or none when sx < 0.
SpritePicture Dot(int w, int h, int sx, int sy) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, kClear);
  if (sx >= 0) pixels[static_cast<std::size_t>(sy) * w + sx] = kSolid;
  return OneFrame(w, h, std::move(pixels));
}

TEST(PointHits, SolidMeansAnyTransparencyBelowFull) {
  // Placed at (10, 20): fully transparent, T 254, opaque.
  const SpritePicture p = OneFrame(3, 1, {kClear, 0xFEFFFFFFu, 0x00000000u});
  const struct {
    int x, y;
    bool hit;
  } cases[] = {
      {10, 20, false}, {11, 20, true},  {12, 20, true},  {13, 20, false},
      {9, 20, false},  {11, 19, false}, {11, 21, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PointHits({&p, {10, 20}, 0}, {c.x, c.y}), c.hit) << c.x << "," << c.y;
  }
  EXPECT_FALSE(PointHits({nullptr, {0, 0}, 0}, {0, 0}));
  const SpritePicture empty;
  EXPECT_FALSE(PointHits({&empty, {0, 0}, 0}, {0, 0}));
  // A frame index the picture does not have reads nothing.
  EXPECT_FALSE(PointHits({&p, {10, 20}, 1}, {12, 20}));
  EXPECT_FALSE(PointHits({&p, {10, 20}, -1}, {12, 20}));
  // Far positions must not overflow into a hit.
  EXPECT_FALSE(PointHits({&p, {INT_MAX, 0}, 0}, {INT_MIN, 0}));
}

TEST(PointHits, KeyPixelsAreSolidOnlyWhenNotWhollyTheKey) {
  // Red key: the key pixel with T 0, the same colour with T 10, a neighbouring colour.
  const std::uint32_t red = 0x0000FFu;
  const SpritePicture keyed = OneFrame(3, 1, {0x00FF0000u, 0x0AFF0000u, 0x00FF0001u}, red);
  EXPECT_FALSE(PointHits({&keyed, {0, 0}, 0}, {0, 0}));
  EXPECT_TRUE(PointHits({&keyed, {0, 0}, 0}, {1, 0}));
  EXPECT_TRUE(PointHits({&keyed, {0, 0}, 0}, {2, 0}));
  EXPECT_FALSE(AnyOpaqueIn(&keyed, 0, {0, 0, 1, 1}));
  // Without a key the very same pixel is solid.
  const SpritePicture plain = OneFrame(1, 1, {0x00FF0000u});
  EXPECT_TRUE(PointHits({&plain, {0, 0}, 0}, {0, 0}));
}

TEST(FramesOverlap, NeedsASolidPixelOfBothAtOnePosition) {
  // A: solid left, transparent right. B: two solid pixels; frame 1 of B is all transparent.
  const SpritePicture a = OneFrame(2, 1, {kSolid, kClear});
  std::vector<SpriteFrame> bFrames;
  bFrames.push_back(SpriteFrame{kNoColorKey, 0, {kSolid, kSolid}});
  bFrames.push_back(SpriteFrame{kNoColorKey, 0, {kClear, kClear}});
  const SpritePicture b(2, 1, std::move(bFrames));
  const struct {
    const char* why;
    int bLeft, bTop, bFrame;
    bool overlap;
  } cases[] = {
      {"rectangles meet only where A is transparent", 1, 0, 0, false},
      {"solid on solid", 0, 0, 0, true},
      {"solid on solid, B reaching in from the left", -1, 0, 0, true},
      {"side by side", 2, 0, 0, false},
      {"one row below", 0, 1, 0, false},
      {"B's transparent frame", 0, 0, 1, false},
      {"B's frame index out of range", 0, 0, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FramesOverlap({&a, {0, 0}, 0}, {&b, {c.bLeft, c.bTop}, c.bFrame}), c.overlap)
        << c.why;
  }
  EXPECT_FALSE(FramesOverlap({&a, {0, 0}, 0}, {nullptr, {0, 0}, 0}));
  EXPECT_FALSE(FramesOverlap({nullptr, {0, 0}, 0}, {&b, {0, 0}, 0}));

  // Placed at negative positions: the 6 x 6 dot at (5, 5) lands on (0, 0).
  const SpritePicture corner = Dot(6, 6, 5, 5);
  const SpritePicture one = Dot(1, 1, 0, 0);
  EXPECT_TRUE(FramesOverlap({&corner, {-5, -5}, 0}, {&one, {0, 0}, 0}));
  EXPECT_FALSE(FramesOverlap({&corner, {-5, -5}, 0}, {&one, {1, 0}, 0}));
  EXPECT_FALSE(FramesOverlap({&corner, {-5, -5}, 0}, {&one, {-1, -1}, 0}));
}

TEST(AnyOpaqueIn, CutsTheRectangleToThePicture) {
  const SpritePicture p = Dot(4, 4, 3, 3);  // the only solid pixel is the bottom-right one
  const struct {
    rt::Rect rect;
    bool found;
  } cases[] = {
      {{0, 0, 4, 4}, true},         {{0, 0, 3, 3}, false},      {{-10, -10, 4, 4}, true},
      {{-10, -10, 3, 3}, false},    {{3, 3, 103, 103}, true},   {{3, 3, INT_MAX, INT_MAX}, true},
      {{4, 4, 5, 5}, false},        {{3, 3, 3, 4}, false},      {{3, 3, 4, 2}, false},
      {{INT_MIN, INT_MIN, -1, -1}, false}, {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnyOpaqueIn(&p, 0, c.rect), c.found)
        << "(" << c.rect.left << ", " << c.rect.top << ")-(" << c.rect.right << ", "
        << c.rect.bottom << ")";
  }
  EXPECT_FALSE(AnyOpaqueIn(nullptr, 0, {0, 0, 4, 4}));
  EXPECT_FALSE(AnyOpaqueIn(&p, 5, {0, 0, 4, 4}));
}

// The box's client rectangle in these tests: 100 x 50 at the origin.
constexpr int kBoxW = 100;
constexpr int kBoxH = 50;
constexpr rt::Rect kBox{0, 0, kBoxW, kBoxH};

TEST(TouchesRect, InsideAlwaysTouchesElseOnlySolidPixelsInside) {
  const SpritePicture clear = Dot(10, 10, -1, 0);
  const SpritePicture solidLeft = Dot(10, 10, 1, 5);   // solid pixel in column 1
  const SpritePicture solidRight = Dot(10, 10, 8, 5);  // solid pixel in column 8
  const struct {
    const char* why;
    const SpritePicture* picture;
    int left, top;
    bool touches;
  } cases[] = {
      {"transparent, wholly inside", &clear, 5, 5, true},
      {"transparent, filling the corner exactly", &clear, 90, 40, true},
      {"transparent, partly outside", &clear, 95, 5, false},
      {"transparent, wholly outside", &clear, 200, 5, false},
      {"solid pixel on the inside part", &solidLeft, 95, 5, true},
      {"solid pixel only on the outside part", &solidRight, 95, 5, false},
      {"solid, touching the right edge from outside", &solidLeft, 100, 5, false},
      {"solid, reaching in from above", &solidLeft, 5, -5, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TouchesRect({c.picture, {c.left, c.top}, 0}, kBox), c.touches) << c.why;
  }
}

TEST(TouchesRect, AbsentPictureTestsItsCornerPoint) {
  const SpritePicture empty;
  const struct {
    int left, top;
    bool inside;
  } cases[] = {{0, 0, true}, {99, 49, true}, {100, 0, false}, {0, 50, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(TouchesRect({nullptr, {c.left, c.top}, 0}, kBox), c.inside);
    EXPECT_EQ(TouchesRect({&empty, {c.left, c.top}, 0}, kBox), c.inside);
  }
}

TEST(EdgeBits, NamesTheSidesWithSolidPixelsBeyondThem) {
  // A 10 x 10 picture with one solid pixel at (sx, sy), placed at (left, top).
  const struct {
    const char* why;
    int left, top, sx, sy;
    int bits;
  } cases[] = {
      {"straddling the right edge, solid beyond it", 95, 20, 7, 5, kEdgeRight},
      {"straddling the right edge, solid only inside", 95, 20, 2, 5, 0},
      {"bottom-right corner, solid only in the corner area", 95, 45, 7, 7, 0},
      {"bottom-right corner, solid beyond the right only", 95, 45, 7, 2, kEdgeRight},
      {"bottom-right corner, solid below only", 95, 45, 2, 7, kEdgeBottom},
      {"top-left corner, solid beyond the left only", -5, -5, 2, 7, kEdgeLeft},
      {"top-left corner, solid above only", -5, -5, 7, 2, kEdgeTop},
      {"top-left corner, solid only in the corner area", -5, -5, 2, 2, 0},
      {"wholly inside", 40, 20, 2, 2, 0},
      {"wholly outside", 120, 20, 2, 2, 0},
  };
  for (const auto& c : cases) {
    const SpritePicture p = Dot(10, 10, c.sx, c.sy);
    EXPECT_EQ(EdgeBits({&p, {c.left, c.top}, 0}, kBox), c.bits) << c.why;
  }

  // Solid everywhere and larger than the box on every side.
  const SpritePicture big = OneFrame(120, 70, std::vector<std::uint32_t>(120 * 70, kSolid));
  EXPECT_EQ(EdgeBits({&big, {-10, -10}, 0}, kBox),
            kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
  EXPECT_EQ(EdgeBits({&big, {-10, -10}, 0}, {0, 0, 0, kBoxH}), 0);
  EXPECT_EQ(EdgeBits({&big, {-10, -10}, 0}, {0, 0, kBoxW, -1}), 0);
  EXPECT_EQ(EdgeBits({&big, {-10, -10}, 3}, kBox), 0) << "frame index out of range";
  EXPECT_EQ(EdgeBits({nullptr, {-10, -10}, 0}, kBox), 0);
}

}  // namespace
}  // namespace sprite
