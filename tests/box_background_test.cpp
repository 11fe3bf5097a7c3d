// The box's background layer: the fill, the smoothing filter, the four placements of the
// decoded picture, undecodable pictures, and the layer following the box's settings and size.
#include "animbox/box_background.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "animbox/box_properties.h"
#include "animbox_fixture.h"
#include "runtime/core/units.h"
#include "support/dib_fixtures.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"
#include "support/pixel_compare.h"

namespace {

using animbox::BackgroundLayer;
using animbox::BuildBackground;
using animbox::StretchSmooth;
using testing_support::SamePixels;

constexpr std::uint32_t kButtonFace = 0xF0F0F0;
constexpr std::uint32_t kNoColor = 0xFF000000;

// A pixel that tells where it came from: red = x, green = y (low bytes), blue = the high bits.
std::uint32_t Coded(int x, int y) {
  return 0xFF000000u | (static_cast<std::uint32_t>(x & 0xFF) << 16) |
         (static_cast<std::uint32_t>(y & 0xFF) << 8) |
         static_cast<std::uint32_t>(((x >> 8) & 0xF) | ((y >> 8) << 4));
}

std::vector<std::uint32_t> CodedPixels(int w, int h) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = Coded(x, y);
  return px;
}

// An opaque 24-bit BMP whose every pixel is Coded(x, y): decoding it is exact, so each layer
// pixel shows which picture pixel landed there.
std::vector<std::uint8_t> CodedBmp(int w, int h) {
  const std::vector<std::uint32_t> px = CodedPixels(w, h);
  return fixtures::EncodeBmp(w, h, px);
}

rt::Bitmap MakeBitmap(int w, int h, std::vector<std::uint32_t> px) {
  return rt::Bitmap{w, h, std::move(px)};
}

std::uint32_t Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t p) { return p & 0xFF; }

TEST(BackgroundFill, IsTheColourValueAsAPixelOrTheButtonFace) {
  struct Case {
    std::uint32_t backColor;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {kNoColor, kButtonFace},  // the default colour
      {0x0000FF, 0xFF0000},     // red sits in the colour value's low byte
      {0x563412, 0x123456},    {0x000000, 0x000000},
      {0x01F0F0F0, 0xF0F0F0},  // only exactly 0xFF000000 is the default; other top bytes drop
  };
  for (const Case& c : cases) {
    EXPECT_EQ(animbox::BackgroundFill(c.backColor), c.expected) << std::hex << c.backColor;
  }
}

TEST(StretchSmooth, AveragesAreasWhenShrinkingAndInterpolatesWhenGrowing) {
  // One row (or column) of grey levels scaled along that axis only.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> levels;
    int to;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"1:1 is exact", {3, 200, 17, 255, 0}, 5, {3, 200, 17, 255, 0}},
      {"3 to 1 is the mean", {0, 90, 180}, 1, {90}},
      // Each output covers one and a half sources: (0 + 90 / 2) / 1.5 and (90 / 2 + 180) / 1.5.
      {"3 to 2 weighs the shared pixel by half", {0, 90, 180}, 2, {30, 150}},
      {"4 to 2 pairs", {10, 20, 100, 200}, 2, {15, 150}},
      // Centres at -0.25, 0.25, 0.75, 1.25: the edges repeat, the middle mixes.
      {"2 to 4 is bilinear with exact edges", {0, 255}, 4, {0, 64, 191, 255}},
      {"1 to 3 repeats the pixel", {77}, 3, {77, 77, 77}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.levels.size());
    std::vector<std::uint32_t> px;
    for (std::uint32_t v : c.levels) px.push_back(0xFF000000u | v * 0x010101u);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t v : c.expected) expected.push_back(v * 0x010101u);
    const rt::Bitmap row = MakeBitmap(n, 1, px);
    const rt::Bitmap column = MakeBitmap(1, n, px);
    EXPECT_TRUE(SamePixels(expected, StretchSmooth(row.view(), c.to, 1, 0), c.to)) << c.name;
    EXPECT_TRUE(SamePixels(expected, StretchSmooth(column.view(), 1, c.to, 0), 1)) << c.name;
  }
}

TEST(StretchSmooth, ShrinksATwoByTwoCheckerToItsAverage) {
  // Four different pixels, so every channel of the mean shows.
  const rt::Bitmap checker = MakeBitmap(2, 2, {0xFF102030, 0xFF305070, 0xFF5090B0, 0xFF70D0F0});
  const std::vector<std::uint32_t> out = StretchSmooth(checker.view(), 1, 1, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], 0x407490u);
  // Black and white: the mean 127.5 rounds up.
  const rt::Bitmap bw = MakeBitmap(2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000});
  EXPECT_EQ(StretchSmooth(bw.view(), 1, 1, 0), std::vector<std::uint32_t>{0x808080u});
}

TEST(StretchSmooth, KeepsAPictureExactAtOneToOneAndAFlatPictureFlatAtAnySize) {
  std::vector<std::uint32_t> gradient = fixtures::GradientArgb(23, 17, false);
  const rt::Bitmap g = MakeBitmap(23, 17, gradient);
  for (std::uint32_t& p : gradient) p &= 0x00FFFFFFu;
  EXPECT_TRUE(SamePixels(gradient, StretchSmooth(g.view(), 23, 17, 0x123456), 23));

  const rt::Bitmap flat = MakeBitmap(7, 5, std::vector<std::uint32_t>(35, 0xFF4080C0u));
  const int sizes[][2] = {{13, 3}, {3, 11}, {1, 1}, {50, 50}, {7, 5}, {1000, 2}};
  for (const auto& s : sizes) {
    const std::vector<std::uint32_t> expected(static_cast<std::size_t>(s[0]) * s[1], 0x4080C0u);
    EXPECT_TRUE(SamePixels(expected, StretchSmooth(flat.view(), s[0], s[1], 0), s[0]))
        << s[0] << " x " << s[1];
  }
}

TEST(StretchSmooth, GivesTheSamePixelsInAnyNumberOfBands) {
  // Half-transparent pixels too, so that the fill takes part; shrinking one axis and growing
  // the other, so that both filters run at every band's first rows.
  std::vector<std::uint32_t> px = fixtures::GradientArgb(301, 97, true);
  for (std::size_t i = 0; i < px.size(); i += 7) px[i] = (px[i] & 0x00FFFFFFu) | 0x80000000u;
  const rt::Bitmap picture = MakeBitmap(301, 97, px);
  for (const auto& size : {std::array<int, 2>{211, 163}, std::array<int, 2>{640, 48}}) {
    const std::vector<std::uint32_t> one = StretchSmooth(picture.view(), size[0], size[1], 0x336699, 1);
    ASSERT_EQ(one.size(), static_cast<std::size_t>(size[0] * size[1]));
    for (const int bands : {2, 3, 4, 7, 0}) {
      EXPECT_TRUE(SamePixels(one, StretchSmooth(picture.view(), size[0], size[1], 0x336699, bands),
                             size[0]))
          << size[0] << " x " << size[1] << " in " << bands << " bands";
    }
  }
  // More bands than rows: one a row.
  EXPECT_TRUE(SamePixels(StretchSmooth(picture.view(), 50, 3, 0, 1),
                         StretchSmooth(picture.view(), 50, 3, 0, 8), 50));
}

TEST(StretchSmooth, KeepsAGradientMonotonicAndNeverSamplesNearest) {
  // Red rises to the right, green downwards; each output row and column must rise too.
  const rt::Bitmap g = MakeBitmap(97, 61, fixtures::GradientArgb(97, 61, false));
  const int sizes[][2] = {{13, 9}, {300, 200}, {40, 150}};
  for (const auto& s : sizes) {
    const int w = s[0], h = s[1];
    const std::vector<std::uint32_t> out = StretchSmooth(g.view(), w, h, 0);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = out[static_cast<std::size_t>(y) * w + x];
        if (x > 0) {
          ASSERT_GE(Red(p), Red(out[static_cast<std::size_t>(y) * w + x - 1])) << w;
        }
        if (y > 0) {
          ASSERT_GE(Green(p), Green(out[static_cast<std::size_t>(y - 1) * w + x])) << w;
        }
      }
    }
    if (w > 97) {
      // Grown: the edge pixels stay exactly those of the picture's edges.
      EXPECT_EQ(Red(out[0]), 0u);
      EXPECT_EQ(Red(out[static_cast<std::size_t>(w) - 1]), 255u);
    }
  }
  // Black next to white grown three times: the pixels between are grey, not a copy of either.
  const std::vector<std::uint32_t> grown =
      StretchSmooth(MakeBitmap(2, 1, {0xFF000000, 0xFFFFFFFF}).view(), 6, 1, 0);
  ASSERT_EQ(grown.size(), 6u);
  EXPECT_GT(Blue(grown[2]), 0u);
  EXPECT_LT(Blue(grown[2]), 255u);
  EXPECT_GT(Blue(grown[3]), Blue(grown[2]));
}

TEST(StretchSmooth, DrawsPartlyTransparentPixelsOverTheFillFirst) {
  // A transparent white pixel must not lighten its opaque black neighbour beyond what the fill
  // (blue) lends: the fill shows through where the picture is transparent.
  const rt::Bitmap p = MakeBitmap(2, 1, {0x00FFFFFF, 0xFF000000});
  EXPECT_EQ(StretchSmooth(p.view(), 2, 1, 0x0000FF), (std::vector<std::uint32_t>{0x0000FF, 0x000000}));
  EXPECT_EQ(StretchSmooth(p.view(), 1, 1, 0x0000FF), std::vector<std::uint32_t>{0x000080});
  // Alpha 128 red over blue: red 255 * 128 / 255 = 128, blue 255 * 127 / 255 = 127.
  const rt::Bitmap half = MakeBitmap(1, 1, {0x80FF0000});
  EXPECT_EQ(StretchSmooth(half.view(), 3, 2, 0x0000FF), std::vector<std::uint32_t>(6, 0x80007F));
}

TEST(StretchSmooth, GivesNothingForBadSizesOrBitmaps) {
  const rt::Bitmap ok = MakeBitmap(2, 2, std::vector<std::uint32_t>(4, 0xFF000000u));
  struct Case {
    const char* name;
    rt::Bitmap picture;
    int w, h;
  };
  const Case cases[] = {
      {"zero width", ok, 0, 5},
      {"negative height", ok, 5, -1},
      {"beyond the picture limit", ok, 8193, 4096},
      {"a row beyond the stretch's side limit", ok, animbox::kMaxSmoothStretchSide + 1, 1},
      {"a source column beyond it",
       MakeBitmap(1, animbox::kMaxSmoothStretchSide + 1,
                  std::vector<std::uint32_t>(animbox::kMaxSmoothStretchSide + 1)),
       4, 4},
      {"empty bitmap", rt::Bitmap{}, 4, 4},
      {"fewer pixels than the size says", MakeBitmap(3, 3, std::vector<std::uint32_t>(8)), 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(StretchSmooth(c.picture.view(), c.w, c.h, 0).empty()) << c.name;
  }
  // A side at the limit still stretches: the flat picture stays flat.
  EXPECT_EQ(StretchSmooth(ok.view(), animbox::kMaxSmoothStretchSide, 1, 0),
            std::vector<std::uint32_t>(animbox::kMaxSmoothStretchSide, 0));
}

TEST(BuildBackground, PlacesThePictureExactlyInEachMode) {
  struct Case {
    const char* name;
    int pw, ph;  // picture
    int w, h;    // layer
    int mode;
    bool tiled;  // every pixel a tile's; else the picture at (x0, y0) and the fill around
    int x0, y0;
  };
  const Case cases[] = {
      {"top-left, fill to the right and below", 30, 20, 50, 40, 0, false, 0, 0},
      {"top-left, cropped", 60, 60, 50, 40, 0, false, 0, 0},
      {"centred, larger picture cropped evenly", 1200, 700, 952, 600, 2, false, -124, -50},
      {"centred, smaller picture", 3, 3, 10, 8, 2, false, 3, 2},
      {"centred, halves truncated toward zero", 5, 5, 2, 2, 2, false, -1, -1},
      {"tiled, cut at the right and bottom", 100, 100, 250, 150, 3, true, 0, 0},
      {"mode 7 is clamped to tiled", 3, 2, 7, 5, 7, true, 0, 0},
      {"mode -1 is clamped to top-left", 3, 2, 7, 5, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    const BackgroundLayer layer = BuildBackground(c.w, c.h, 0x0000FF, CodedBmp(c.pw, c.ph), c.mode);
    ASSERT_EQ(layer.width(), c.w) << c.name;
    ASSERT_EQ(layer.height(), c.h) << c.name;
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(c.w) * c.h, 0xFF0000);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const int px = c.tiled ? x % c.pw : x - c.x0;
        const int py = c.tiled ? y % c.ph : y - c.y0;
        if (px >= 0 && px < c.pw && py >= 0 && py < c.ph)
          expected[static_cast<std::size_t>(y) * c.w + x] = Coded(px, py) & 0xFFFFFF;
      }
    }
    EXPECT_TRUE(SamePixels(expected, layer.pixels(), c.w)) << c.name;
    EXPECT_FALSE(layer.uniform()) << c.name;
  }
}

TEST(BuildBackground, TilesSixTimesInTwoHundredFiftyByOneHundredFifty) {
  // The corners of the six tiles: three across (the third cut to 50), two down (the second cut).
  const BackgroundLayer layer = BuildBackground(250, 150, kNoColor, CodedBmp(100, 100), 3);
  ASSERT_EQ(layer.pixels().size(), 250u * 150u);
  const auto at = [&](int x, int y) { return layer.pixels()[static_cast<std::size_t>(y) * 250 + x]; };
  for (int ty = 0; ty < 2; ++ty) {
    for (int tx = 0; tx < 3; ++tx) {
      EXPECT_EQ(at(tx * 100, ty * 100), Coded(0, 0) & 0xFFFFFF) << tx << ", " << ty;
    }
  }
  EXPECT_EQ(at(249, 149), Coded(49, 49) & 0xFFFFFF);
  EXPECT_EQ(at(99, 99), Coded(99, 99) & 0xFFFFFF);
}

TEST(BuildBackground, StretchedPictureCoversTheFillEntirely) {
  // Opaque red, grown and shrunk: no pixel of the button face may show, not even at the edges.
  const std::vector<std::uint32_t> red(7 * 5, 0xFFFF0000u);
  const std::vector<std::uint8_t> bmp = fixtures::EncodeBmp(7, 5, red);
  const int sizes[][2] = {{50, 40}, {3, 2}, {7, 5}};
  for (const auto& s : sizes) {
    const BackgroundLayer layer = BuildBackground(s[0], s[1], kNoColor, bmp, 1);
    const std::vector<std::uint32_t> expected(static_cast<std::size_t>(s[0]) * s[1], 0xFF0000u);
    EXPECT_TRUE(SamePixels(expected, layer.pixels(), s[0])) << s[0] << " x " << s[1];
  }
}

TEST(BuildBackground, StretchesTheGamesKindOfJpegOverTheField) {
  // A flat 1200 x 700 JPEG stretched to 952 x 600: only the codec's own error may show.
  const std::vector<std::uint32_t> flat(1200 * 700, 0xFF3C78B4u);
  const std::vector<std::uint8_t> jpeg = fixtures::EncodeJpeg(1200, 700, flat);
  ASSERT_FALSE(jpeg.empty());
  const BackgroundLayer layer = BuildBackground(952, 600, kNoColor, jpeg, 1);
  ASSERT_EQ(layer.pixels().size(), 952u * 600u);
  int worst = 0;
  for (std::uint32_t p : layer.pixels()) {
    worst = std::max({worst, std::abs(static_cast<int>(Red(p)) - 0x3C),
                      std::abs(static_cast<int>(Green(p)) - 0x78),
                      std::abs(static_cast<int>(Blue(p)) - 0xB4)});
    ASSERT_EQ(p >> 24, 0u);
  }
  EXPECT_LE(worst, 3);
}

TEST(BuildBackground, UndecodableOrMissingPictureGivesTheFillInEveryMode) {
  const std::vector<std::uint8_t> bmp = CodedBmp(4, 4);
  const std::vector<std::uint8_t> cutBmp(bmp.begin(), bmp.begin() + 40);
  const std::vector<std::uint8_t> jpeg = fixtures::EncodeJpeg(8, 8, fixtures::GradientArgb(8, 8));
  const std::vector<std::uint8_t> cutJpeg(jpeg.begin(), jpeg.begin() + 20);
  const std::vector<std::uint8_t> png = boxtest::SolidPng(4, 4, 0xFF00FF00);  // not this decoder's
  const std::vector<std::vector<std::uint8_t>> pictures = {
      {}, {0x42}, {1, 2, 3, 4, 5, 6, 7, 8}, cutBmp, cutJpeg, png};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (int mode = 0; mode <= 3; ++mode) {
      const BackgroundLayer layer = BuildBackground(9, 6, 0x00FF00, pictures[i], mode);
      EXPECT_TRUE(SamePixels(std::vector<std::uint32_t>(54, 0x00FF00u), layer.pixels(), 9))
          << "picture " << i << ", mode " << mode;
      EXPECT_EQ(layer.uniform(), 0x00FF00u) << "a fill alone is painted as a fill";
    }
  }
}

TEST(BuildBackground, DrawsPartlyTransparentPixelsOverTheFill) {
  // An icon keeps its alpha: transparent, half and opaque pixels over a blue fill.
  fixtures::IconEntry entry;
  entry.width = 16;
  entry.height = 16;
  entry.argb.assign(256, 0xFFFFFFFFu);
  entry.argb[0] = 0x00FF0000;  // transparent: the fill
  entry.argb[1] = 0x80FF0000;  // half red over blue
  entry.argb[2] = 0xFF00FF00;  // opaque green
  const std::vector<fixtures::IconEntry> entries = {entry};
  const std::vector<std::uint8_t> ico = fixtures::EncodeIconFile(entries, false);
  for (int mode : {0, 3}) {
    const BackgroundLayer layer = BuildBackground(20, 18, 0xFF0000, ico, mode);
    ASSERT_EQ(layer.pixels().size(), 360u);
    EXPECT_EQ(layer.pixels()[0], 0x0000FFu) << mode;
    EXPECT_EQ(layer.pixels()[1], 0x80007Fu) << mode;
    EXPECT_EQ(layer.pixels()[2], 0x00FF00u) << mode;
    EXPECT_EQ(layer.pixels()[3], 0xFFFFFFu) << mode;
    // Beyond the icon: the fill (top-left) or the next tile, whose first pixel is the fill too.
    EXPECT_EQ(layer.pixels()[16], 0x0000FFu) << mode;
    EXPECT_EQ(layer.pixels()[17], mode == 0 ? 0x0000FFu : 0x80007Fu) << mode;
  }
}

TEST(BuildBackground, HasNoLayerForAnEmptyOrOversizedArea) {
  const std::vector<std::uint8_t> bmp = CodedBmp(4, 4);
  const int sizes[][2] = {{0, 10}, {10, 0}, {-3, 5}, {(1 << 25) + 1, 1}, {8000, 8000}};
  for (const auto& s : sizes) {
    const BackgroundLayer layer = BuildBackground(s[0], s[1], kNoColor, bmp, 1);
    EXPECT_TRUE(layer.empty()) << s[0] << " x " << s[1];
    EXPECT_TRUE(layer.pixels().empty()) << s[0] << " x " << s[1];
  }
  // A long thin area has a layer; too long a row to stretch smoothly shows the fill.
  const int longRow = animbox::kMaxSmoothStretchSide + 1;
  const BackgroundLayer thin = BuildBackground(longRow, 1, 0x0000FF, bmp, 1);
  ASSERT_EQ(thin.width(), longRow);
  EXPECT_EQ(thin.pixels(), std::vector<std::uint32_t>(longRow, 0xFF0000u));
}

// --- The layer of a real box -----------------------------------------------------------------

constexpr int kOwn = 8;  // own property n is property 8 + n

TEST(BoxBackground, FollowsTheSettingsAndIsShownByThePaint) {
  boxtest::BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  // Created without settings: the button face at the client size.
  EXPECT_EQ(w.box->background().width(), 200);
  EXPECT_EQ(w.box->background().height(), 150);
  EXPECT_TRUE(SamePixels(std::vector<std::uint32_t>(200 * 150, kButtonFace),
                         w.box->background().pixels(), 200));

  w.runtime.SetProperty(boxtest::kBox, kOwn + animbox::kBoxBackColor,
                        rt::PropertyValue::Int(0x336699));
  w.window->UpdateNow();
  const std::vector<std::uint32_t> blueish(200 * 150, 0x996633u);
  EXPECT_TRUE(SamePixels(blueish, w.box->background().pixels(), 200));
  EXPECT_TRUE(SamePixels(blueish, w.window->framebuffer(), 200));

  // A centred picture: the layer is rebuilt from the new settings.
  w.runtime.SetProperty(boxtest::kBox, kOwn + animbox::kBoxPic,
                        rt::PropertyValue::FromBytes(CodedBmp(100, 50)));
  w.runtime.SetProperty(boxtest::kBox, kOwn + animbox::kBoxPicDrawMode, rt::PropertyValue::Int(2));
  w.window->UpdateNow();
  const BackgroundLayer& layer = w.box->background();
  ASSERT_EQ(layer.pixels().size(), 200u * 150u);
  EXPECT_EQ(layer.pixels()[49 * 200 + 49], 0x996633u);
  EXPECT_EQ(layer.pixels()[50 * 200 + 50], Coded(0, 0) & 0xFFFFFF);
  EXPECT_EQ(layer.pixels()[99 * 200 + 149], Coded(99, 49) & 0xFFFFFF);
  EXPECT_TRUE(SamePixels(layer.pixels(), w.window->framebuffer(), 200));
}

TEST(BoxBackground, AResizedBoxStretchesItsPictureAnewAtTheNextPaint) {
  // Left half red, right half blue: after the resize the new right edge must be blue.
  std::vector<std::uint32_t> px(8 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      px[static_cast<std::size_t>(y) * 8 + x] = x < 4 ? 0xFFFF0000 : 0xFF0000FF;
  boxtest::BoxWindow w;
  ASSERT_NE(w.box, nullptr);
  w.runtime.SetProperty(boxtest::kBox, kOwn + animbox::kBoxPic,
                        rt::PropertyValue::FromBytes(fixtures::EncodeBmp(8, 4, px)));
  w.runtime.SetProperty(boxtest::kBox, kOwn + animbox::kBoxPicDrawMode, rt::PropertyValue::Int(1));
  w.window->UpdateNow();
  ASSERT_EQ(w.box->background().width(), 200);
  EXPECT_NE(w.window->framebuffer().at(99, 0), 0x0000FFu);  // the middle of the wide picture

  w.runtime.SetProperty(boxtest::kBox, rt::kPropWidth, rt::PropertyValue::Int(100));
  w.window->UpdateNow();
  const BackgroundLayer& layer = w.box->background();
  ASSERT_EQ(layer.width(), 100);
  ASSERT_EQ(layer.height(), 150);
  const rt::ConstXrgbView fb = w.window->framebuffer();
  for (int y = 0; y < 150; y += 37) {
    EXPECT_EQ(fb.at(0, y), 0xFF0000u) << y;
    EXPECT_EQ(fb.at(99, y), 0x0000FFu) << y;
    // Beside the narrower box the window's own background shows.
    EXPECT_EQ(fb.at(150, y), kButtonFace) << y;
    for (int x = 0; x < 100; ++x) {
      ASSERT_EQ(fb.at(x, y),
                layer.pixels()[static_cast<std::size_t>(y) * 100 + x])
          << x << ", " << y;
    }
  }
}

}  // namespace
