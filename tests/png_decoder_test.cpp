// DecodePng on tiny fixtures made in code: alpha, keys, depths, bKGD, interlacing, bad input.
#include "sprite/png_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "runtime/base/refusal.h"
#include "support/pixel_compare.h"
#include "support/refusal_print.h"
#include "sprite/pixel.h"
#include "sprite/sprite_picture.h"
#include "support/patterns.h"
#include "support/png_fixtures.h"

namespace {

using fixtures::EncodePng;
using fixtures::EncodePngRgba;
using fixtures::PngImage;
using sprite::DecodePng;
using sprite::kNoColorKey;
using rt::Refusal;
using sprite::SpritePicture;
using testing_support::SamePixels;

// The pixel of an opaque colour given as 0xRRGGBB.
constexpr std::uint32_t Opaque(std::uint32_t rgb) { return rgb & 0x00FFFFFFu; }

// What the decoder must make of an 0xAARRGGBB source pixel that keeps its alpha.
constexpr std::uint32_t FromArgb(std::uint32_t argb) {
  return ((255u - (argb >> 24)) << 24) | (argb & 0x00FFFFFFu);
}

rt::Decoded<SpritePicture> Decode(const std::vector<std::uint8_t>& png,
                                  std::uint32_t key = kNoColorKey, bool autoKey = false) {
  return DecodePng(png, key, autoKey);
}

// Rewrites the IHDR's claimed size and its CRC, so that only the size is wrong.
std::vector<std::uint8_t> WithClaimedSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                          std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

// Offset of the first chunk of the given type (its length field), or npos.
std::size_t FindChunk(const std::vector<std::uint8_t>& png, const char* type) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length =
        (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 4)) return at;
    at += 12 + std::size_t{length};
  }
  return std::string::npos;
}

// A fixture header: size, colour type and depth; rows and chunks are filled in by the test.
PngImage Image(int width, int height, int colorType, int bitDepth) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.colorType = colorType;
  image.bitDepth = bitDepth;
  return image;
}

// Packs one row of samples of the given depth, leftmost sample in the high bits.
std::vector<std::uint8_t> PackRow(const std::vector<int>& samples, int depth) {
  std::vector<std::uint8_t> row((samples.size() * depth + 7) / 8);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t bit = i * depth;
    if (depth == 16) {
      row[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8);
      row[2 * i + 1] = static_cast<std::uint8_t>(samples[i]);
    } else {
      row[bit / 8] |= static_cast<std::uint8_t>(samples[i] << (8 - depth - bit % 8));
    }
  }
  return row;
}

// A palette of up to 16 entries, all different and none black.
std::vector<std::uint8_t> DistinctPalette(int entries) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < entries; ++i) {
    rgb.push_back(static_cast<std::uint8_t>(10 + i * 7));
    rgb.push_back(static_cast<std::uint8_t>(200 - i * 3));
    rgb.push_back(static_cast<std::uint8_t>(i * 11 % 256));
  }
  return rgb;
}

// ---------------------------------------------------------------------------------------------
// Alpha, colour order and keys

TEST(PngDecoder, RgbaKeepsItsAlphaAsTransparency) {
  // Every alpha step and colour ramp over a small picture, so a swapped channel or an
  // inverted/uninverted alpha shows at once.
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(37, 9);
  rt::Decoded<SpritePicture> pic = Decode(EncodePngRgba(37, 9, argb));
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width(), 37);
  ASSERT_EQ(pic->height(), 9);
  ASSERT_EQ(pic->frameCount(), 1);
  EXPECT_EQ(pic->frame(0).delayMs, 0);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t p : argb) expected.push_back(FromArgb(p));
  EXPECT_TRUE(SamePixels(expected, pic->frame(0).pixels, 37));
}

TEST(PngDecoder, AlphaZeroIsFullyTransparentAndAlpha255Opaque) {
  const std::vector<std::uint32_t> argb = {0x00112233u, 0xFF445566u, 0x80778899u, 0x01AABBCCu};
  rt::Decoded<SpritePicture> pic = Decode(EncodePngRgba(4, 1, argb));
  ASSERT_TRUE(pic);
  const std::vector<std::uint32_t> expected = {0xFF112233u, 0x00445566u, 0x7F778899u, 0xFEAABBCCu};
  EXPECT_TRUE(SamePixels(expected, pic->frame(0).pixels, 4));
}

TEST(PngDecoder, ColorKeyIsPassedThroughOrTakenFromTheTopLeftPixel) {
  // The top-left pixel is fully transparent: autoKey still takes its colour.
  const std::vector<std::uint32_t> argb = {0x000A141Eu, 0xFF000000u};
  const std::vector<std::uint8_t> png = EncodePngRgba(2, 1, argb);
  struct Case {
    std::uint32_t keyColor;
    bool autoKey;
    std::uint32_t expected;
  } cases[] = {
      {kNoColorKey, false, kNoColorKey},
      {0x00123456u, false, 0x00123456u},
      {kNoColorKey, true, 0x001E140Au},  // red 0x0A in the low byte
      {0x00123456u, true, 0x001E140Au},
  };
  for (const Case& c : cases) {
    rt::Decoded<SpritePicture> pic = Decode(png, c.keyColor, c.autoKey);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->frame(0).colorKey, c.expected)
        << "keyColor " << std::hex << c.keyColor << " autoKey " << c.autoKey;
  }
}

TEST(PngDecoder, RgbIsOpaqueWithItsColoursInPixelOrder) {
  PngImage image = Image(3, 1, PNG_COLOR_TYPE_RGB, 8);
  image.rows = {0x01, 0x02, 0x03, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x00};
  rt::Decoded<SpritePicture> pic = Decode(EncodePng(image), kNoColorKey, true);
  ASSERT_TRUE(pic);
  EXPECT_TRUE(SamePixels({{0x00010203u, 0x00FF0080u, 0x00000000u}}, pic->frame(0).pixels, 3));
  EXPECT_EQ(pic->frame(0).colorKey, 0x00030201u);
}

// ---------------------------------------------------------------------------------------------
// Depths and colour types

TEST(PngDecoder, PaletteAndGreyAtEveryDepthAreOpaque) {
  // Width 11 leaves a partly used last byte at every packed depth; two rows catch a wrong
  // row stride.
  constexpr int kWidth = 11;
  constexpr int kHeight = 2;
  for (int colorType : {PNG_COLOR_TYPE_PALETTE, PNG_COLOR_TYPE_GRAY}) {
    for (int depth : {1, 2, 4, 8}) {
      const int levels = 1 << depth;
      const int used = std::min(levels, 16);
      auto sample = [&](int x, int y) { return (x * 5 + y * 3 + 1) % used; };
      PngImage image = Image(kWidth, kHeight, colorType, depth);
      if (colorType == PNG_COLOR_TYPE_PALETTE) image.paletteRgb = DistinctPalette(used);
      std::vector<std::uint32_t> expected;
      for (int y = 0; y < kHeight; ++y) {
        std::vector<int> samples;
        for (int x = 0; x < kWidth; ++x) {
          const int s = sample(x, y);
          samples.push_back(s);
          if (colorType == PNG_COLOR_TYPE_PALETTE) {
            const std::uint8_t* c = &image.paletteRgb[3 * s];
            expected.push_back(Opaque((c[0] << 16) | (c[1] << 8) | c[2]));
          } else {
            expected.push_back(
                Opaque(static_cast<std::uint32_t>(s * (255 / (levels - 1))) * 0x010101u));
          }
        }
        const std::vector<std::uint8_t> row = PackRow(samples, depth);
        image.rows.insert(image.rows.end(), row.begin(), row.end());
      }
      rt::Decoded<SpritePicture> pic = Decode(EncodePng(image));
      ASSERT_TRUE(pic) << "colour type " << colorType << " depth " << depth;
      EXPECT_TRUE(SamePixels(expected, pic->frame(0).pixels, kWidth))
          << "colour type " << colorType << " depth " << depth;
    }
  }
}

TEST(PngDecoder, PaletteIndexBeyondTheFilesPaletteIsBlack) {
  // Two entries in the file, index 3 used: the bitmap's unused entries are zero.
  PngImage image = Image(2, 1, PNG_COLOR_TYPE_PALETTE, 4);
  image.paletteRgb = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  image.rows = PackRow({1, 3}, 4);
  rt::Decoded<SpritePicture> pic = Decode(EncodePng(image));
  ASSERT_TRUE(pic);
  EXPECT_TRUE(SamePixels({{0x00405060u, 0x00000000u}}, pic->frame(0).pixels, 2));
}

TEST(PngDecoder, SixteenBitFilesKeepTheHighByte) {
  struct Case {
    const char* name;
    int colorType;
    std::vector<int> samples;  // one pixel
    std::uint32_t expected;
  } cases[] = {
      {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, {0x12FF, 0x3400, 0x56AB, 0x4080}, 0xBF123456u},
      {"RGB", PNG_COLOR_TYPE_RGB, {0xABCD, 0x01FF, 0xFE00}, 0x00AB01FEu},
      {"grey", PNG_COLOR_TYPE_GRAY, {0x7FFF}, 0x007F7F7Fu},
      {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {0x20FF, 0xF001}, 0x0F202020u},
  };
  for (const Case& c : cases) {
    PngImage image = Image(1, 1, c.colorType, 16);
    image.rows = PackRow(c.samples, 16);
    rt::Decoded<SpritePicture> pic = Decode(EncodePng(image));
    ASSERT_TRUE(pic) << c.name;
    EXPECT_EQ(pic->frame(0).pixels[0], c.expected) << c.name;
  }
}

TEST(PngDecoder, GreyWithAlphaKeepsItsAlphaWithTheGreyInAllColours) {
  PngImage image = Image(3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
  image.rows = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x40};
  rt::Decoded<SpritePicture> pic = Decode(EncodePng(image), kNoColorKey, true);
  ASSERT_TRUE(pic);
  EXPECT_TRUE(SamePixels({{0xFF000000u, 0x00808080u, 0xBFFFFFFFu}}, pic->frame(0).pixels, 3));
  EXPECT_EQ(pic->frame(0).colorKey, 0x00000000u);
}

TEST(PngDecoder, TransparencyChunkIsNotApplied) {
  // Palette entry 0, grey 0 and RGB black are all declared transparent; all stay opaque.
  PngImage palette = Image(2, 1, PNG_COLOR_TYPE_PALETTE, 8);
  palette.paletteRgb = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  palette.trnsAlpha = {0, 128};
  palette.rows = {0, 1};
  PngImage grey = Image(2, 1, PNG_COLOR_TYPE_GRAY, 8);
  grey.trnsGrey = 0;
  grey.rows = {0, 9};
  struct Case {
    const char* name;
    PngImage image;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"palette", palette, {0x00112233u, 0x00445566u}},
      {"grey", grey, {0x00000000u, 0x00090909u}},
  };
  for (const Case& c : cases) {
    rt::Decoded<SpritePicture> pic = Decode(EncodePng(c.image));
    ASSERT_TRUE(pic) << c.name;
    EXPECT_TRUE(SamePixels(c.expected, pic->frame(0).pixels, 2)) << c.name;
  }
}

TEST(PngDecoder, BackgroundChunkComposesOntoItsColour) {
  // Transparent, opaque and half-transparent pixels over a blue background.
  PngImage rgba = Image(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8);
  rgba.rows = {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  rgba.bkgdRgb = std::array<std::uint16_t, 3>{0, 0, 255};
  rt::Decoded<SpritePicture> pic = Decode(EncodePng(rgba));
  ASSERT_TRUE(pic);
  const std::vector<std::uint32_t>& px = pic->frame(0).pixels;
  EXPECT_EQ(px[0], 0x000000FFu) << "alpha 0 shows the background";
  EXPECT_EQ(px[1], 0x0000FF00u) << "alpha 255 keeps its colour";
  // Half white over blue: blue stays 255, red and green near half.
  EXPECT_EQ(px[2] & 0xFF0000FFu, 0x000000FFu);
  EXPECT_NEAR(static_cast<int>((px[2] >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>((px[2] >> 8) & 0xFF), 128, 1);

  // Grey with alpha over a grey background, and a palette whose tRNS entry the library
  // composes: both come out opaque.
  PngImage greyAlpha = Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
  greyAlpha.rows = {0x10, 0x00, 0x20, 0xFF};
  greyAlpha.bkgdIndexOrGrey = 0x99;
  pic = Decode(EncodePng(greyAlpha));
  ASSERT_TRUE(pic);
  EXPECT_TRUE(SamePixels({{0x00999999u, 0x00202020u}}, pic->frame(0).pixels, 2));

  PngImage palette = Image(2, 1, PNG_COLOR_TYPE_PALETTE, 8);
  palette.paletteRgb = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  palette.trnsAlpha = {0};
  palette.bkgdIndexOrGrey = 1;
  palette.rows = {0, 1};
  pic = Decode(EncodePng(palette));
  ASSERT_TRUE(pic);
  EXPECT_TRUE(SamePixels({{0x00445566u, 0x00445566u}}, pic->frame(0).pixels, 2));
}

TEST(PngDecoder, InterlacedEqualsNonInterlaced) {
  // Odd sizes leave some Adam7 passes empty or one pixel wide; 1 x 1 has one pixel in pass 1.
  struct Case {
    int colorType;
    int depth;
  } types[] = {
      {PNG_COLOR_TYPE_RGB_ALPHA, 8},  {PNG_COLOR_TYPE_RGB_ALPHA, 16}, {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {PNG_COLOR_TYPE_GRAY, 1},       {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},       {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},    {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8}};
  struct Size {
    int width;
    int height;
  } sizes[] = {{13, 11}, {1, 1}, {2, 5}, {9, 1}};
  for (const Case& t : types) {
    for (const Size& s : sizes) {
      PngImage image = Image(s.width, s.height, t.colorType, t.depth);
      const int channels = t.colorType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                           : t.colorType == PNG_COLOR_TYPE_RGB        ? 3
                           : t.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                      : 1;
      const int levels = t.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(1 << t.depth, 16)
                                                               : 1 << std::min(t.depth, 8);
      if (t.colorType == PNG_COLOR_TYPE_PALETTE) image.paletteRgb = DistinctPalette(levels);
      for (int y = 0; y < s.height; ++y) {
        std::vector<int> samples;
        for (int x = 0; x < s.width * channels; ++x) samples.push_back((x * 29 + y * 17) % levels);
        std::vector<std::uint8_t> row = PackRow(samples, t.depth);
        image.rows.insert(image.rows.end(), row.begin(), row.end());
      }
      rt::Decoded<SpritePicture> plain = Decode(EncodePng(image));
      image.interlaced = true;
      rt::Decoded<SpritePicture> interlaced = Decode(EncodePng(image));
      const std::string what = "type " + std::to_string(t.colorType) + " depth " +
                               std::to_string(t.depth) + " size " + std::to_string(s.width) + "x" +
                               std::to_string(s.height);
      ASSERT_TRUE(plain) << what;
      ASSERT_TRUE(interlaced) << what;
      ASSERT_EQ(interlaced->width(), s.width) << what;
      EXPECT_TRUE(SamePixels(plain->frame(0).pixels, interlaced->frame(0).pixels, s.width)) << what;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(PngDecoder, ShortOrForeignBlocksGiveNothing) {
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    Refusal why;
  } cases[] = {
      {"empty", {}, Refusal::kPngSignature},
      {"seven signature bytes", {signature.begin(), signature.end() - 1}, Refusal::kPngSignature},
      {"signature alone", signature, Refusal::kPngNoIhdr},
      {"not a signature", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, Refusal::kPngSignature},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes).reason(), c.why) << c.name;
}

TEST(PngDecoder, TruncatedFileGivesNothingNeverAPartialPicture) {
  const std::vector<std::uint8_t> png = EncodePngRgba(16, 16, fixtures::GradientArgb(16, 16));
  ASSERT_TRUE(Decode(png));
  const std::size_t idat = FindChunk(png, "IDAT");
  const std::size_t iend = FindChunk(png, "IEND");
  ASSERT_NE(idat, std::string::npos);
  ASSERT_NE(iend, std::string::npos);
  // Every cut is refused by the framing walk, before libpng sees the bytes: a chunk that runs
  // past the end, or no room left for the IEND chunk.
  struct Cut {
    const char* where;
    std::size_t length;
    Refusal why;
  } named[] = {
      {"inside the IHDR", 20, Refusal::kPngChunkPastEnd},
      {"after the IHDR", idat, Refusal::kPngNoIend},
      {"inside the IDAT header", idat + 6, Refusal::kPngNoIend},
      {"half the pixel data", (idat + iend) / 2, Refusal::kPngChunkPastEnd},
      {"before the IDAT CRC", iend - 4, Refusal::kPngChunkPastEnd},
      {"without IEND", iend, Refusal::kPngNoIend},
      {"IEND without its CRC", png.size() - 4, Refusal::kPngNoIend},
      {"last byte missing", png.size() - 1, Refusal::kPngNoIend},
  };
  for (const Cut& cut : named) {
    const std::vector<std::uint8_t> part(png.begin(),
                                         png.begin() + static_cast<std::ptrdiff_t>(cut.length));
    EXPECT_EQ(Decode(part).reason(), cut.why) << cut.where;
    SpritePicture picture;
    EXPECT_FALSE(picture.LoadFromBytes(part, kNoColorKey, false)) << cut.where;
    EXPECT_TRUE(picture.empty()) << cut.where;
  }
  // And every other length, interlaced too, where a pass may end mid-file.
  const std::vector<std::uint8_t> interlaced =
      EncodePngRgba(16, 16, fixtures::GradientArgb(16, 16), true);
  for (const std::vector<std::uint8_t>* file : {&png, &interlaced}) {
    for (std::size_t n = 0; n < file->size(); ++n) {
      const std::vector<std::uint8_t> part(file->begin(),
                                           file->begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_FALSE(Decode(part)) << "cut at " << n << " of " << file->size();
    }
  }
}

TEST(PngDecoder, BadChecksumsGiveNothing) {
  const std::vector<std::uint8_t> png = EncodePngRgba(8, 8, fixtures::GradientArgb(8, 8));
  const std::size_t idat = FindChunk(png, "IDAT");
  struct Case {
    const char* name;
    std::size_t offset;
    Refusal why;
  } cases[] = {
      {"IHDR CRC", 29, Refusal::kPngChunkCrc},
      // The width's third byte makes it 23,048: more than the image data can fill, refused
      // before libpng reads any CRC.
      {"IHDR data (width) under a stale CRC", 18, Refusal::kPngDataCannotFill},
      {"IHDR height under a stale CRC", 23, Refusal::kPngChunkCrc},
      // The spoilt deflate stream fails to inflate before the chunk's end, where its CRC is.
      {"IDAT data under a stale CRC", idat + 10, Refusal::kPngBadImageData},
      {"IDAT CRC", FindChunk(png, "IEND") - 1, Refusal::kPngChunkCrc},
      {"IEND CRC", png.size() - 1, Refusal::kPngChunkCrc},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = png;
    bad[c.offset] ^= 0x5A;
    EXPECT_EQ(Decode(bad).reason(), c.why) << c.name;
  }
}

TEST(PngDecoder, OversizedHeadersAreRefused) {
  const std::vector<std::uint8_t> png = EncodePngRgba(1, 1, fixtures::GradientArgb(1, 1));
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {{100000, 100000}, {(1u << 25) + 1, 1}, {1, (1u << 25) + 1}, {20000, 20000},
               {32768, 1025}, {8192, 4097}};
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(WithClaimedSize(png, c.width, c.height)).reason(), Refusal::kPictureTooLarge)
        << c.width << " x " << c.height;
  }
  EXPECT_EQ(Decode(WithClaimedSize(png, 0, 1)).reason(), Refusal::kPictureSideZero);
  // One side may be as long as the pixel limit allows.
  for (const Case& c : {Case{65535, 1}, Case{1, 65535}}) {
    const auto w = static_cast<int>(c.width), h = static_cast<int>(c.height);
    const auto decoded = Decode(EncodePngRgba(w, h, fixtures::GradientArgb(w, h)));
    ASSERT_TRUE(decoded) << w << " x " << h;
    EXPECT_EQ(decoded->width(), w);
    EXPECT_EQ(decoded->height(), h);
  }
}

// libpng reads rows at the file's depth: 16-bit RGBA rows are held to kMaxPngRowBytes (2^21
// pixels), though a row of 2^21 + 1 pixels is well within the pixel limit. The file is a small
// one of incompressible rows (enough image data to fill the claimed row) with a wider claim.
TEST(PngDecoder, RowsAreHeldToTheRowLimitAtTheFilesDepth) {
  fixtures::PngImage image;
  image.width = 64;
  image.height = 40;
  image.bitDepth = 16;
  image.rows.resize(std::size_t{64} * 40 * 8);
  std::uint32_t noise = 12345;
  for (std::uint8_t& b : image.rows) {
    noise = noise * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(noise >> 24);
  }
  const std::vector<std::uint8_t> png = fixtures::EncodePng(image);
  ASSERT_FALSE(png.empty());
  constexpr std::uint32_t kLongest = sprite::kMaxPngRowBytes / 8;
  EXPECT_EQ(Decode(WithClaimedSize(png, kLongest + 1, 1)).reason(), Refusal::kPictureTooLarge);
  // At the limit the header passes and the decode fails only where the rows run out.
  const auto atLimit = Decode(WithClaimedSize(png, kLongest, 1));
  ASSERT_FALSE(atLimit);
  EXPECT_NE(atLimit.reason(), Refusal::kPictureTooLarge);
  EXPECT_NE(atLimit.reason(), Refusal::kPngDataCannotFill);
}

#if defined(__SANITIZE_ADDRESS__)
#define BIRDSHOOT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIRDSHOOT_ASAN 1
#endif
#endif

#ifndef BIRDSHOOT_ASAN
// Runs in the death test's child: leaves 256 MiB of address space above what is mapped, then
// exits 0 when the decode gives nothing. A large allocation aborts with bad_alloc instead.
[[noreturn]] void DecodeUnderAddressLimit(const std::vector<std::uint8_t>& png) {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t limit =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit rl{limit, limit};
  setrlimit(RLIMIT_AS, &rl);
  _exit(DecodePng(png, kNoColorKey, false) ? 1 : 0);
}
#endif

TEST(PngDecoderDeathTest, OversizedHeaderIsRefusedBeforeAnyLargeAllocation) {
#ifdef BIRDSHOOT_ASAN
  GTEST_SKIP() << "the address-space limit cannot be combined with AddressSanitizer's shadow";
#else
  // 20000 x 20000 passes libpng's per-side limit; allocating its rows would need 1.6 GB, far
  // beyond the 256 MiB of address space the child process is left.
  const std::vector<std::uint8_t> png =
      WithClaimedSize(EncodePngRgba(1, 1, fixtures::GradientArgb(1, 1)), 20000, 20000);
  EXPECT_EXIT(DecodeUnderAddressLimit(png), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
