// The GIF decoder on fixtures written by the test encoder: header checks, frame composition,
// the LZW corner cases, interlacing, palettes and transparency, and every way reading stops.
#include "sprite/gif_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sprite/blend.h"
#include "sprite/pixel.h"
#include "sprite/sprite_picture.h"
#include "support/gif_encoder.h"
#include "support/pixel_compare.h"
#include "support/refusal_print.h"

namespace {

using rt::Refusal;
using sprite::kEmptyPixel;
using sprite::kNoColorKey;
using testgif::GifImage;
using testgif::GifWriter;
using testgif::GraphicControl;
using testgif::Rgb;
using testing_support::SamePixels;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// Index 0 is red, 1 green, 2 blue and 3 white, and the tests below use these numbers directly.
// Four entries of three bytes make a 12-byte global table, which the cuts in RefusedBlocks count
// on.
const std::vector<Rgb> kPalette{kRed, kGreen, kBlue, kWhite};

// Packs a colour as 0xRRGGBB, so kRed gives 0xFF0000 and kBlue gives 0x0000FF. Each channel is
// widened to 32 bits before it is shifted. The colour keys checked below have the opposite byte
// order, so Px cannot state an expected key: a blue key is 0xFF0000.
constexpr std::uint32_t Px(Rgb c) {
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// The rectangle need not lie inside the screen, and several tests place it partly outside on
// purpose. A zero side gives an image with no indices. Fields not set here keep the encoder's
// defaults. The width is cast first so that the product is computed in std::size_t.
GifImage Solid(int left, int top, int width, int height, std::uint8_t index) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.indices.assign(static_cast<std::size_t>(width) * height, index);
  return image;
}

// The caller must pass width * height indices in display order, since nothing here checks the
// count. The image lands at the top-left corner; tests that need another place set left and top
// afterwards.
GifImage WithIndices(int width, int height, std::vector<std::uint8_t> indices) {
  GifImage image = Solid(0, 0, width, height, 0);
  image.indices = std::move(indices);
  return image;
}

// Deterministic indices below count: varied enough to give short strings and a full table.
std::vector<std::uint8_t> Noise(std::size_t n, int count, unsigned seed = 1) {
  // The standard fixes the numbers std::mt19937 gives for a seed, while the output of its
  // distributions may differ between libraries. Taking the remainder of the raw number therefore
  // gives the same fixture everywhere.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(n);
  for (std::uint8_t& v : out) v = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(count));
  return out;
}

// Runs of one index, 1 to 60 long, between stretches of noise: strings of every length from
// one index to far beyond 16, mixed at random, as flat areas and edges give them.
std::vector<std::uint8_t> Runs(std::size_t n, int count, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out;
  while (out.size() < n) {
    const auto index = static_cast<std::uint8_t>(rng() % static_cast<unsigned>(count));
    // One run in three is 1 to 4 long and the others are 1 to 60 long. The index is drawn in its
    // own statement before this one, which fixes the order of the draws and so the sequence a seed
    // gives.
    const std::size_t run = rng() % 3 == 0 ? 1 + rng() % 4 : 1 + rng() % 60;
    // The last run is cut to what is still missing, so the result has exactly n indices and the
    // loop ends. With n = 700 and 690 indices written, a run of 25 adds only 10.
    out.insert(out.end(), std::min(run, n - out.size()), index);
  }
  return out;
}

// A canvas filled with one value, with a rectangle of another.
Pixels Canvas(int w, int h, std::uint32_t fill) {
  return Pixels(static_cast<std::size_t>(w) * h, fill);
}
// There is no clipping: the rectangle must lie within the canvas, and w must be the canvas width
// because it is the row stride. A test whose image hangs over the edge has to pass the visible
// part only.
void FillRect(Pixels& canvas, int w, int left, int top, int rw, int rh, std::uint32_t v) {
  for (int y = top; y < top + rh; ++y)
    for (int x = left; x < left + rw; ++x) canvas[static_cast<std::size_t>(y) * w + x] = v;
}

// Every index must be below the palette's size, as the lookup is unchecked. Tests with indices
// beyond the table therefore spell out their expected pixels instead of calling this.
Pixels Mapped(const std::vector<std::uint8_t>& indices, const std::vector<Rgb>& palette) {
  Pixels out;
  for (std::uint8_t i : indices) out.push_back(Px(palette[i]));
  return out;
}

// Runs with the default limits and without a report. Tests that need either one call
// sprite::DecodeGif themselves or go through StopReason.
rt::Decoded<sprite::SpritePicture> Decode(const Bytes& bytes, std::uint32_t key = kNoColorKey,
                                          bool autoKey = false) {
  return sprite::DecodeGif(bytes, key, autoKey);
}

// Why reading stopped: the decode's refusal when it gave no frame, else the report's reason
// (nothing when it ended at the trailer).
std::optional<Refusal> StopReason(const Bytes& bytes, const sprite::GifLimits& limits = {},
                                  int* frames = nullptr) {
  sprite::GifDecodeReport report;
  const auto picture = sprite::DecodeGif(bytes, kNoColorKey, false, limits, &report);
  // The count is written for a refused decode too, as 0, so a caller never reads a value left over
  // from an earlier case.
  if (frames != nullptr) *frames = picture ? picture->frameCount() : 0;
  return picture ? report.stoppedBy : picture.reason();
}

// A 4 x 4 screen with one red 4 x 4 image, for tests about what surrounds the image.
Bytes OneRedImage() {
  // The bytes are a 13-byte header (signature and screen descriptor), 12 bytes of colour table,
  // and then the image from byte 25 on. RefusedBlocks cuts and edits this block by those offsets.
  return GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Trailer().bytes();
}

TEST(GifHeader, RefusedBlocks) {
  const Bytes good = OneRedImage();
  // The unchanged block has to decode first; otherwise the refusals below could come from the
  // fixture instead of from the change each case makes.
  ASSERT_TRUE(Decode(good));
  struct Case {
    const char* why;
    Bytes bytes;
    Refusal refusal;
  };
  Bytes badVersion = good;
  // In "GIF89a" byte 4 is the '9' and byte 5 the 'a', so this gives "GIF88a" and the next edit
  // gives "GIF89A". Both must be refused: the version is matched whole, letter case included.
  badVersion[4] = '8';
  Bytes lowerCase = good;
  lowerCase[5] = 'A';
  // The 4-entry global table ends at byte 25: a block of exactly that length is too short.
  const Bytes tableOnly(good.begin(), good.begin() + 13 + 12);
  // Byte 20 lies inside the table: 7 of its 12 bytes are left, so the third entry has only its
  // first channel.
  Bytes tableCut(good.begin(), good.begin() + 20);
  // The two size cases also fix the order of the checks. 65535 x 600 is 39,321,000 pixels, above
  // the 16 million of the screen limit too, yet the picture's own refusal is expected, so that
  // check comes first. 4001 x 4000 is 16,004,000 pixels, which passes the picture's limit and
  // fails only the screen's.
  const Case cases[] = {
      {"13 bytes: header only", Bytes(good.begin(), good.begin() + 13), Refusal::kGifHeaderCut},
      {"GIF88a", badVersion, Refusal::kGifSignature},
      {"GIF89A", lowerCase, Refusal::kGifSignature},
      {"global table fills the block", tableOnly, Refusal::kGifHeaderCut},
      {"global table cut", tableCut, Refusal::kGifHeaderCut},
      {"zero width", GifWriter(0, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Trailer().bytes(),
       Refusal::kPictureSideZero},
      {"zero height", GifWriter(4, 0, kPalette).Image(Solid(0, 0, 4, 4, 0)).Trailer().bytes(),
       Refusal::kPictureSideZero},
      {"65535 x 600: beyond the picture's pixel limit",
       GifWriter(65535, 600, kPalette).Image(Solid(0, 0, 1, 1, 0)).Trailer().bytes(),
       Refusal::kPictureTooLarge},
      {"screen above 16 million pixels",
       GifWriter(4001, 4000, kPalette).Image(Solid(0, 0, 1, 1, 0)).Trailer().bytes(),
       Refusal::kGifScreenTooLarge},
      {"trailer right after the header", GifWriter(4, 4, kPalette).Trailer().bytes(),
       Refusal::kGifNoImage},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes).reason(), c.refusal) << c.why;
}

// A side may be as long as the pixel budget allows: the longest a GIF can state, one pixel
// across, is well within it.
TEST(GifHeader, LongThinScreensDecode) {
  for (const auto& [width, height] : {std::pair{65535, 1}, std::pair{1, 65535}}) {
    const Bytes gif =
        GifWriter(width, height, kPalette).Image(Solid(0, 0, 1, 1, 2)).Trailer().bytes();
    const auto picture = Decode(gif);
    ASSERT_TRUE(picture) << width << " x " << height;
    EXPECT_EQ(picture->width(), width);
    EXPECT_EQ(picture->height(), height);
    // The image is a single pixel, so the first pixel of the long side is blue and the last,
    // 65,534 places further on, is still the empty pixel. Reading both ends shows that the frame
    // covers the whole side.
    EXPECT_EQ(picture->frame(0).pixels.front(), Px(kBlue));
    EXPECT_EQ(picture->frame(0).pixels.back(), kEmptyPixel);
  }
}

TEST(GifHeader, ScreenLimitIsInclusive) {
  // The screen has exactly 100 pixels: a limit of 100 accepts it and a limit of 99 refuses it.
  const Bytes gif = GifWriter(10, 10, kPalette).Image(Solid(0, 0, 1, 1, 0)).Trailer().bytes();
  EXPECT_TRUE(sprite::DecodeGif(gif, kNoColorKey, false, {.maxScreenPixels = 100}));
  EXPECT_EQ(sprite::DecodeGif(gif, kNoColorKey, false, {.maxScreenPixels = 99}).reason(),
            Refusal::kGifScreenTooLarge);
}

TEST(GifHeader, Gif87aDecodes) {
  const Bytes gif =
      GifWriter(3, 2, kPalette, /*gif89a=*/false).Image(Solid(0, 0, 3, 2, 2)).Trailer().bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 3);
  EXPECT_EQ(picture->height(), 2);
  EXPECT_TRUE(SamePixels(Canvas(3, 2, Px(kBlue)), picture->frame(0).pixels, 3));
}

TEST(GifFrames, DelayIsTenTimesTheControlDelayOr50) {
  struct Case {
    std::optional<int> delay;  // nothing: no graphic control extension
    int delayMs;
  };
  // A stated delay of 0 is treated like a missing one and gives 50 ms, while 1 gives 10 ms, so
  // there is no lower bound of 50. The largest delay, 65535, gives 655,350 ms, which no longer
  // fits in 16 bits.
  for (const Case& c :
       {Case{std::nullopt, 50}, Case{0, 50}, Case{7, 70}, Case{1, 10}, Case{65535, 655350}}) {
    GifWriter gif(2, 2, kPalette);
    // The control has to be written before the image, as it applies to what follows it. Without a
    // delay in the case no extension is written at all, which differs from one that states 0.
    if (c.delay) gif.Control({.delay = static_cast<std::uint16_t>(*c.delay)});
    const auto picture = Decode(gif.Image(Solid(0, 0, 2, 2, 1)).Trailer().bytes());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->frameCount(), 1);
    EXPECT_EQ(picture->frame(0).delayMs, c.delayMs) << c.delay.value_or(-1);
  }
}

TEST(GifFrames, SmallImageLeavesTheRestEmptyUnlessCoveredBefore) {
  const Bytes gif = GifWriter(20, 20, kPalette)
                        .Image(Solid(10, 10, 5, 5, 0))
                        .Image(Solid(0, 0, 3, 3, 1))
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 2);
  // The expected canvas is carried on from frame to frame, as the decoder's is: frame 1 must show
  // the red square of the first image as well as its own green one, and empty pixels elsewhere.
  Pixels expected = Canvas(20, 20, kEmptyPixel);
  FillRect(expected, 20, 10, 10, 5, 5, Px(kRed));
  EXPECT_TRUE(SamePixels(expected, picture->frame(0).pixels, 20));
  FillRect(expected, 20, 0, 0, 3, 3, Px(kGreen));
  EXPECT_TRUE(SamePixels(expected, picture->frame(1).pixels, 20));
}

// Disposal is bits 2-4 of the control's flag byte: 4 to 7 are reserved and keep the image, so
// 6 and 7 do not restore as 2 and 3 would.
TEST(GifFrames, DisposalTwoAndThreeRestoreEveryOtherValueKeeps) {
  // All eight values that fit in the three bits are tried. The first image paints the screen red,
  // the second is the one with the disposal under test, and the third covers one corner pixel
  // outside the second, so any change within the blue rectangle comes from disposal alone.
  for (int disposal = 0; disposal < 8; ++disposal) {
    const Bytes gif = GifWriter(8, 8, kPalette)
                          .Image(Solid(0, 0, 8, 8, 0))
                          .Control({.disposal = disposal})
                          .Image(Solid(2, 3, 4, 2, 2))
                          .Image(Solid(0, 0, 1, 1, 1))
                          .Trailer()
                          .bytes();
    const auto picture = Decode(gif);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->frameCount(), 3);
    // Disposal takes effect only before the next image is painted, so the frame of the disposed
    // image itself shows the blue rectangle for each value.
    Pixels second = Canvas(8, 8, Px(kRed));
    FillRect(second, 8, 2, 3, 4, 2, Px(kBlue));
    EXPECT_TRUE(SamePixels(second, picture->frame(1).pixels, 8)) << disposal;
    // Value 2 gives the same result as 3 here: the covered pixels go back to the red that lay
    // under the image, not to the empty pixel.
    Pixels third = disposal == 2 || disposal == 3 ? Canvas(8, 8, Px(kRed)) : second;
    third[0] = Px(kGreen);
    EXPECT_TRUE(SamePixels(third, picture->frame(2).pixels, 8)) << "disposal " << disposal;
  }
}

TEST(GifFrames, DisposedImageBeyondTheScreenRestoresItsPartOnTheCanvas) {
  const Bytes gif = GifWriter(10, 10, kPalette)
                        .Image(Solid(0, 0, 10, 10, 0))
                        .Control({.disposal = 2})
                        .Image(Solid(6, 7, 8, 8, 2))
                        .Image(Solid(0, 0, 1, 1, 1))
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 3);
  Pixels second = Canvas(10, 10, Px(kRed));
  // The 8 x 8 image at (6, 7) has only columns 6 to 9 and rows 7 to 9 on the 10 x 10 screen, so 4
  // x 3 pixels are painted, and the same 4 x 3 have to be restored.
  FillRect(second, 10, 6, 7, 4, 3, Px(kBlue));
  EXPECT_TRUE(SamePixels(second, picture->frame(1).pixels, 10));
  Pixels third = Canvas(10, 10, Px(kRed));
  third[0] = Px(kGreen);
  EXPECT_TRUE(SamePixels(third, picture->frame(2).pixels, 10));
}

TEST(GifFrames, ImageWithoutControlInheritsTransparencyAndDelayButNotDisposal) {
  // Image 2 has no extension: white (index 3) stays transparent, delay 70, and its own
  // disposal is 0, so image 3 sees it still there.
  GifImage second = Solid(0, 0, 4, 4, 1);
  // Index 3 is the transparent one of the control that comes before the previous image. This one
  // pixel shows whether the transparency carries over: it must let the red below show through
  // where the other 15 pixels paint green.
  second.indices[0] = 3;
  const Bytes gif =
      GifWriter(4, 4, kPalette)
          .Image(Solid(0, 0, 4, 4, 0))
          .Control({.disposal = 2, .transparent = true, .transparentIndex = 3, .delay = 7})
          .Image(Solid(1, 1, 2, 2, 2))
          .Image(second)
          .Image(Solid(3, 3, 1, 1, 3))
          .Trailer()
          .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 4);
  // The control follows the first image in the file, so that frame still has the default delay.
  // The three later frames get 7 * 10 = 70 ms, two of them without a control of their own.
  EXPECT_EQ(picture->frame(0).delayMs, 50);
  EXPECT_EQ(picture->frame(1).delayMs, 70);
  EXPECT_EQ(picture->frame(2).delayMs, 70);
  EXPECT_EQ(picture->frame(3).delayMs, 70);
  // Frame 2: the blue square was disposed of; the top-left pixel is keyed out and shows red.
  Pixels third = Canvas(4, 4, Px(kGreen));
  // This pixel is red only because the first image still lies there. The blue square covered (1,
  // 1) to (2, 2) and did not touch the corner.
  third[0] = Px(kRed);
  EXPECT_TRUE(SamePixels(third, picture->frame(2).pixels, 4));
  // Frame 3: image 3 is all transparent white, so nothing changes.
  EXPECT_TRUE(SamePixels(third, picture->frame(3).pixels, 4));
}

TEST(GifFrames, KeyIsKeyColorOrTheCanvasTopLeftColour) {
  // The two fixtures differ in the canvas's top-left pixel: here the image starts at (1, 1) and
  // leaves it empty, in the other one it is painted blue.
  const Bytes unpainted = GifWriter(4, 4, kPalette).Image(Solid(1, 1, 2, 2, 0)).Trailer().bytes();
  const Bytes blueCorner = GifWriter(4, 4, kPalette).Image(Solid(0, 0, 2, 2, 2)).Trailer().bytes();
  struct Case {
    const Bytes* gif;
    std::uint32_t keyColor;
    bool autoKey;
    std::uint32_t expected;
  };
  // The automatic key wins over a given one: with 0x123456 and autoKey set, the empty corner gives
  // white, 0xFFFFFF. The key has red in its lowest byte, so the blue corner gives 0xFF0000, the
  // reverse of Px(kBlue).
  for (const Case& c :
       {Case{&unpainted, kNoColorKey, false, kNoColorKey},
        Case{&unpainted, 0x123456, false, 0x123456}, Case{&unpainted, 0x123456, true, 0xFFFFFF},
        Case{&blueCorner, kNoColorKey, true, 0xFF0000}}) {
    const auto picture = Decode(*c.gif, c.keyColor, c.autoKey);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame(0).colorKey, c.expected);
  }
}

TEST(GifFrames, AutoKeyFollowsTheCanvasFrameByFrame) {
  const Bytes gif = GifWriter(4, 4, kPalette)
                        .Image(Solid(1, 1, 2, 2, 0))
                        .Image(Solid(0, 0, 1, 1, 1))
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif, kNoColorKey, true);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 2);
  // The corner is empty in frame 0, which gives white, and green once the second image has painted
  // it. The key is therefore worked out for each frame after its image is composed, not once for
  // the picture.
  EXPECT_EQ(picture->frame(0).colorKey, 0xFFFFFFu);
  EXPECT_EQ(picture->frame(1).colorKey, 0x00FF00u);
}

TEST(GifTransparency, MatchesBlendPixelsWithTheTransparentColourAsKey) {
  // Entries 1 and 2 share a colour: with index 1 transparent, index 2 is keyed out as well.
  const std::vector<Rgb> palette{kRed, kGreen, kGreen, kBlue};
  const std::vector<std::uint8_t> indices = Noise(6 * 5, 4);
  const Bytes gif = GifWriter(8, 7, palette)
                        .Image(Solid(0, 0, 8, 7, 3))
                        .Control({.transparent = true, .transparentIndex = 1})
                        .Image([&] {
                          // The lambda lets the image be moved to (1, 2) in the middle of the
                          // writer's chain. The same offset is passed to BlendPixels below, and
                          // the two have to stay equal.
                          GifImage image = WithIndices(6, 5, indices);
                          image.left = 1;
                          image.top = 2;
                          return image;
                        }())
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 2);
  Pixels expected = Canvas(8, 7, Px(kBlue));
  const Pixels image = Mapped(indices, palette);
  // The expected frame comes from the project's own blending with green as the key. A key names a
  // colour and not an index, so pixels of index 1 and of index 2 both let the blue canvas show.
  // Green reads the same in either byte order.
  sprite::BlendPixels({expected, 8, 7}, {1, 2}, {image, 6, 5}, {0, 0, 6, 5}, {.key = 0x00FF00});
  EXPECT_TRUE(SamePixels(expected, picture->frame(1).pixels, 8));
  // Guards against a fixture without any green pixel, for which the comparison would hold even if
  // nothing were keyed out.
  int keyed = 0;
  for (std::uint8_t i : indices) keyed += (i == 1 || i == 2);
  ASSERT_GT(keyed, 0);
}

TEST(GifPalette, LocalTableTakesPrecedenceAndNamesTheTransparentColour) {
  // Under the local table the indices 0, 1, 2 mean white, blue and green. Under the global one
  // they would be red, green and blue, so using the wrong table changes the outcome at each pixel.
  GifImage local = WithIndices(3, 1, {0, 1, 2});
  local.localPalette = {kWhite, kBlue, kGreen};
  const Bytes gif = GifWriter(3, 1, kPalette)
                        .Image(Solid(0, 0, 3, 1, 0))
                        .Control({.transparent = true, .transparentIndex = 1})
                        .Image(local)
                        .Image(WithIndices(3, 1, {3, 3, 1}))
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 3);
  // Local entry 1 (blue) is transparent; global entry 1 (green) is transparent for image 3.
  EXPECT_TRUE(SamePixels(Pixels{Px(kWhite), Px(kRed), Px(kGreen)}, picture->frame(1).pixels, 3));
  // The third image has neither a control nor a local table. It keeps transparent index 1 from the
  // control before it, now looked up in the global table, and its last pixel shows the green that
  // the second image left there.
  EXPECT_TRUE(SamePixels(Pixels{Px(kWhite), Px(kWhite), Px(kGreen)}, picture->frame(2).pixels, 3));
}

TEST(GifPalette, OddTablesAndIndices) {
  struct Case {
    const char* why;
    std::vector<Rgb> global;
    std::optional<int> transparentIndex;
    std::vector<std::uint8_t> indices;
    Pixels expected;
  };
  // Transparency works through the colour the index names. In the last case the transparent entry
  // 0 is black and index 7, beyond the two entries, also paints black, so both turn out keyed.
  // Where no table exists, or the index lies past its end, there is no colour to key and the
  // pixels are painted.
  const Case cases[] = {
      {"no colour table at all paints black", {}, std::nullopt, {0, 1, 2}, {0, 0, 0}},
      {"no table and a transparent index: nothing keyed", {}, 0, {0, 1, 2}, {0, 0, 0}},
      {"transparent index beyond the table names no colour",
       kPalette,
       9,
       {0, 3, 1},
       {Px(kRed), Px(kWhite), Px(kGreen)}},
      {"indices beyond the table paint black", kPalette, std::nullopt, {5, 0, 7}, {0, Px(kRed), 0}},
      {"black keyed out covers indices beyond the table",
       {Rgb{}, kRed},
       0,
       {7, 1, 0},
       {kEmptyPixel, Px(kRed), kEmptyPixel}},
  };
  for (const Case& c : cases) {
    GifWriter gif(3, 1, c.global);
    // The control is written only for cases with a transparent index, so the others run without
    // any extension.
    if (c.transparentIndex) {
      gif.Control({.transparent = true,
                   .transparentIndex = static_cast<std::uint8_t>(*c.transparentIndex)});
    }
    GifImage image = WithIndices(3, 1, c.indices);
    image.minCodeSize = 3;  // room for every index the cases use
    const auto picture = Decode(gif.Image(image).Trailer().bytes());
    ASSERT_TRUE(picture) << c.why;
    EXPECT_TRUE(SamePixels(c.expected, picture->frame(0).pixels, 3)) << c.why;
  }
}

TEST(GifLzw, CodeStreamsOfEveryShapeDecodeExactly) {
  struct Case {
    const char* why;
    int width, height, colours;
    testgif::LzwOptions lzw;
    int subBlockSize;
    // Picks the generator of the fixture; cases that leave it out get Noise. Noise and Runs must
    // keep the same parameter list for this pointer type to hold either of them.
    std::vector<std::uint8_t> (*indices)(std::size_t, int, unsigned) = Noise;
  };
  // LZW codes in a GIF are at most 12 bits wide, so the table ends at 4,096 entries. The streams
  // without a clear code at that point make the decoder go on with a table that can no longer
  // grow. One-byte sub-blocks make codes straddle block boundaries, and 255 is the most a size
  // byte can state.
  const Case cases[] = {
      {"full table without a clear code", 120, 100, 16, {.clearWhenFull = false}, 255},
      {"no clear code at the start", 50, 40, 4, {.clearFirst = false}, 255},
      {"clear codes whenever the table fills", 120, 100, 256, {}, 255},
      {"one-byte sub-blocks", 33, 17, 8, {}, 1},
      {"no end code", 30, 30, 2, {.endCode = false}, 100},
      {"short and long strings mixed", 300, 200, 256, {}, 255, Runs},
      {"short and long strings mixed, full table without a clear code", 300, 200, 16,
       {.clearWhenFull = false}, 255, Runs},
  };
  for (const Case& c : cases) {
    const std::vector<Rgb> palette = [&] {
      std::vector<Rgb> p;
      // Each index gets its own red value, so two different indices cannot look alike and one
      // wrong index shows as a wrong pixel. The largest case, 256 colours, still fits in the
      // channel's 8 bits.
      for (int i = 0; i < c.colours; ++i) p.push_back(Rgb{static_cast<std::uint8_t>(i), 7, 9});
      return p;
    }();
    // The seed is passed explicitly because a call through a function pointer does not get the
    // default arguments of Noise or Runs.
    GifImage image = WithIndices(
        c.width, c.height, c.indices(static_cast<std::size_t>(c.width) * c.height, c.colours, 1));
    image.lzw = c.lzw;
    image.subBlockSize = c.subBlockSize;
    const Bytes gif =
        GifWriter(c.width, c.height, palette).Image(image).Image(image).Trailer().bytes();
    const auto picture = Decode(gif);
    ASSERT_TRUE(picture) << c.why;
    // The second copy shows the reader found the image's end where the encoder put it.
    ASSERT_EQ(picture->frameCount(), 2) << c.why;
    EXPECT_TRUE(SamePixels(Mapped(image.indices, palette), picture->frame(1).pixels, c.width))
        << c.why;
  }
}

// A greedy encoder emits strings of 1, 2, 3 and so on indices here. 64 of them cover 64 * 65 / 2 =
// 2,080 of the 2,100 pixels, so the strings get far longer than 16 and run across the ends of the
// 300-pixel rows.
TEST(GifLzw, RunsThatRepeatTheirOwnStringDecode) {
  // One colour throughout: every code after the first is the code being defined (KwKwK), and
  // the strings grow past 16 indices.
  const Bytes gif = GifWriter(300, 7, kPalette).Image(Solid(0, 0, 300, 7, 2)).Trailer().bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(SamePixels(Canvas(300, 7, Px(kBlue)), picture->frame(0).pixels, 300));
}

// Hand-made code streams, minimum code size 2: clear 4, end 5, first free code 6, 3 bits.
TEST(GifLzw, CodesWithoutAStringFailTheImage) {
  using Codes = std::vector<std::pair<int, int>>;
  struct Case {
    const char* why;
    // Each pair is a code and the number of bits it is written in. The widths are set by hand, so
    // they must follow the table's growth: in 4, 1, 2, 6 the code 2 adds entry 6 and the code 6
    // adds entry 7, the next free code is then 8 = 2^3, and what follows takes 4 bits.
    Codes codes;
    bool decodes;
  };
  // A code above the next free one is accepted once, but it stays behind as the previous code. In
  // 4, 1, 7, 0 the next entry to be added is 7 and its prefix would be 7 itself, which fails the
  // image. A clear code in between forgets the previous code, so 0 is then a plain first literal.
  // The "literals" case gives two indices for three pixels: a stream that ends early is not a
  // failure.
  const Case cases[] = {
      {"literals", {{4, 3}, {1, 3}, {2, 3}, {5, 3}}, true},
      {"known code 6 after two literals (the end code is 4 bits by then)",
       {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}},
       true},
      {"clear + 2 right after a clear code", {{4, 3}, {6, 3}, {5, 3}}, false},
      {"clear + 3 right after a clear code", {{4, 3}, {7, 3}, {5, 3}}, false},
      {"clear + 2 as the very first code", {{6, 3}, {5, 3}}, false},
      {"clear + 2 after a second clear code", {{4, 3}, {1, 3}, {4, 3}, {6, 3}, {5, 3}}, false},
      {"a code beyond the next free one repeats the previous string",
       {{4, 3}, {1, 3}, {7, 3}, {5, 3}},
       true},
      {"after a code beyond the next free one, a code that adds an entry (7 with prefix 7)",
       {{4, 3}, {1, 3}, {7, 3}, {0, 3}, {7, 3}, {5, 3}},
       false},
      {"after a code beyond the next free one, a clear code starts afresh",
       {{4, 3}, {1, 3}, {7, 3}, {4, 3}, {0, 3}, {5, 3}},
       true},
  };
  for (const Case& c : cases) {
    GifImage image = Solid(0, 0, 3, 1, 0);
    image.minCodeSize = 2;
    // The hand-made codes stand in for the encoded indices, so the zeros from Solid play no part
    // in the stream and only the image's size matters.
    image.codes = testgif::PackCodes(c.codes);
    const auto picture = Decode(GifWriter(3, 1, kPalette).Image(image).Trailer().bytes());
    EXPECT_EQ(picture.has_value(), c.decodes) << c.why;
    // A failing first image leaves no frame, so the refusal is that of the whole decode. Cases
    // that decode have no reason to compare.
    if (!c.decodes) {
      EXPECT_EQ(picture.reason(), Refusal::kGifLzwBadCode) << c.why;
    }
  }
}

TEST(GifLzw, StringsBeyondTheImageAreDropped) {
  // Codes 1, 2, 7 (= previous string + its first index: 2 2) give 1 2 2 2 for a 3-pixel image;
  // entry 7 makes the end code 4 bits wide.
  GifImage image = Solid(0, 0, 3, 1, 0);
  image.minCodeSize = 2;
  const std::vector<std::pair<int, int>> codes{{4, 3}, {1, 3}, {2, 3}, {7, 3}, {5, 4}};
  image.codes = testgif::PackCodes(codes);
  const auto picture = Decode(GifWriter(3, 1, kPalette).Image(image).Trailer().bytes());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(SamePixels(Pixels{Px(kGreen), Px(kBlue), Px(kBlue)}, picture->frame(0).pixels, 3));

  // Once a 2-pixel image is full, codes beyond the table go on repeating previous strings
  // longer than the image (1 1 1, then 1 1 1 1): nothing is read or written outside it.
  GifImage full = Solid(0, 0, 2, 1, 0);
  full.minCodeSize = 2;
  // Codes 6, 7 and 8 each name the very entry being defined. Adding entry 7 brings the next free
  // code to 8, so code 8 and the end code are written in 4 bits.
  const std::vector<std::pair<int, int>> fullCodes{{4, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 4}, {5, 4}};
  full.codes = testgif::PackCodes(fullCodes);
  const auto twoPixels = Decode(GifWriter(2, 1, kPalette).Image(full).Trailer().bytes());
  ASSERT_TRUE(twoPixels);
  EXPECT_TRUE(SamePixels(Pixels{Px(kGreen), Px(kGreen)}, twoPixels->frame(0).pixels, 2));
}

TEST(GifLzw, LongStringsAtTheEndOfALargerImageAreCut) {
  // The codes of 700 indices for an image of 500: the strings that reach past its last pixel
  // are cut there, whatever their length, and the image decodes.
  for (const auto& indices : {Runs(700, 4, 3), std::vector<std::uint8_t>(700, 2)}) {
    // The image keeps only the first 500 indices, its 50 x 10 pixels, as the expected result. The
    // stream set below encodes all 700, and the decoder has to drop the other 200.
    GifImage image = WithIndices(50, 10, {indices.begin(), indices.begin() + 500});
    // Must equal the size given to LzwEncode: it sets the clear and end codes and the first code
    // width, and a mismatch would make the decoder read the stream with the wrong widths.
    image.minCodeSize = 2;
    image.codes = testgif::LzwEncode(indices, 2);
    const auto picture = Decode(GifWriter(50, 10, kPalette).Image(image).Trailer().bytes());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(SamePixels(Mapped(image.indices, kPalette), picture->frame(0).pixels, 50));
  }
}

TEST(GifLzw, MinimumCodeSizeFromOneToEleven) {
  const std::vector<std::uint8_t> indices = Noise(9 * 7, 4);
  for (int size : {2, 8, 9, 11}) {
    GifImage image = WithIndices(9, 7, indices);
    // The palette has four colours, so two bits would do; larger sizes only move the clear code
    // up. At 11 it is 2048, the end code 2049 and the first free code 2050, so the stream starts
    // with the full 12 bits.
    image.minCodeSize = size;
    const auto picture = Decode(GifWriter(9, 7, kPalette).Image(image).Trailer().bytes());
    ASSERT_TRUE(picture) << size;
    EXPECT_TRUE(SamePixels(Mapped(indices, kPalette), picture->frame(0).pixels, 9)) << size;
  }
  // Minimum code size 1 starts with its first free code (4) already at 2^2: the code after
  // the first literal is still 2 bits, and the entry it adds widens the codes to 3.
  GifImage two = Solid(0, 0, 27, 1, 0);
  two.minCodeSize = 1;
  // Clear is 2, end is 3 and the first free code is 4. Codes 1 and 0 define entry 4 as 1 0. Code 4
  // then defines 5 as 0 1, code 5 defines 6 as 1 0 0, and code 6 defines 7 as 0 1 1. Now the next
  // free code is 8, so code 7 is the first of 4 bits.
  const std::vector<std::pair<int, int>> twoCodes{{2, 2}, {1, 2}, {0, 2}, {4, 3}, {5, 3},
                                                  {6, 3}, {7, 4}, {8, 4}, {9, 4}, {10, 4},
                                                  {0, 4}, {1, 4}, {3, 4}};
  two.codes = testgif::PackCodes(twoCodes);
  // Written out by code: 1, 0, then 1 0 for code 4, 0 1 for 5, 1 0 0 for 6, 0 1 1 for 7, 1 0 0 0
  // for 8, 0 1 1 1 for 9, 1 0 0 0 0 for 10, and the literals 0 and 1. That makes 27 indices, the
  // width of the image.
  const std::vector<std::uint8_t> twoIndices{1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0,
                                             0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1};
  const auto decoded = Decode(GifWriter(27, 1, kPalette).Image(two).Trailer().bytes());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(SamePixels(Mapped(twoIndices, kPalette), decoded->frame(0).pixels, 27));
  // 12 leaves no code for the table in 12 bits: the image fails.
  for (int size : {12, 255}) {
    // 255 is the largest value the size byte can hold, so the check must come before the size is
    // used to work out any code.
    GifImage image = Solid(0, 0, 2, 2, 1);
    image.minCodeSize = size;
    EXPECT_EQ(Decode(GifWriter(2, 2, kPalette).Image(image).Trailer().bytes()).reason(),
              Refusal::kGifLzwCodeSize)
        << size;
  }
  // Minimum code size 1: clear 2, end 3, literals 0 and 1 in 2-bit codes.
  GifImage one = Solid(0, 0, 2, 1, 0);
  one.minCodeSize = 1;
  // The literal 0 adds entry 4, which makes the next free code 5 and the width 3 bits. That is why
  // the end code is written in 3 bits while all codes before it take 2.
  const std::vector<std::pair<int, int>> codes{{2, 2}, {1, 2}, {0, 2}, {3, 3}};
  one.codes = testgif::PackCodes(codes);
  const auto picture = Decode(GifWriter(2, 1, kPalette).Image(one).Trailer().bytes());
  ASSERT_TRUE(picture);
  EXPECT_TRUE(SamePixels(Pixels{Px(kGreen), Px(kRed)}, picture->frame(0).pixels, 2));
}

TEST(GifInterlace, RowsComeInFourPassesForEveryHeight) {
  // The passes take rows 0, 8, 16, then 4, 12, then 2, 6, 10, 14, then the odd ones. Small heights
  // leave passes empty: the second has no row below height 5, the third none below 3 and the
  // fourth none at height 1. Height 17 is the first with three rows in the first pass.
  for (int height = 1; height <= 17; ++height) {
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 3; ++x) indices.push_back(static_cast<std::uint8_t>((y + x) % 4));
    GifImage image = WithIndices(3, height, indices);
    // The indices stay in display order, and it is the encoder that puts the rows into pass order.
    // The comparison can therefore use them as they are.
    image.interlaced = true;
    const auto picture = Decode(GifWriter(3, height, kPalette).Image(image).Trailer().bytes());
    ASSERT_TRUE(picture) << height;
    EXPECT_TRUE(SamePixels(Mapped(indices, kPalette), picture->frame(0).pixels, 3))
        << "height " << height;
  }
}

// Every frame but the last is a copy of the canvas made in pieces; a screen of 1,200 pixels
// ends in a part-piece, where a later image lands.
TEST(GifFrames, EarlierFramesKeepTheirPixelsWhileLaterImagesPaint) {
  const std::vector<std::uint8_t> indices = Noise(40 * 30, 4, 3);
  const Bytes gif = GifWriter(40, 30, kPalette)
                        .Image(WithIndices(40, 30, indices))
                        .Image(Solid(30, 25, 10, 5, 3))
                        .Image(Solid(0, 0, 2, 2, 1))
                        .Trailer()
                        .bytes();
  const auto picture = Decode(gif);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->frameCount(), 3);
  // The expected pixels are changed only after the frame before has been compared. The white image
  // covers columns 30 to 39 of rows 25 to 29, that is pixels 1,030 to 1,199, so it reaches the
  // very last pixel of the canvas.
  Pixels expected = Mapped(indices, kPalette);
  EXPECT_TRUE(SamePixels(expected, picture->frame(0).pixels, 40));
  FillRect(expected, 40, 30, 25, 10, 5, Px(kWhite));
  EXPECT_TRUE(SamePixels(expected, picture->frame(1).pixels, 40));
  FillRect(expected, 40, 0, 0, 2, 2, Px(kGreen));
  EXPECT_TRUE(SamePixels(expected, picture->frame(2).pixels, 40));
}

// A first image over the whole screen is written without filling the canvas first; it must
// give what the same image gives on a screen one column wider, where the canvas is filled.
TEST(GifFrames, FirstImageOverTheWholeScreenPaintsAsOnAFilledCanvas) {
  constexpr int kW = 9, kH = 11;
  struct Case {
    const char* what;
    bool interlaced;
    // Where the image data is cut, if at all. Nothing can follow cut data in the file, so these
    // cases have no second image and no trailer, and one frame is expected instead of two.
    std::optional<std::size_t> cut;
    GraphicControl control;
  };
  const std::vector<Case> cases = {
      {"straight", false, std::nullopt, {}},
      {"interlaced", true, std::nullopt, {}},
      {"interlaced, cut in a later pass", true, std::size_t{14}, {}},
      {"cut inside the first rows", false, std::size_t{9}, {}},
      {"transparent index", false, std::nullopt, {.transparent = true, .transparentIndex = 2}},
      {"interlaced, transparent, disposed", true, std::nullopt,
       {.disposal = 2, .transparent = true, .transparentIndex = 1}},
  };
  const std::vector<std::uint8_t> indices = Noise(kW * kH, 4, 7);
  // Builds the same file for both screens with only the screen's width changed. The second image,
  // where there is one, paints over part of the first and also brings its disposal into play.
  const auto gif = [&](const Case& c, int screenWidth) {
    GifImage image = WithIndices(kW, kH, indices);
    image.interlaced = c.interlaced;
    image.cutDataAt = c.cut;
    GifWriter writer(screenWidth, kH, kPalette);
    writer.Control(c.control).Image(image);
    if (!c.cut) writer.Image(Solid(2, 3, 3, 2, 3)).Trailer();
    return writer.bytes();
  };
  for (const Case& c : cases) {
    const auto covered = Decode(gif(c, kW));
    const auto wider = Decode(gif(c, kW + 1));
    ASSERT_TRUE(covered && wider) << c.what;
    ASSERT_EQ(covered->frameCount(), c.cut ? 1 : 2) << c.what;
    ASSERT_EQ(wider->frameCount(), covered->frameCount()) << c.what;
    for (int f = 0; f < covered->frameCount(); ++f) {
      Pixels left;
      for (int y = 0; y < kH; ++y) {
        // Rows of the wider frame are kW + 1 pixels apart, but only the first kW are copied. The
        // extra column is covered by no image and has no counterpart in the narrow frame.
        const auto row = wider->frame(f).pixels.begin() + static_cast<std::ptrdiff_t>(y) * (kW + 1);
        left.insert(left.end(), row, row + kW);
      }
      EXPECT_TRUE(SamePixels(left, covered->frame(f).pixels, kW)) << c.what << ", frame " << f;
    }
  }
}

TEST(GifStops, WhereReadingEndsAndWhatIsKept) {
  // A well-formed extension, one sub-block and a terminator, so that only the label 0x99 can stop
  // the reading.
  const Bytes unknownLabel{0x21, 0x99, 0x01, 0x00, 0x00};
  const Bytes unknownBlock{0x42};
  // The size byte announces nine bytes and three follow. In the next fixture the graphic control
  // announces four and has one.
  const Bytes cutExtension{0x21, 0xFE, 0x09, 'c', 'u', 't'};
  const Bytes cutControl{0x21, 0xF9, 0x04, 0x00};
  // Fails at code 7, which comes right after the clear code, when there is no previous string to
  // repeat.
  GifImage failing = Solid(0, 0, 4, 4, 1);
  failing.minCodeSize = 2;
  const std::vector<std::pair<int, int>> noString{{4, 3}, {7, 3}, {5, 3}};
  failing.codes = testgif::PackCodes(noString);
  // Copies size and minimum code size from the failing image; only the codes are replaced. Here
  // the stream breaks later, when code 0 would add entry 7 with prefix 7.
  GifImage prefixAboveCode = failing;
  const std::vector<std::pair<int, int>> prefixRule{{4, 3}, {1, 3}, {7, 3},
                                                    {0, 3}, {7, 3}, {5, 3}};
  prefixAboveCode.codes = testgif::PackCodes(prefixRule);
  // An image whose data holds one byte after the end code, in the sub-block before the
  // terminator, as some encoders write it.
  GifImage padded = Solid(0, 0, 4, 4, 2);
  padded.codes = testgif::LzwEncode(padded.indices, 2);
  padded.codes->push_back(0);
  struct Case {
    const char* why;
    Bytes gif;
    int frames;  // 0: no picture
    std::optional<Refusal> stop;  // why reading stopped; nothing at the trailer
  };
  // Writes a full red image, whatever the case adds, then a small green image and the trailer. The
  // frame count thus tells whether reading got past the added part: 1 if it stopped there, 2 or
  // more if it went on.
  auto twoImages = [&](auto between) {
    GifWriter gif(4, 4, kPalette);
    gif.Image(Solid(0, 0, 4, 4, 0));
    between(gif);
    return gif.Image(Solid(0, 0, 2, 2, 1)).Trailer().bytes();
  };
  // Frames finished before the stop are kept, and only a stop before the first one leaves no
  // picture. Data after a trailer is not read, so that case gives one frame and no reason. In the
  // last case the flag byte 0x87 announces a local table of 256 entries, 768 bytes, and 3 follow.
  const Case cases[] = {
      {"trailer", twoImages([](GifWriter&) {}), 2, std::nullopt},
      {"skipped extensions", twoImages([](GifWriter& g) {
         const Bytes loop{0x01, 0x00, 0x00};
         g.Comment("made by a test").Application("NETSCAPE2.0", loop).PlainText("hello");
       }),
       2, std::nullopt},
      {"trailer before the second image", twoImages([](GifWriter& g) { g.Trailer(); }), 1,
       std::nullopt},
      {"unknown extension label", twoImages([&](GifWriter& g) { g.Raw(unknownLabel); }), 1,
       Refusal::kGifUnknownExtension},
      {"unknown block byte", twoImages([&](GifWriter& g) { g.Raw(unknownBlock); }), 1,
       Refusal::kGifUnknownBlock},
      {"extension sub-block past the end",
       GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Raw(cutExtension).bytes(), 1,
       Refusal::kGifBlockPastEnd},
      {"graphic control cut",
       GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Raw(cutControl).bytes(), 1,
       Refusal::kGifBlockPastEnd},
      {"end of data after the first image, no trailer",
       GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).bytes(), 1, Refusal::kGifDataEnded},
      {"second image's descriptor cut",
       GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Raw(Bytes{0x2C, 0, 0, 0}).bytes(), 1,
       Refusal::kGifImageCut},
      {"later image failing", twoImages([&](GifWriter& g) { g.Image(failing); }), 1,
       Refusal::kGifLzwBadCode},
      {"later image with an entry whose prefix is not below it",
       twoImages([&](GifWriter& g) { g.Image(prefixAboveCode); }), 1, Refusal::kGifLzwBadCode},
      {"a byte after an early image's end code",
       twoImages([&](GifWriter& g) { g.Image(padded).Image(Solid(1, 1, 2, 2, 3)); }), 4,
       std::nullopt},
      {"a byte after the last image's end code, no trailer",
       GifWriter(4, 4, kPalette).Image(Solid(0, 0, 4, 4, 0)).Image(padded).bytes(), 2,
       Refusal::kGifDataEnded},
      {"zero-width image still makes a frame",
       twoImages([](GifWriter& g) { g.Image(Solid(1, 1, 0, 3, 2)); }), 3, std::nullopt},
      {"data ends right after the minimum code size",
       GifWriter(4, 4, kPalette)
           .Image([] {
             GifImage image = Solid(0, 0, 4, 4, 0);
             // The data stops before the first sub-block's size byte, so no block is broken and
             // the reason is the end of the data. The image was complete up to here and still
             // makes a frame.
             image.cutDataAt = 0;
             return image;
           }())
           .bytes(),
       1, Refusal::kGifDataEnded},
      {"image data sub-block past the end",
       GifWriter(4, 4, kPalette)
           .Image([] {
             GifImage image = Solid(0, 0, 4, 4, 0);
             image.cutDataAt = 2;  // the size byte and one of its bytes
             return image;
           }())
           .bytes(),
       1, Refusal::kGifBlockPastEnd},
      {"first image failing", GifWriter(4, 4, kPalette).Image(failing).Trailer().bytes(), 0,
       Refusal::kGifLzwBadCode},
      {"local table cut",
       GifWriter(4, 4, kPalette).Raw(Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x87, 1, 2, 3}).bytes(),
       0, Refusal::kGifImageCut},
  };
  for (const Case& c : cases) {
    // Reset for each case, and StopReason then sets it even when the decode is refused.
    int frames = 0;
    EXPECT_EQ(StopReason(c.gif, {}, &frames), c.stop) << c.why;
    EXPECT_EQ(frames, c.frames) << c.why;
  }
}

TEST(GifStops, CutCodeDataEndsTheImageWithWhatWasDecoded) {
  const std::vector<std::uint8_t> indices = Noise(40 * 30, 4);
  // The cuts count bytes of the image data, sub-block size bytes included: 2 leaves one byte of
  // codes. Even that single byte must paint something, and the longest cut must still leave pixels
  // missing, as the checks on painted require.
  for (std::size_t cut : {std::size_t{2}, std::size_t{100}, std::size_t{255}, std::size_t{300}}) {
    GifImage image = WithIndices(40, 30, indices);
    image.cutDataAt = cut;
    const auto picture = Decode(GifWriter(40, 30, kPalette).Image(image).bytes());
    ASSERT_TRUE(picture) << cut;
    ASSERT_EQ(picture->frameCount(), 1);
    // A prefix of the image in stream order, then the untouched canvas.
    const Pixels expected = Mapped(indices, kPalette);
    const Pixels& got = picture->frame(0).pixels;
    // Counts the leading pixels that match the image. A wrongly decoded pixel ends the count and
    // is then part of the rest, where it fails the comparison with the empty canvas.
    std::size_t painted = 0;
    while (painted < got.size() && got[painted] == expected[painted]) ++painted;
    EXPECT_GT(painted, 0u) << cut;
    EXPECT_LT(painted, got.size()) << cut;
    const Pixels rest(got.begin() + static_cast<std::ptrdiff_t>(painted), got.end());
    EXPECT_TRUE(SamePixels(Pixels(rest.size(), kEmptyPixel), rest, 40)) << cut;
  }
}

TEST(GifLimits, FrameBudgetKeepsTheFramesThatFit) {
  GifWriter gif(4, 4, kPalette);
  for (int i = 0; i < 5; ++i) gif.Image(Solid(i % 4, 0, 1, 1, 2));
  const Bytes bytes = gif.Trailer().bytes();
  // What one frame costs: 16 pixels of 4 bytes, 64 bytes, plus a fixed record. It must match the
  // decoder's own reckoning, because the cases below sit one byte to either side of whole frames.
  const std::size_t frameBytes = 4 * 4 * 4 + sprite::kGifFrameRecordBytes;
  struct Case {
    std::size_t budget;
    int frames;
  };
  // Four frames less one byte hold three, and one frame less one byte holds none, in which case
  // the budget refusal is that of the decode itself. A budget for a hundred gives the five frames
  // there are, and reading ends at the trailer.
  for (const Case& c : {Case{3 * frameBytes, 3}, Case{4 * frameBytes - 1, 3}, Case{frameBytes, 1},
                        Case{frameBytes - 1, 0}, Case{100 * frameBytes, 5}}) {
    int frames = 0;
    const std::optional<Refusal> stop = StopReason(bytes, {.maxFrameBytes = c.budget}, &frames);
    EXPECT_EQ(frames, c.frames) << c.budget;
    EXPECT_EQ(stop, c.frames < 5 ? std::optional(Refusal::kGifFrameBudget) : std::nullopt)
        << c.budget;
  }
}

// The budget is one frame, the allowance, and so many bytes for each byte of the file; the
// report counts the images it left out.
TEST(GifLimits, FrameBudgetGrowsWithTheFile) {
  GifWriter gif(4, 4, kPalette);
  for (int i = 0; i < 9; ++i) gif.Image(Solid(i % 4, 0, 1, 1, 2));
  const Bytes bytes = gif.Trailer().bytes();
  const std::size_t frameBytes = 4 * 4 * 4 + sprite::kGifFrameRecordBytes;
  struct Case {
    std::size_t allowance, perFileByte;
    int frames;
  };
  // Rounded up, so that this many bytes per file byte pay for at least one frame. The rounding
  // adds up to bytes.size() - 1 per frame, and the counts below hold only while the sum of these
  // surpluses stays under one frame.
  const std::size_t perFrame = (frameBytes + bytes.size() - 1) / bytes.size();  // per file byte
  // The first frame is free, so the counts are 1, 1 + 2, 1 + 2 and 1 + 1 + 3. The last budget is
  // larger than the file can use and gives all nine images.
  for (const Case& c : {Case{0, 0, 1}, Case{2 * frameBytes, 0, 3}, Case{0, 2 * perFrame, 3},
                        Case{frameBytes, 3 * perFrame, 5}, Case{0, 100 * perFrame, 9}}) {
    const sprite::GifLimits limits{.frameAllowanceBytes = c.allowance,
                                   .frameBytesPerFileByte = c.perFileByte};
    ASSERT_EQ(sprite::GifFrameBudget(bytes.size(), frameBytes, limits),
              frameBytes + c.allowance + c.perFileByte * bytes.size());
    sprite::GifDecodeReport report;
    const auto picture = sprite::DecodeGif(bytes, kNoColorKey, false, limits, &report);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frameCount(), c.frames) << c.allowance << " " << c.perFileByte;
    // Images are still counted after the budget is spent: with one frame kept of nine, the report
    // says 8, and with all nine kept it says 0.
    EXPECT_EQ(report.imagesBeyondBudget, static_cast<std::size_t>(9 - c.frames));
  }
  // Never beyond maxFrameBytes, and a sum past size_t saturates there too.
  EXPECT_EQ(sprite::GifFrameBudget(bytes.size(), frameBytes, {.maxFrameBytes = 1000}), 1000u);
  // With a file size of half of SIZE_MAX the product with the bytes per file byte can pass
  // std::size_t, and a wrapped result could come out as a tiny budget.
  EXPECT_EQ(sprite::GifFrameBudget(SIZE_MAX / 2, frameBytes), rt::kMaxGifFrameBytes);
}

TEST(GifLimits, ImageLargerThanAnyScreenFails) {
  // The image's own size is held to the screen limit even though the screen is only 4 x 4: 11 x 10
  // is 110 pixels and fails against 100, while 10 x 10 below is exactly 100 and is clipped to the
  // screen.
  const Bytes gif = GifWriter(4, 4, kPalette).Image(Solid(0, 0, 11, 10, 1)).Trailer().bytes();
  EXPECT_EQ(sprite::DecodeGif(gif, kNoColorKey, false, {.maxScreenPixels = 100}).reason(),
            Refusal::kGifImageTooLarge);
  const Bytes fits = GifWriter(4, 4, kPalette).Image(Solid(0, 0, 10, 10, 1)).Trailer().bytes();
  const auto picture = sprite::DecodeGif(fits, kNoColorKey, false, {.maxScreenPixels = 100});
  ASSERT_TRUE(picture);
  EXPECT_TRUE(SamePixels(Canvas(4, 4, Px(kGreen)), picture->frame(0).pixels, 4));
}

TEST(GifLoadFromBytes, GifBlocksGoToTheDecoder) {
  const Bytes gif = GifWriter(5, 3, kPalette)
                        .Control({.delay = 4})
                        .Image(Solid(0, 0, 5, 3, 1))
                        .Image(Solid(1, 1, 1, 1, 0))
                        .Trailer()
                        .bytes();
  sprite::SpritePicture picture;
  ASSERT_TRUE(picture.LoadFromBytes(gif, 0x00FF00, false));
  ASSERT_EQ(picture.frameCount(), 2);
  EXPECT_EQ(picture.width(), 5);
  // The delay of 4 is stated before the first image only; the second inherits it and gives 40 ms.
  EXPECT_EQ(picture.frame(1).delayMs, 40);
  EXPECT_EQ(picture.frame(1).colorKey, 0x00FF00u);
  Bytes broken = gif;
  // 20 bytes end inside the global colour table, so the signature is intact but the decode is
  // refused.
  broken.resize(20);
  EXPECT_FALSE(picture.LoadFromBytes(broken, kNoColorKey, true));
  // The picture held two frames from the load above. A failed load must drop them instead of
  // leaving the old picture in place.
  EXPECT_TRUE(picture.empty());
}

}  // namespace
