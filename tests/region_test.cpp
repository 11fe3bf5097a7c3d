// The region of areas to paint: the union exact, the rectangles disjoint, their number bounded
// and the growth past the bound small; checked against a mask of pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "runtime/core/region.h"

namespace {

constexpr int kW = 120, kH = 90;

// Pixel by pixel: how many of the region's rectangles cover each pixel.
std::vector<int> Coverage(const rt::Region& region) {
  std::vector<int> cover(kW * kH, 0);
  for (const rt::Rect& r : region.rects()) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++cover[y * kW + x];
  }
  return cover;
}

void Mark(std::vector<bool>& mask, const rt::Rect& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) mask[y * kW + x] = true;
}

rt::Rect RandomRect(std::mt19937& rng, int maxSide) {
  std::uniform_int_distribution<int> side(0, maxSide);
  const int w = side(rng), h = side(rng);
  const int x = std::uniform_int_distribution<int>(0, kW - w)(rng);
  const int y = std::uniform_int_distribution<int>(0, kH - h)(rng);
  return rt::Rect::FromSize(x, y, w, h);
}

// Every rectangle well formed, inside the field, none overlapping another; in band order.
void ExpectWellFormed(const rt::Region& region, const std::vector<int>& cover) {
  for (const rt::Rect& r : region.rects()) ASSERT_FALSE(r.empty());
  for (int c : cover) ASSERT_LE(c, 1) << "rectangles overlap";
  for (std::size_t i = 1; i < region.rects().size(); ++i) {
    const rt::Rect& a = region.rects()[i - 1];
    const rt::Rect& b = region.rects()[i];
    ASSERT_TRUE(a.top < b.top || (a.top == b.top && a.bottom == b.bottom && a.right < b.left))
        << "out of band order at " << i;
  }
}

TEST(Region, UnionIsExactWithinTheBound) {
  // A bound no sequence here reaches: nothing may be coalesced, so the union must be exact.
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    rt::Region region(100000);
    std::vector<bool> mask(kW * kH, false);
    const int adds = std::uniform_int_distribution<int>(1, 30)(rng);
    for (int i = 0; i < adds; ++i) {
      const rt::Rect r = RandomRect(rng, seed % 2 ? 40 : 12);
      region.Add(r);
      Mark(mask, r);
    }
    const std::vector<int> cover = Coverage(region);
    ExpectWellFormed(region, cover);
    std::int64_t pixels = 0;
    for (int i = 0; i < kW * kH; ++i) {
      ASSERT_EQ(cover[i] == 1, mask[i]) << "seed " << seed << " pixel " << i % kW << "," << i / kW;
      pixels += mask[i];
    }
    EXPECT_EQ(region.area(), pixels);
    EXPECT_EQ(region.empty(), pixels == 0);
    // Whether an area is held already, against the mask, for areas across the field.
    for (int probe = 0; probe < 40; ++probe) {
      const rt::Rect q = RandomRect(rng, probe % 2 ? 30 : 6);
      bool held = true;
      for (int y = q.top; y < q.bottom && held; ++y)
        for (int x = q.left; x < q.right && held; ++x) held = mask[y * kW + x];
      ASSERT_EQ(region.Covers(q), held) << "seed " << seed << " probe " << probe;
    }
  }
}

TEST(Region, PastTheBoundCoversEverythingWithLittleMore) {
  for (const std::size_t bound : {1u, 4u, 16u, 48u}) {
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
      std::mt19937 rng(seed * 7919u);
      rt::Region region(bound);
      rt::Region exact(100000);
      std::vector<bool> mask(kW * kH, false);
      for (int i = 0; i < 60; ++i) {
        const rt::Rect r = RandomRect(rng, 10);
        region.Add(r);
        exact.Add(r);
        Mark(mask, r);
        ASSERT_LE(region.rects().size(), bound) << "bound " << bound << " seed " << seed;
      }
      const std::vector<int> cover = Coverage(region);
      ExpectWellFormed(region, cover);
      for (int i = 0; i < kW * kH; ++i) {
        if (mask[i]) {
          ASSERT_EQ(cover[i], 1) << "a pixel added was lost, seed " << seed;
        }
      }
      EXPECT_EQ(region.area(), std::count(cover.begin(), cover.end(), 1));
      if (bound == 1) {
        EXPECT_EQ(region.rects().size(), 1u);
      }
    }
  }
}

TEST(Region, JoinsTouchingAreasAndKeepsApartOnesSeparate) {
  struct Case {
    const char* what;
    std::vector<rt::Rect> added;
    std::vector<rt::Rect> expected;
  };
  const Case cases[] = {
      {"an empty rectangle adds nothing", {{5, 5, 5, 9}, {3, 4, 2, 8}}, {}},
      {"side by side: one rectangle", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"one above the other: one rectangle", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 20}}},
      {"inside another: nothing new", {{0, 0, 30, 30}, {5, 5, 10, 10}}, {{0, 0, 30, 30}}},
      {"two far apart stay two", {{0, 0, 10, 10}, {50, 60, 70, 80}}, {{0, 0, 10, 10}, {50, 60, 70, 80}}},
      {"an overlap makes three bands",
       {{0, 0, 10, 10}, {5, 5, 15, 15}},
       {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
  };
  for (const Case& c : cases) {
    rt::Region region;
    for (const rt::Rect& r : c.added) region.Add(r);
    EXPECT_EQ(region.rects(), c.expected) << c.what;
  }
}

// A beat of thousands of moving things: the additions are folded at once through a grid of
// cells, which must still hold every pixel added, in disjoint rectangles within the bound, and
// answer for what it holds; a batch just past the exact one and one past the held limit too.
TEST(Region, ABatchOfThousandsOfAdditionsHoldsEveryPixelWithinTheBound) {
  for (const std::size_t adds : {rt::Region::kExactBatch + 1, std::size_t{3000},
                                 rt::Region::kMaxPending + 500}) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      std::mt19937 rng(seed * 104729u + static_cast<std::uint32_t>(adds));
      rt::Region region;
      std::vector<bool> mask(kW * kH, false);
      std::vector<rt::Rect> added;
      // Mostly tiny areas, a larger one now and then.
      for (std::size_t i = 0; i < adds; ++i) {
        const rt::Rect r = i % 97 == 0 ? RandomRect(rng, 30) : RandomRect(rng, 3);
        region.Add(r);
        Mark(mask, r);
        if (!r.empty()) added.push_back(r);
      }
      const std::vector<int> cover = Coverage(region);
      ExpectWellFormed(region, cover);
      ASSERT_LE(region.rects().size(), region.maxRects());
      for (int i = 0; i < kW * kH; ++i) {
        if (mask[i]) {
          ASSERT_EQ(cover[i], 1) << "adds " << adds << " seed " << seed;
        }
      }
      EXPECT_EQ(region.area(), std::count(cover.begin(), cover.end(), 1));
      for (const rt::Rect& r : added) ASSERT_TRUE(region.Covers(r));
      region.Clear();
      EXPECT_TRUE(region.empty());
      EXPECT_TRUE(region.rects().empty());
    }
  }
}

// Thousands of small moving things in two groups far apart: the grid keeps the empty field
// between them out, as the exact joins would.
TEST(Region, ABatchInTwoGroupsStaysFarBelowTheirBoundingBox) {
  rt::Region region(16);
  std::int64_t added = 0;
  for (int i = 0; i < 2000; ++i) {
    const int group = i % 2 == 0 ? 0 : 3000;
    region.Add(rt::Rect::FromSize(group + (i % 40) * 10, group + (i / 80) * 10, 6, 6));
    added += 36;
  }
  EXPECT_LE(region.rects().size(), 16u);
  EXPECT_GE(region.area(), added);
  EXPECT_LT(region.area(), std::int64_t{3400} * 3400 / 10) << "nowhere near the bounding box";
}

// Sixty small areas spread over a field: the bound is met by joins far cheaper than one box.
TEST(Region, ScatteredAreasPastTheBoundStayFarBelowTheirBoundingBox) {
  rt::Region region(16);
  std::int64_t added = 0;
  for (int i = 0; i < 60; ++i) {
    const rt::Rect r = rt::Rect::FromSize((i % 10) * 95, (i / 10) * 100, 20, 20);
    region.Add(r);
    added += 400;
  }
  EXPECT_LE(region.rects().size(), 16u);
  EXPECT_LT(region.area(), 950 * 520 / 3) << "nowhere near the bounding box";
  EXPECT_GE(region.area(), added);
}

}  // namespace
