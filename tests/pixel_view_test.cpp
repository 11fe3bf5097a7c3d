// Pixel views: a view is checked when it is made, parts of it are cut to it, and conventions
// do not mix.
#include "runtime/base/pixel_view.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "sprite/pixel.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

// Conventions do not convert into each other; a mutable view becomes a const one, not back.
static_assert(!std::is_convertible_v<rt::ArgbView, rt::XrgbView>);
static_assert(!std::is_convertible_v<rt::ConstXrgbView, sprite::ConstSpriteView>);
static_assert(!std::is_convertible_v<sprite::SpriteView, rt::XrgbView>);
static_assert(std::is_convertible_v<sprite::SpriteView, sprite::ConstSpriteView>);
static_assert(!std::is_convertible_v<sprite::ConstSpriteView, sprite::SpriteView>);

TEST(PixelView, IsEmptyUnlessTheSpanHoldsEveryPixelItClaims) {
  Pixels buffer(5 * 3);
  struct Case {
    const char* what;
    std::size_t span;
    int width, height, stride;
    bool empty;
  };
  // A view needs stride * (height - 1) + width pixels, since nothing has to follow the last row.
  // Rows 5 apart and 4 wide need 5 * 2 + 4 = 14, while 5 wide needs 15, so a span of 14 is one
  // short. 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then seem to fit.
  const Case cases[] = {
      {"rows without gaps", 15, 5, 3, 5, false},
      {"rows 5 apart, 4 wide: the last row needs only 4", 14, 4, 3, 5, false},
      {"one pixel short", 14, 5, 3, 5, true},
      {"a stride shorter than the width", 15, 5, 3, 4, true},
      {"a width of 0", 15, 0, 3, 5, true},
      {"a negative height", 15, 5, -3, 5, true},
      {"sizes whose product overflows 32 bits", 15, 65536, 65536, 65536, true},
      {"the largest sides over a small span", 15, INT_MAX, INT_MAX, INT_MAX, true},
  };
  for (const Case& c : cases) {
    // The span lengths in the table must stay within the buffer's 15 pixels, because first() is
    // undefined beyond them.
    const std::span<std::uint32_t> span = std::span<std::uint32_t>(buffer).first(c.span);
    const rt::XrgbView v(span, c.width, c.height, c.stride);
    EXPECT_EQ(v.empty(), c.empty) << c.what;
    if (c.empty) {
      EXPECT_EQ(v.size(), (rt::Size{0, 0})) << c.what;
      EXPECT_EQ(v.data(), nullptr) << c.what;
    }
  }
}

TEST(PixelView, ASubViewIsCutToTheViewAndKeepsTheRowsApart) {
  Pixels buffer(6 * 4);
  // Each pixel holds its own index, so a value read back tells its place: y * 6 + x.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint32_t>(i);
  const rt::ConstArgbView whole(buffer, 6, 4);
  // The right and bottom sides are exclusive, so the cut leaves columns 4 and 5 of rows 1 and 2.
  const rt::ConstArgbView part = whole.Sub({4, 1, 9, 3});  // runs off the right edge
  EXPECT_EQ(part.size(), (rt::Size{2, 2}));
  EXPECT_EQ(part.stride(), 6);
  EXPECT_FALSE(part.contiguous());
  // The part's origin is index 1 * 6 + 4 = 10, and its (1, 1) is 2 * 6 + 5 = 17.
  EXPECT_EQ(part.at(0, 0), 10u);
  EXPECT_EQ(part.at(1, 1), 17u);
  EXPECT_EQ(part.Row(1).size(), 2u);
  EXPECT_EQ(part.Row(1)[0], 16u);
  EXPECT_TRUE(whole.Sub({6, 0, 8, 4}).empty()) << "beside the view";
  EXPECT_TRUE(whole.Sub({2, 2, 2, 3}).empty()) << "an empty rectangle";
  EXPECT_TRUE(rt::ConstArgbView().Sub({0, 0, 1, 1}).empty()) << "a part of an empty view";
}

TEST(PixelView, FillWritesOnlyItsOwnPixels) {
  Pixels buffer(5 * 4, 7u);
  rt::Fill(rt::XrgbView(buffer, 5, 4).Sub({1, 1, 3, 3}), 9u);
  Pixels expected(5 * 4, 7u);
  // Columns 1 and 2 of rows 1 and 2, at 5 pixels a row. Comparing the whole buffer also catches a
  // write into the gap between them, 8 to 10.
  for (const std::size_t i : {6u, 7u, 11u, 12u}) expected[i] = 9u;
  EXPECT_EQ(buffer, expected);
}

TEST(PixelView, ReadAsSeesTheSamePixelsInAnotherConvention) {
  Pixels buffer(4 * 3);
  const rt::XrgbView frame = rt::XrgbView(buffer, 4, 3).Sub({1, 1, 4, 3});
  const sprite::SpriteView same = rt::ReadAs<sprite::TransparencyByte>(frame);
  EXPECT_EQ(same.size(), frame.size());
  EXPECT_EQ(same.stride(), 4);
  // Written through one view and read from the buffer, which shows that the pixels are shared and
  // the value is stored unconverted. The part starts at (1, 1), so its (2, 1) is column 3 of row
  // 2.
  same.at(2, 1) = 0x00123456u;
  EXPECT_EQ(buffer[2 * 4 + 3], 0x00123456u);
  EXPECT_TRUE(rt::ReadAs<sprite::TransparencyByte>(rt::XrgbView()).empty());
}

}  // namespace
