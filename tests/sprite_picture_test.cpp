// Ownership operations of SpritePicture: clearing, deep copies, taking over, appending, comparing;
// and the drawing spans a picture keeps.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "sprite/sprite_picture.h"

namespace sprite {
namespace {

// A w x h picture whose frame i holds pixels base + i * 1000 + index, so every pixel is distinct.
SpritePicture MakePicture(int w, int h, int frames, std::uint32_t base = 1) {
  std::vector<SpriteFrame> list;
  for (int f = 0; f < frames; ++f) {
    // Key and delay vary with the frame too: frame 0 gets key 0x00112233 and 10 ms, frame 1 gets
    // 0x00112234 and 20 ms, so swapped frames compare unequal.
    SpriteFrame frame{0x00112233u + static_cast<std::uint32_t>(f), 10 * (f + 1), {}};
    // The values stay distinct only while w * h is at most 1000; a larger frame would run into the
    // next one's range. With base 1, frame 1 of a 4 x 3 picture holds 1001 to 1012.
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
  // An empty picture clones to no value, so callers must test the optional before using it.
  EXPECT_FALSE(SpritePicture().Clone().has_value());
}

TEST(SpritePicture, TakeFromMovesAndEmptiesTheOther) {
  SpritePicture target = MakePicture(1, 1, 1);
  SpritePicture source = MakePicture(5, 4, 3);
  // Copied before the move, because TakeFrom leaves nothing in source to compare with.
  const SpritePicture expected = source;
  target.TakeFrom(&source);
  EXPECT_TRUE(target.SameAs(&expected));
  EXPECT_TRUE(source.empty());
  EXPECT_EQ(source.width(), 0);

  target.TakeFrom(nullptr);  // absent other: nothing happens
  EXPECT_TRUE(target.SameAs(&expected));
  // Taking from itself must be a no-op; moving the frames and then clearing the other would lose
  // them.
  target.TakeFrom(&target);
  EXPECT_TRUE(target.SameAs(&expected));
}

TEST(SpritePicture, AppendFramesGrowsToTheLargerSizeAndPadsWithEmptyPixels) {
  // 10 x 10 appended onto 20 x 5 gives two 20 x 10 frames.
  SpritePicture wide = MakePicture(20, 5, 1, 1);
  // Base 500000 keeps these values clear of wide's 1 to 100, so a pixel from the wrong picture
  // shows up.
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
      // The width was already 20, so old pixels keep their index and only rows 5 to 9 are padding:
      // x 3, y 2 still holds 1 + 40 + 3 = 44.
      EXPECT_EQ(a, y < 5 ? 1u + y * 20 + x : kEmptyPixel) << x << "," << y;
      // These rows were 10 wide and must be laid out again at 20: x 3, y 2 held 500023 at index 23
      // and now holds it at index 43, with columns 10 to 19 as padding.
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
  // The 9 x 1 case has the same pixel values, keys and delays as 3 x 3, so only the dimensions
  // tell them apart. Pixel 8 of frame 1 is the very last one, so the comparison has to reach the
  // end.
  const Case cases[] = {
      {"identical", [](SpritePicture&) {}, true},
      {"one frame's delay differs", [](SpritePicture& p) { p.frame(1).delayMs += 1; }, false},
      {"one frame's key differs", [](SpritePicture& p) { p.frame(0).colorKey = kNoColorKey; }, false},
      {"one pixel differs", [](SpritePicture& p) { p.frame(1).pixels[8] ^= 1; }, false},
      {"fewer frames", [](SpritePicture& p) { p = MakePicture(3, 3, 1); }, false},
      {"other size", [](SpritePicture& p) { p = MakePicture(9, 1, 2); }, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the changes from adding up.
    SpritePicture b = a;
    c.change(b);
    EXPECT_EQ(a.SameAs(&b), c.same) << c.why;
  }
  EXPECT_FALSE(a.SameAs(nullptr));
  // Matching sizes and counts with no pixels at all compare equal whatever the frames say.
  const SpritePicture zeroA(0, 4, {SpriteFrame{1, 2, {}}});
  const SpritePicture zeroB(0, 4, {SpriteFrame{3, 4, {}}});
  EXPECT_TRUE(zeroA.SameAs(&zeroB));
  // Zero width is enough to count as empty, even with a frame in the list.
  EXPECT_TRUE(zeroA.empty());
}

}  // namespace
}  // namespace sprite

// --- Drawing spans -------------------------------------------------------------------------------

namespace {

using sprite::ColumnSpan;
using sprite::SpritePicture;
using sprite::kMinSpanGap;

// The top byte is a transparency T, not an opacity: 255 is clear and 0 is solid.
constexpr std::uint32_t kClear = 0xFF000000u;  // fully transparent
constexpr std::uint32_t kSolid = 0x00123456u;

// A row of `width` transparent pixels with the given columns drawn (T 0, or `t`).
std::vector<std::uint32_t> Row(int width, std::initializer_list<int> drawn, std::uint32_t t = 0) {
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width), kClear);
  // T 254 gives 0xFE123456, which still counts as drawn. Columns are not range-checked here, so
  // each must be below width.
  for (const int x : drawn) row[static_cast<std::size_t>(x)] = kSolid | (t << 24);
  return row;
}

TEST(RowSpans, CoverEveryDrawnPixelAndBridgeOnlyShortGaps) {
  const int g = kMinSpanGap;
  struct Case {
    const char* what;
    std::vector<std::uint32_t> row;
    std::vector<ColumnSpan> spans;
  };
  // Spans are half-open. Columns 1 and g + 1 have g - 1 clear columns between them and merge into
  // {1, g + 2}; columns 1 and g + 2 have g between them and stay apart. The "runs" row draws
  // column 2g + 7 in a width of 3g, so kMinSpanGap must be at least 8.
  const Case cases[] = {
      {"transparent row", Row(40, {}), {}},
      {"T 254 is drawn", Row(40, {5}, 254), {{5, 6}}},
      {"both ends", Row(2 * g + 4, {0, 2 * g + 3}), {{0, 1}, {2 * g + 3, 2 * g + 4}}},
      {"a gap one short of the limit is bridged", Row(g + 10, {1, g + 1}), {{1, g + 2}}},
      {"a gap at the limit is kept", Row(g + 10, {1, g + 2}), {{1, 2}, {g + 2, g + 3}}},
      {"runs", Row(3 * g, {3, 4, 5, 2 * g + 6, 2 * g + 7}), {{3, 6}, {2 * g + 6, 2 * g + 8}}},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.row.size());
    // The case's row between a transparent and a solid row, so rows stay apart.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w), kClear);
    pixels.insert(pixels.end(), c.row.begin(), c.row.end());
    pixels.insert(pixels.end(), static_cast<std::size_t>(w), kSolid);
    // In the "both ends" case the last drawn column lies right before the solid row in memory, so
    // a scan running past the row's end would join the two.
    const sprite::RowSpans spans(sprite::ConstSpriteView(pixels, w, 3));
    ASSERT_EQ(spans.height(), 3) << c.what;
    EXPECT_TRUE(spans.Row(0).empty()) << c.what;
    const auto row = spans.Row(1);
    EXPECT_EQ(std::vector<ColumnSpan>(row.begin(), row.end()), c.spans) << c.what;
    const auto solid = spans.Row(2);
    EXPECT_EQ(std::vector<ColumnSpan>(solid.begin(), solid.end()),
              (std::vector<ColumnSpan>{{0, w}}))
        << c.what;
  }
  // A default view has no rows and must give no spans rather than fail.
  EXPECT_EQ(sprite::RowSpans(sprite::ConstSpriteView{}).height(), 0);
}

TEST(RowSpans, PicturesKeepThemUntilTheirFramesMayChange) {
  const auto made = [] {
    std::vector<sprite::SpriteFrame> frames{{sprite::kNoColorKey, 10, Row(20, {3, 4})},
                                            {sprite::kNoColorKey, 10, Row(20, {})}};
    SpritePicture p(20, 1, std::move(frames));
    p.MakeSpans();
    return p;
  };
  SpritePicture p = made();
  ASSERT_NE(p.spans(0), nullptr);
  ASSERT_NE(p.spans(1), nullptr);
  EXPECT_EQ(p.spans(0)->CoveredPixels(), 2);
  // A fully transparent frame still has a spans object, with nothing in its row; a null pointer
  // means instead that no spans are kept.
  EXPECT_TRUE(p.spans(1)->Row(0).empty());
  // An index outside the frames, on either side, yields null.
  EXPECT_EQ(p.spans(2), nullptr);
  EXPECT_EQ(p.spans(-1), nullptr);
  // Reading keeps them; a copy has its own; any mutable access drops them.
  const SpritePicture& reader = p;
  // The const reference selects the const overloads; calling frame or view on p itself would pick
  // the mutable ones and drop the spans.
  EXPECT_FALSE(reader.view(0).empty());
  EXPECT_EQ(reader.frame(0).delayMs, 10);
  EXPECT_NE(p.spans(0), nullptr);
  const SpritePicture copy = p;
  EXPECT_NE(copy.spans(0), nullptr);
  const std::function<void(SpritePicture&)> changes[] = {
      [](SpritePicture& q) { q.frame(0).pixels[0] = kSolid; },
      [](SpritePicture& q) { q.view(1).Row(0)[0] = kSolid; },
      [](SpritePicture& q) { q.AppendFrames(&q); },
      [](SpritePicture& q) { q.Clear(); },
  };
  for (const auto& change : changes) {
    // Each change needs a new picture, since the one before has already dropped its spans.
    SpritePicture q = made();
    change(q);
    // Frame 0 is checked even for the change made through view(1): mutable access to one frame
    // drops the spans of the others as well.
    EXPECT_EQ(q.spans(0), nullptr);
  }
  // TakeFrom carries them over with the frames.
  SpritePicture taker;
  taker.TakeFrom(&p);
  EXPECT_NE(taker.spans(0), nullptr);
  // p was emptied by the move, so it has no frame 0 left to have spans.
  EXPECT_EQ(p.spans(0), nullptr);
}

}  // namespace
