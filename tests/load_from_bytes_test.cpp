// LoadFromBytes and LoadContent: which decoder a block reaches, and what every path leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string_view>
#include <vector>

#include "support/dib_fixtures.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"
#include "support/png_fixtures.h"
#include "support/refusal_print.h"
#include "sprite/picture_loading.h"
#include "sprite/sprite_picture.h"

namespace sprite {
namespace {

// A 2 x 2 picture with four distinct opaque colours (0xAARRGGBB).
const std::vector<std::uint32_t> kFourColours = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

SpritePicture Loaded(std::span<const std::uint8_t> bytes, std::uint32_t key = kNoColorKey,
                     bool autoKey = false) {
  SpritePicture p;
  const bool ok = p.LoadFromBytes(bytes, key, autoKey);
  EXPECT_EQ(ok, !p.empty());
  return p;
}

TEST(LoadFromBytes, EmptyAndTooShortBlocksGiveAnEmptyPicture) {
  using rt::Refusal;
  struct Case {
    std::vector<std::uint8_t> bytes;
    Refusal refusal;  // DecodeSpritePicture's: which reader refused, and why
  };
  const Case cases[] = {
      {{}, Refusal::kEmptyInput},
      // Five bytes of a GIF signature and seven of a PNG one go to the platform decoder.
      {{'G', 'I', 'F', '8', '9'}, Refusal::kUnknownFormat},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, Refusal::kUnknownFormat},
      {{0xFF, 0xD8, 0xFF}, Refusal::kJpegDataEnded},
      {{'B', 'M'}, Refusal::kBmpHeaderCut},
      {{0, 0, 1, 0}, Refusal::kIconHeaderCut},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Loaded(c.bytes).empty()) << c.bytes.size() << " bytes";
    EXPECT_EQ(DecodeSpritePicture(c.bytes, kNoColorKey, false).reason(), c.refusal)
        << c.bytes.size() << " bytes";
  }
}

TEST(LoadFromBytes, FailedLoadReplacesTheOldContent) {
  SpritePicture p;
  ASSERT_TRUE(p.LoadFromBytes(fixtures::EncodePngRgba(2, 2, kFourColours), kNoColorKey, false));
  const std::array<std::uint8_t, 4> garbage{1, 2, 3, 4};
  EXPECT_FALSE(p.LoadFromBytes(garbage, kNoColorKey, false));
  EXPECT_TRUE(p.empty());
  EXPECT_EQ(p.width(), 0);
  EXPECT_EQ(DecodeSpritePicture(garbage, kNoColorKey, false).reason(), rt::Refusal::kUnknownFormat);
}

TEST(LoadFromBytes, FormatIsToldByContent) {
  // Each format decodes to the same 2 x 2 opaque colours whatever a name would have said.
  const std::vector<std::uint8_t> blocks[] = {
      fixtures::EncodePngRgba(2, 2, kFourColours),
      fixtures::EncodeBmp(2, 2, kFourColours, {.bitCount = 24}),
      fixtures::EncodeBmp(2, 2, kFourColours, {.bitCount = 32, .topDown = true}),
  };
  for (const auto& bytes : blocks) {
    const SpritePicture p = Loaded(bytes);
    ASSERT_EQ(p.frameCount(), 1);
    ASSERT_EQ(p.width(), 2);
    ASSERT_EQ(p.height(), 2);
    EXPECT_EQ(p.frame(0).delayMs, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.frame(0).pixels[i], kFourColours[i] & 0x00FFFFFF);
  }
}

TEST(LoadFromBytes, GifSignatureNeverFallsBackToAnotherDecoder) {
  // A block that starts like a GIF but holds a BMP after the signature stays a (failed) GIF.
  std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  const auto bmp = fixtures::EncodeBmp(2, 2, kFourColours);
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  EXPECT_TRUE(Loaded(bytes).empty());
  // The GIF decoder's own refusal: the BMP's reserved zero byte is no GIF block.
  EXPECT_EQ(DecodeSpritePicture(bytes, kNoColorKey, false).reason(), rt::Refusal::kGifUnknownBlock);
}

TEST(LoadFromBytes, PlatformPicturesAreOpaqueWithTheKeyRules) {
  const auto bmp = fixtures::EncodeBmp(2, 2, kFourColours);
  const SpritePicture keyed = Loaded(bmp, 0x00445566, false);
  EXPECT_EQ(keyed.frame(0).colorKey, 0x00445566u);
  // The automatic key is the top-left pixel's colour value (red in the low byte).
  const SpritePicture autoKeyed = Loaded(bmp, 0x00445566, true);
  EXPECT_EQ(autoKeyed.frame(0).colorKey, 0x00302010u);
  for (std::uint32_t p : autoKeyed.frame(0).pixels) EXPECT_EQ(p >> 24, 0u);
}

TEST(LoadFromBytes, IconAlphaIsComposedOntoBlackAndMadeOpaque) {
  // Icons go through the platform decoder, which yields opaque pixels: alpha is drawn onto black.
  fixtures::IconEntry entry{.width = 2, .height = 2,
                            .argb = {0x00FFFFFF, 0xFF0000FF, 0x80FF0000, 0xFF00FF00}};
  const auto ico = fixtures::EncodeIconFile(std::span(&entry, 1), false);
  const SpritePicture p = Loaded(ico, kNoColorKey, true);
  ASSERT_EQ(p.width(), 2);
  const std::vector<std::uint32_t> expected = {0x00000000, 0x000000FF, 0x00800000, 0x0000FF00};
  EXPECT_EQ(p.frame(0).pixels, expected);
  EXPECT_EQ(p.frame(0).colorKey, 0u) << "automatic key of a transparent corner is black";
}

TEST(LoadFromBytes, JpegGivesOneOpaqueFrame) {
  const auto argb = fixtures::GradientArgb(16, 8, false);
  const SpritePicture p = Loaded(fixtures::EncodeJpeg(16, 8, argb));
  ASSERT_EQ(p.frameCount(), 1);
  EXPECT_EQ(p.width(), 16);
  EXPECT_EQ(p.height(), 8);
  for (std::uint32_t px : p.frame(0).pixels) ASSERT_EQ(px >> 24, 0u);
}

// spritedump prints these texts: each reason has one of its own.
TEST(Refusal, EveryReasonHasItsOwnText) {
  std::set<std::string_view> texts;
  for (int i = 0; i <= static_cast<int>(rt::kLastRefusal); ++i) {
    const std::string_view text = rt::RefusalText(static_cast<rt::Refusal>(i));
    EXPECT_FALSE(text.empty()) << i;
    EXPECT_NE(text, "unknown reason") << i;
    EXPECT_TRUE(texts.insert(text).second) << "a second reason reads \"" << text << "\"";
  }
}

TEST(LoadContent, TextWinsOverBytesAndEmptyTextLoadsTheBytes) {
  const auto png = fixtures::EncodePngRgba(2, 2, kFourColours);
  SpritePicture fromBytes;
  ASSERT_TRUE(fromBytes.LoadContent(png, kNoColorKey, false, "", nullptr, 0));
  EXPECT_EQ(fromBytes.width(), 2);

  SpritePicture fromText;
  ASSERT_TRUE(fromText.LoadContent(png, kNoColorKey, false, "Hi", nullptr, 0x0000FF));
  EXPECT_NE(fromText.width(), 2);
  EXPECT_EQ(fromText.frame(0).colorKey, 0xFFFFFFu) << "non-white text is keyed on white";
}

}  // namespace
}  // namespace sprite
