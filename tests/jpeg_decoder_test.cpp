// DecodeJpeg: every JPEG variant the game may meet, its limits and its refusals, and the road
// from LoadFromBytes and DecodePicture to it.
#include "runtime/image/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/sprite_picture.h"
#include "support/jpeg_fixtures.h"
#include "support/patterns.h"
#include "support/refusal_print.h"

namespace rt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::JpegOptions;

constexpr int kTile = 16;  // one 2x2-sampled MCU: every tile is flat in all three components

// Flat tiles of kTile x kTile pixels, each its own colour (or grey level), opaque.
std::vector<std::uint32_t> TileArgb(int width, int height, bool grey = false) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t t = static_cast<std::uint32_t>((y / kTile) * 131 + (x / kTile) * 71);
      const std::uint32_t r = (t * 53 + 20) % 236 + 10;
      const std::uint32_t g = grey ? r : (t * 97 + 90) % 236 + 10;
      const std::uint32_t b = grey ? r : (t * 29 + 160) % 236 + 10;
      out[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                     static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

// Pixels compared one by one; `skip` leaves a pixel out. Reports the count and the first.
template <typename Want, typename Skip>
::testing::AssertionResult Compare(const Bitmap& got, int width, int height, Want want,
                                   int tolerance, Skip skip) {
  if (got.width != width || got.height != height ||
      got.pixels.size() != static_cast<std::size_t>(width) * height) {
    return ::testing::AssertionFailure() << "size " << got.width << " x " << got.height
                                         << ", expected " << width << " x " << height;
  }
  int differ = 0;
  std::ostringstream first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (skip(x, y)) continue;
      const std::uint32_t expected = want(x, y);
      const std::uint32_t actual = got.at(x, y);
      if ((actual >> 24) == 0xFF && ChannelDistance(actual, expected) <= tolerance) continue;
      if (differ++ == 0) {
        first << std::hex << " first at (" << std::dec << x << ", " << y << "): 0x" << std::hex
              << actual << ", expected 0x" << expected;
      }
    }
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ by more than " << tolerance
                                       << first.str();
}

// Exactly libjpeg's own RGB decode of the same bytes, alpha 255.
::testing::AssertionResult SameAsReference(const Bitmap& got, const Bytes& jpeg) {
  const std::optional<fixtures::ReferenceJpeg> ref = fixtures::ReferenceDecodeJpeg(jpeg);
  if (!ref || ref->rgb.empty()) return ::testing::AssertionFailure() << "no reference decode";
  auto want = [&](int x, int y) {
    const std::uint8_t* p = &ref->rgb[(static_cast<std::size_t>(y) * ref->width + x) * 3];
    return 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  };
  return Compare(got, ref->width, ref->height, want, 0, [](int, int) { return false; });
}

// Close to the source on the inside of every tile; tile edges take some of their neighbours'
// chroma through upsampling, so a two-pixel border of each tile is left out.
::testing::AssertionResult CloseToTiles(const Bitmap& got, int width, int height,
                                        const std::vector<std::uint32_t>& source, int tolerance) {
  auto want = [&](int x, int y) { return source[static_cast<std::size_t>(y) * width + x]; };
  auto edge = [&](int x, int y) {
    auto near = [](int v, int size) {
      const int inTile = v % kTile;
      return inTile < 2 || inTile >= kTile - 2 || v >= size - 2;
    };
    return near(x, width) || near(y, height);
  };
  return Compare(got, width, height, want, tolerance, edge);
}

struct Variant {
  const char* name;
  JpegOptions options;
};

// Baseline and progressive, YCbCr at both samplings, RGB and grey: the kinds a picture file is.
TEST(DecodeJpeg, VariantsMatchLibjpegExactlyAndTheSourceClosely) {
  const Variant variants[] = {
      {"baseline 2x2", {}},
      {"baseline 1x1", {.lumaSampling = 1}},
      {"progressive 2x2", {.progressive = true}},
      {"progressive 1x1", {.progressive = true, .lumaSampling = 1}},
      {"RGB components", {.rgb = true}},
      {"grey baseline", {.grey = true}},
      {"grey progressive", {.grey = true, .progressive = true}},
  };
  constexpr int kW = 80;  // 40 rows: the last tile row is half an MCU high
  constexpr int kH = 40;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const auto source = TileArgb(kW, kH, v.options.grey);
    const Bytes jpeg = fixtures::EncodeJpeg(kW, kH, source, v.options);
    ASSERT_FALSE(jpeg.empty());
    const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_TRUE(SameAsReference(*bitmap, jpeg));
    EXPECT_TRUE(CloseToTiles(*bitmap, kW, kH, source, 2));
    if (v.options.grey) {
      auto notGrey = [](std::uint32_t p) {
        return ((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
      };
      EXPECT_EQ(std::count_if(bitmap->pixels.begin(), bitmap->pixels.end(), notGrey), 0)
          << "grey expands to three equal colours";
    }
  }
}

// Odd sizes leave partial MCUs on the right and at the bottom, where row and column
// arithmetic goes wrong first.
TEST(DecodeJpeg, OddSizesKeepTheirSize) {
  const int sizes[][2] = {{1, 1}, {1, 17}, {17, 1}, {15, 9}, {33, 31}, {7, 64}};
  for (const auto& [w, h] : sizes) {
    for (int sampling : {1, 2}) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " sampling " +
                   std::to_string(sampling));
      const Bytes jpeg =
          fixtures::EncodeJpeg(w, h, fixtures::GradientArgb(w, h), {.lumaSampling = sampling});
      const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
      ASSERT_TRUE(bitmap.has_value());
      EXPECT_TRUE(SameAsReference(*bitmap, jpeg));
    }
  }
}

// The shape of the field's background: JFIF 1.01 at 96 dpi, baseline, 1200 x 700, YCbCr with
// 2x2 luminance sampling.
TEST(DecodeJpeg, FieldBackgroundSizedBaseline) {
  constexpr int kW = 1200;
  constexpr int kH = 700;
  const auto source = TileArgb(kW, kH);
  const Bytes jpeg = fixtures::EncodeJpeg(kW, kH, source, {.densityDpi = 96});
  const std::optional<fixtures::ReferenceJpeg> header = fixtures::ReferenceDecodeJpeg(jpeg);
  ASSERT_TRUE(header.has_value());
  EXPECT_TRUE(header->jfif && header->jfifMajor == 1 && header->jfifMinor == 1);
  EXPECT_TRUE(header->densityUnit == 1 && header->xDensity == 96 && header->yDensity == 96);
  EXPECT_EQ(header->components, 3);
  EXPECT_FALSE(header->progressive);
  EXPECT_TRUE(header->lumaH == 2 && header->lumaV == 2);

  const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_TRUE(SameAsReference(*bitmap, jpeg));
  EXPECT_TRUE(CloseToTiles(*bitmap, kW, kH, source, 2));
}

// Print shops' files: four inks, inverted behind Adobe's marker or plain without it. A reader
// that gets the inversion wrong shows the negative.
TEST(DecodeJpeg, CmykAndYcckGiveTheColoursTheInksMake) {
  const Variant variants[] = {
      {"CMYK, Adobe inverted", {.cmyk = true}},
      {"CMYK, plain inks", {.cmyk = true, .adobe = false}},
      {"YCCK", {.cmyk = true, .ycck = true}},
      {"CMYK progressive", {.progressive = true, .cmyk = true}},
  };
  constexpr int kW = 64;
  constexpr int kH = 48;
  const auto source = TileArgb(kW, kH);
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const Bytes jpeg = fixtures::EncodeJpeg(kW, kH, source, v.options);
    ASSERT_FALSE(jpeg.empty());
    const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
    ASSERT_TRUE(bitmap.has_value());
    // Ink amounts are rounded once more on the way in and out.
    EXPECT_TRUE(CloseToTiles(*bitmap, kW, kH, source, 3));
  }
}

// Data after the end-of-image marker is not part of the picture; cameras and editors leave it.
TEST(DecodeJpeg, BytesAfterTheEndMarkerAreIgnored) {
  const auto source = TileArgb(32, 32);
  const Bytes jpeg = fixtures::EncodeJpeg(32, 32, source);
  Bytes padded = jpeg;
  padded.insert(padded.end(), {0x00, 0x11, 0xFF, 0xD8, 0x42});
  const Decoded<Bitmap> bitmap = DecodeJpeg(padded);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_TRUE(SameAsReference(*bitmap, jpeg));
}

// A file cut anywhere, the end-of-image marker included, gives nothing rather than a picture
// with a grey tail.
TEST(DecodeJpeg, TruncatedFilesGiveNothing) {
  const auto source = fixtures::GradientArgb(24, 20, false);
  const Variant variants[] = {{"baseline", {}}, {"progressive", {.progressive = true}}};
  for (const Variant& v : variants) {
    const Bytes jpeg = fixtures::EncodeJpeg(24, 20, source, v.options);
    ASSERT_TRUE(DecodeJpeg(jpeg).has_value()) << v.name;
    std::vector<std::size_t> decoded;
    std::vector<std::size_t> otherReason;  // cut past the signature, yet not "data ended"
    for (std::size_t n = 0; n < jpeg.size(); ++n) {
      const Decoded<Bitmap> bitmap = DecodeJpeg(std::span(jpeg).first(n));
      if (bitmap) {
        decoded.push_back(n);
      } else if (n >= 3 && bitmap.refusal() != Refusal::kJpegDataEnded) {
        otherReason.push_back(n);
      }
    }
    EXPECT_TRUE(decoded.empty()) << v.name << ": " << decoded.size() << " of " << jpeg.size()
                                 << " cut lengths decoded, the first "
                                 << (decoded.empty() ? 0 : decoded.front());
    EXPECT_TRUE(otherReason.empty()) << v.name << ": " << otherReason.size()
                                     << " cuts refused for another reason, the first at "
                                     << (otherReason.empty() ? 0 : otherReason.front());
  }
}

// Inputs that must be refused whole; each of them once reached a crash, a huge allocation or
// a long stall in some reader.
TEST(DecodeJpeg, BadInputsGiveNothing) {
  const Bytes small = fixtures::EncodeJpeg(8, 8, fixtures::GradientArgb(8, 8));
  Bytes garbage = {0xFF, 0xD8, 0xFF};
  for (int i = 0; i < 200; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 89 + 7));
  Bytes cutHeader = small;
  cutHeader.resize(40);
  struct Case {
    const char* why;
    Bytes bytes;
    Refusal refusal;
  };
  const Case cases[] = {
      {"zero bytes", {}, Refusal::kJpegSignature},
      {"start-of-image marker only", {0xFF, 0xD8}, Refusal::kJpegSignature},
      {"the three signature bytes", {0xFF, 0xD8, 0xFF}, Refusal::kJpegDataEnded},
      {"start then end of image", {0xFF, 0xD8, 0xFF, 0xD9}, Refusal::kJpegLibraryError},
      {"garbage after the signature", garbage, Refusal::kJpegLibraryError},
      {"cut inside the header", cutHeader, Refusal::kJpegDataEnded},
      {"header claims 65535 x 65535 (would need 16 GiB)", fixtures::WithJpegSize(small, 65535, 65535),
       Refusal::kPictureTooLarge},
      {"header claims a zero width", fixtures::WithJpegSize(small, 0, 8),
       Refusal::kPictureSideZero},
      {"header claims more rows than the data holds", fixtures::WithJpegSize(small, 8, 4000),
       Refusal::kJpegDataEnded},
      {"not a JPEG at all", {'B', 'M', 0, 0}, Refusal::kJpegSignature},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeJpeg(c.bytes).reason(), c.refusal) << c.why;
}

// A side may be as long as the pixel budget allows (here the 65500 that JPEG itself allows);
// a size beyond kMaxPicturePixels is refused before any pixel is stored.
TEST(DecodeJpeg, PixelLimitNotSideLimit) {
  for (const auto& [width, height] : {std::pair{65500, 8}, std::pair{8, 65500}}) {
    const Bytes jpeg = fixtures::EncodeJpeg(
        width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0xFF336699));
    ASSERT_FALSE(jpeg.empty());
    const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
    ASSERT_TRUE(bitmap) << width << " x " << height;
    EXPECT_EQ(bitmap->width, width);
    EXPECT_EQ(bitmap->height, height);
  }
  const Bytes small = fixtures::EncodeJpeg(8, 8, std::vector<std::uint32_t>(64, 0xFF336699));
  for (const auto& [width, height] : {std::pair{8192, 4097}, std::pair{65535, 513}}) {
    EXPECT_EQ(DecodeJpeg(fixtures::WithJpegSize(small, static_cast<std::uint16_t>(width),
                                                static_cast<std::uint16_t>(height)))
                  .reason(),
              Refusal::kPictureTooLarge)
        << width << " x " << height;
  }
}

// A progressive script may refine every coefficient one bit at a time: 704 scans a component.
// One grey component stays under kMaxJpegScans; three colour components go over it.
TEST(DecodeJpeg, ScanLimit) {
  const auto source = TileArgb(8, 8);
  struct Case {
    const char* what;
    bool grey;
    bool decodes;
  };
  const Case cases[] = {{"grey, 704 scans", true, true}, {"colour, 2112 scans", false, false}};
  for (const Case& c : cases) {
    const Bytes jpeg = fixtures::EncodeJpeg(
        8, 8, source, {.grey = c.grey, .progressive = true, .everyBitScans = true});
    const std::optional<fixtures::ReferenceJpeg> ref = fixtures::ReferenceDecodeJpeg(jpeg);
    ASSERT_TRUE(ref.has_value()) << c.what;
    EXPECT_EQ(ref->scans > kMaxJpegScans, !c.decodes) << c.what << ": " << ref->scans;
    const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
    EXPECT_EQ(bitmap.has_value(), c.decodes) << c.what;
    if (!c.decodes) {
      EXPECT_EQ(bitmap.reason(), Refusal::kJpegTooManyScans) << c.what;
    }
  }
}

TEST(LooksLikeJpeg, NeedsAllThreeSignatureBytes) {
  EXPECT_TRUE(LooksLikeJpeg(Bytes{0xFF, 0xD8, 0xFF}));
  EXPECT_TRUE(LooksLikeJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00}));
  const Bytes no[] = {{}, {0xFF, 0xD8}, {0xFF, 0xD8, 0xFE}, {0xFE, 0xD8, 0xFF}, {0xFF, 0xD9, 0xFF}};
  for (const Bytes& b : no) EXPECT_FALSE(LooksLikeJpeg(b)) << b.size() << " bytes";
}

TEST(DecodePicture, TellsJpegByContent) {
  const auto source = TileArgb(32, 16);
  const Bytes jpeg = fixtures::EncodeJpeg(32, 16, source, {.progressive = true});
  const std::optional<Bitmap> viaPlatform = DecodePicture(jpeg);
  ASSERT_TRUE(viaPlatform.has_value());
  EXPECT_TRUE(SameAsReference(*viaPlatform, jpeg));
}

// What LoadFromBytes makes of a JPEG: one opaque frame with no delay, keyed as asked.
TEST(LoadFromBytes, JpegIsOneOpaqueFrameKeyedAsAsked) {
  const auto source = TileArgb(40, 24);
  const Bytes jpeg = fixtures::EncodeJpeg(40, 24, source);
  const Decoded<Bitmap> bitmap = DecodeJpeg(jpeg);
  ASSERT_TRUE(bitmap.has_value());
  const std::uint32_t topLeft = bitmap->at(0, 0);
  // The colour value of the top-left pixel: red in the low byte.
  const std::uint32_t topLeftColor =
      ((topLeft >> 16) & 0xFF) | (topLeft & 0xFF00) | ((topLeft & 0xFF) << 16);

  struct Case {
    const char* what;
    std::uint32_t keyColor;
    bool autoKey;
    std::uint32_t expectedKey;
  };
  const Case cases[] = {
      {"given key", 0x00123456, false, 0x00123456},
      {"no key", sprite::kNoColorKey, false, sprite::kNoColorKey},
      {"automatic key wins over the given one", 0x00123456, true, topLeftColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sprite::SpritePicture picture;
    ASSERT_TRUE(picture.LoadFromBytes(jpeg, c.keyColor, c.autoKey));
    ASSERT_EQ(picture.frameCount(), 1);
    EXPECT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.height(), 24);
    const sprite::SpriteFrame& frame = picture.frame(0);
    EXPECT_EQ(frame.delayMs, 0);
    EXPECT_EQ(frame.colorKey, c.expectedKey);
    ASSERT_EQ(frame.pixels.size(), bitmap->pixels.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      // Same colour, transparency byte 0.
      wrong += frame.pixels[i] != (bitmap->pixels[i] & 0x00FFFFFFu);
    }
    EXPECT_EQ(wrong, 0u) << "pixels that are not the decoded colour with T = 0";
  }
}

}  // namespace
}  // namespace rt
