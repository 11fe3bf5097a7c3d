// BMP decoding: every depth, header version and row order; bit-field masks; palettes; and the
// inputs that must give nothing. Also the picture decoder's choice of format by magic bytes.
#include "runtime/image/bmp_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/pixel_compare.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/picture_decoder.h"
#include "support/dib_fixtures.h"
#include "support/patterns.h"
#include "support/refusal_print.h"

namespace {

using rt::Refusal;
using testing_support::SamePixels;

// Stores the low 16 bits of `v`, low byte first, and drops the higher bits; PutLe32 relies on that
// when it passes its whole value for the low half. Nothing checks the range, so `at + 1` must lie
// inside `b`.
void PutLe16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Signed fields are passed as two's complement: 0xFFFFFFFB, which is -5, is stored as FB FF FF FF.
// The four bytes from `at` must already exist, because the vector is not grown.
void PutLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  PutLe16(b, at, v);
  PutLe16(b, at + 2, v >> 16);
}

// A picture of at most `colours` distinct colours, alpha varied, so palette depths can hold it.
std::vector<std::uint32_t> FewColours(int width, int height, int colours) {
  // The gradient is one row with a pixel for each colour, so it serves as the list to pick from.
  // `colours` must be above zero, as it is also the divisor below.
  const std::vector<std::uint32_t> source = fixtures::GradientArgb(colours, 1);
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    // Steps of 3 across and 5 down make both neighbours differ at the 2, 16 and 32 colours of the
    // round trip, so swapped pixels or rows show. With 16 colours a row starts 0, 3, 6 and the
    // next one 5, 8, 11.
    for (int x = 0; x < width; ++x) out.push_back(source[(x * 3 + y * 5) % colours]);
  }
  return out;
}

// An 8-bit channel stored in `bits` bits and read back, both ways rounded to nearest.
std::uint32_t Requantize(std::uint32_t v, int bits) {
  // The largest stored value: 31 for 5 bits, 63 for 6. For example, 200 in 5 bits is 24.3, stored
  // as 24, and reads back as 197.4, so 197; in 6 bits it is stored as 49 and reads back as 198.
  const double max = (1 << bits) - 1;
  const double stored = std::round(v * max / 255.0);
  return static_cast<std::uint32_t>(std::round(stored * 255.0 / max));
}

// One combination of file options for the round trip. `bitFields` and `alphaBitFields` name two
// values of the same compression field, so AllRoundTrips never sets both.
struct RoundTrip {
  int bitCount;
  int headerSize;
  bool topDown;
  bool bitFields;
  bool alphaBitFields;
};

// Names the combination in the failure trace; without it a failure inside the loop would not tell
// which file was being read.
std::string Describe(const RoundTrip& c) {
  return std::to_string(c.bitCount) + " bits, header " + std::to_string(c.headerSize) +
         (c.topDown ? ", top-down" : ", bottom-up") + (c.bitFields ? ", BI_BITFIELDS" : "") +
         (c.alphaBitFields ? ", BI_ALPHABITFIELDS" : "");
}

// What a reader must give for `source` written with `c`: palettes and 24 bits keep the colour,
// 16 bits keep 5 (green 6 with bit fields) bits a channel, and alpha counts only where the
// header can carry an alpha mask.
std::vector<std::uint32_t> Expected(const RoundTrip& c, const std::vector<std::uint32_t>& source) {
  const bool fields = c.bitFields || c.alphaBitFields;
  // A 32-bit BI_BITFIELDS file with a 52-byte header has masks for the three colours only and
  // reads as opaque, while a 40-byte header with BI_ALPHABITFIELDS keeps its alpha. Plain 32-bit
  // files are opaque whatever the header size, because the fourth byte is not declared as alpha.
  const bool alpha = c.bitCount == 32 && fields && (c.headerSize >= 56 || c.alphaBitFields);
  std::vector<std::uint32_t> out;
  for (std::uint32_t p : source) {
    std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (c.bitCount == 16) {
      r = Requantize(r, 5);
      // Without bit fields 16 bits means 5-5-5; the 6-bit green comes from the 5-6-5 masks. The
      // gap is small, 197 against 198 for a green of 200, so the comparison has to be exact to
      // tell the two apart.
      g = Requantize(g, fields ? 6 : 5);
      b = Requantize(b, 5);
    }
    const std::uint32_t a = alpha ? p >> 24 : 255;
    out.push_back((a << 24) | (r << 16) | (g << 8) | b);
  }
  return out;
}

// Lists only combinations the format can express, 92 in all: 4 for the 12-byte header, 20 each for
// 40 and 52, and 16 each for 56, 108 and 124. A new header size or depth must also be reflected in
// Expected.
std::vector<RoundTrip> AllRoundTrips() {
  std::vector<RoundTrip> cases;
  for (int header : {12, 40, 52, 56, 108, 124}) {
    for (int bits : {1, 4, 8, 16, 24, 32}) {
      if (header == 12 && (bits == 16 || bits == 32)) continue;  // the core header has neither
      for (bool topDown : {false, true}) {
        if (header == 12 && topDown) continue;  // its height is unsigned
        cases.push_back({bits, header, topDown, false, false});
        // Masks describe pixels that hold their channels directly, so palette depths and 24 bits
        // get the plain case alone.
        if (bits == 16 || bits == 32) {
          if (header != 12) cases.push_back({bits, header, topDown, true, false});
          // BI_ALPHABITFIELDS is tried only with the headers that have no alpha mask of their own;
          // from 56 bytes on, plain BI_BITFIELDS already covers alpha.
          if (header == 40 || header == 52) cases.push_back({bits, header, topDown, false, true});
        }
      }
    }
  }
  return cases;
}

// Odd width (7) so that every depth pads its rows; 5 rows so that row order shows.
TEST(DecodeBmp, RoundTripsEveryDepthHeaderAndRowOrder) {
  // Rows are padded to a multiple of 4 bytes: 7 pixels take 7 bytes at 8 bits, stored as 8, and 21
  // bytes at 24 bits, stored as 24. A reader that skips the padding wrongly shears the rows after
  // the first.
  constexpr int kW = 7, kH = 5;
  for (const RoundTrip& c : AllRoundTrips()) {
    SCOPED_TRACE(Describe(c));
    // Palette depths need a picture that fits their table: 2 colours at 1 bit, 16 at 4 bits. At 8
    // bits the cap of 5 gives 32 colours, since a picture of 35 pixels could not use 256.
    const std::vector<std::uint32_t> source = c.bitCount <= 8
                                                  ? FewColours(kW, kH, 1 << std::min(c.bitCount, 5))
                                                  : fixtures::GradientArgb(kW, kH);
    fixtures::BmpOptions o;
    o.bitCount = c.bitCount;
    o.headerSize = c.headerSize;
    o.topDown = c.topDown;
    o.bitFields = c.bitFields;
    o.alphaBitFields = c.alphaBitFields;
    const std::vector<std::uint8_t> file = fixtures::EncodeBmp(kW, kH, source, o);
    rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(file);
    // The result is dereferenced next, so a refusal has to end the test here.
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(SamePixels(*bitmap, kW, kH, Expected(c, source)));
  }
}

// A file whose rows are `raw`, written over a fixture with the same layout.
rt::Bitmap DecodeWithRawPixels(int width, const fixtures::BmpOptions& o,
                               const std::vector<std::uint32_t>& raw) {
  // Encoding zero pixels yields the right headers, masks and row size for `o`; only the pixel
  // bytes are then replaced. The height is 1, so no padding falls between the values and `i` times
  // the pixel size is the whole offset.
  std::vector<std::uint8_t> file =
      fixtures::EncodeBmp(width, 1, std::vector<std::uint32_t>(width, 0), o);
  const std::size_t at = fixtures::BmpPixelOffset(file);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Any depth other than 16 is written as 32 bits, so `o.bitCount` must be one of these two.
    // `raw` may hold at most `width` values, or the writes would leave the row.
    if (o.bitCount == 16) {
      PutLe16(file, at + i * 2, raw[i]);
    } else {
      PutLe32(file, at + i * 4, raw[i]);
    }
  }
  rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(file);
  // A refused file turns into an empty bitmap, which fails the caller's pixel comparison instead
  // of dereferencing a missing result.
  return bitmap ? *bitmap : rt::Bitmap{};
}

// Stored values chosen by hand, their 8-bit results worked out as v * 255 / max, rounded.
TEST(DecodeBmp, ScalesEveryMaskWidthExactly) {
  struct Case {
    const char* why;
    fixtures::BmpOptions options;
    std::vector<std::uint32_t> raw;
    std::vector<std::uint32_t> expected;
  };
  fixtures::BmpOptions plain16{.bitCount = 16};
  fixtures::BmpOptions fields565{.bitCount = 16, .bitFields = true};
  // Masks are given in the order red, green, blue, alpha. 0xF8F0 therefore holds alpha 15, red 8,
  // green 15 and blue 0, and red becomes 8 * 255 / 15 = 136, or 0x88.
  fixtures::BmpOptions nibbles{
      .bitCount = 16,
      .bitFields = true,
      .headerSize = 56,
      .masks = std::array<std::uint32_t, 4>{0x0F00, 0x00F0, 0x000F, 0xF000}};
  // Here the channels are wider than the result: green 512 gives 512 * 255 / 1023 = 127.6, so
  // 0x80, and blue 341 gives exactly 85. The two alpha bits scale by 3, so 2 becomes 170, or 0xAA.
  fixtures::BmpOptions tenBits{
      .bitCount = 32,
      .bitFields = true,
      .headerSize = 124,
      .masks = std::array<std::uint32_t, 4>{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}};
  // With a largest value of 1, alpha is either 0 or 255. The first pixel's set bit matters to the
  // second: were alpha zero in every pixel, the picture would count as opaque and the second would
  // not stay transparent.
  fixtures::BmpOptions oneBitAlpha{
      .bitCount = 32,
      .alphaBitFields = true,
      .masks = std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0x01000000}};
  // Middle values expose truncation or bit copying. 0x4210 holds 16 in each 5-bit channel, and 16
  // * 255 / 31 = 131.6 gives 0x84; in 0x8410 green is 32 of 63, so 129.5 gives 0x82.
  const std::vector<Case> cases = {
      {"5-5-5 ignores the top bit",
       plain16,
       {0x7FFF, 0x4210, 0x8000},
       {0xFFFFFFFF, 0xFF848484, 0xFF000000}},
      {"5-6-5 from BI_BITFIELDS",
       fields565,
       {0xFFFF, 0x8410, 0x0821},
       {0xFFFFFFFF, 0xFF848284, 0xFF080408}},
      {"4-4-4-4 with alpha in a V3 header", nibbles, {0xF8F0, 0x1234}, {0xFF88FF00, 0x11223344}},
      {"10-10-10-2 in a V5 header",
       tenBits,
       {(1023u << 20) | (512u << 10) | (2u << 30), (1u << 20) | (1023u << 10) | 341u | (1u << 30)},
       {0xAAFF8000, 0x5500FF55}},
      {"a one-bit alpha run", oneBitAlpha, {0x01123456, 0x00123456}, {0xFF123456, 0x00123456}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int width = static_cast<int>(c.raw.size());
    EXPECT_TRUE(SamePixels(DecodeWithRawPixels(width, c.options, c.raw), width, 1, c.expected));
  }
}

// Writers that declare an alpha mask but store alpha 0 everywhere mean an opaque picture.
TEST(DecodeBmp, AlphaMaskThatIsZeroEverywhereMeansOpaque) {
  std::vector<std::uint32_t> source = fixtures::GradientArgb(4, 2);
  for (std::uint32_t& p : source) p &= 0x00FFFFFF;
  // The 108-byte header is what carries the alpha mask; with a 40-byte one the picture would be
  // opaque anyway and the rule would go untested.
  fixtures::BmpOptions o{.bitCount = 32, .bitFields = true, .headerSize = 108};
  rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(fixtures::EncodeBmp(4, 2, source, o));
  ASSERT_TRUE(bitmap);
  std::vector<std::uint32_t> expected = source;
  for (std::uint32_t& p : expected) p |= 0xFF000000;
  EXPECT_TRUE(SamePixels(*bitmap, 4, 2, expected));
}

// biClrUsed = 2: indices 2..255 lie past the table and must read as black, not past the end.
TEST(DecodeBmp, PaletteIndexPastTheTableIsBlack) {
  const std::vector<std::uint32_t> source = {0xFF112233, 0xFF445566, 0xFF112233};
  fixtures::BmpOptions o{.bitCount = 8, .shortPalette = true};
  std::vector<std::uint8_t> file = fixtures::EncodeBmp(3, 1, source, o);
  // Proves that the table really has two entries of 4 bytes, placing the pixels at byte 62. With a
  // full table, index 200 would be a valid entry and the test would show nothing.
  ASSERT_EQ(fixtures::BmpPixelOffset(file), 14u + 40u + 2u * 4u);
  // At 8 bits a pixel is one byte, so offset 2 is the third pixel, whose index becomes one past
  // the two-entry table.
  file[fixtures::BmpPixelOffset(file) + 2] = 200;
  rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(file);
  ASSERT_TRUE(bitmap);
  const std::vector<std::uint32_t> expected = {0xFF112233, 0xFF445566, 0xFF000000};
  EXPECT_TRUE(SamePixels(*bitmap, 3, 1, expected));
}

// bfOffBits that cuts the colour table short keeps the entries before it; the rest are black.
TEST(DecodeBmp, PixelOffsetInsideTheTableShortensIt) {
  const std::vector<std::uint32_t> source = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
  std::vector<std::uint8_t> file = fixtures::EncodeBmp(4, 1, source, {.bitCount = 8});
  // Keep the first two entries only: the rows move up to where entry 2 began.
  const std::size_t tableStart = 14 + 40;
  const std::size_t rows = fixtures::BmpPixelOffset(file);
  // Keeps 54 header bytes and two 4-byte entries, 62 bytes in all. Red, the third colour, loses
  // its entry and reads as black, while the last pixel still finds green in entry 1.
  std::vector<std::uint8_t> cut(file.begin(), file.begin() + tableStart + 8);
  cut.insert(cut.end(), file.begin() + rows, file.end());
  // bfOffBits must name the new start of the rows. The info header stays as it was, so this offset
  // alone tells the reader that the table ends early.
  PutLe32(cut, 10, tableStart + 8);
  rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(cut);
  ASSERT_TRUE(bitmap);
  const std::vector<std::uint32_t> expected = {0xFF0000FF, 0xFF00FF00, 0xFF000000, 0xFF00FF00};
  EXPECT_TRUE(SamePixels(*bitmap, 4, 1, expected));
}

TEST(DecodeBmp, EveryTruncationGivesNothing) {
  // The three files differ in what precedes the rows: nothing more than the header, a colour table
  // after a 12-byte core header, and bit-field masks. Together they let a cut fall in each kind of
  // part.
  const std::vector<std::vector<std::uint8_t>> files = {
      fixtures::EncodeBmp(5, 3, fixtures::GradientArgb(5, 3)),
      fixtures::EncodeBmp(5, 3, FewColours(5, 3, 4), {.bitCount = 4, .headerSize = 12}),
      fixtures::EncodeBmp(3, 2, fixtures::GradientArgb(3, 2), {.bitCount = 32, .bitFields = true}),
  };
  // Past the file header, a cut file is refused for the part the cut falls in.
  const std::vector<Refusal> cutReasons = {Refusal::kDibHeaderCut, Refusal::kDibMasksCut,
                                           Refusal::kDibTableCut, Refusal::kDibRowsCut};
  for (const std::vector<std::uint8_t>& file : files) {
    ASSERT_TRUE(rt::DecodeBmp(file));
    // The full size is left out, so the longest cut lacks just one byte and must still be refused;
    // a partly filled picture is not accepted.
    for (std::size_t n = 0; n < file.size(); ++n) {
      const rt::Decoded<rt::Bitmap> bitmap = rt::DecodeBmp(std::span(file).first(n));
      ASSERT_FALSE(bitmap) << "cut to " << n << " of " << file.size();
      // An empty input counts as a missing signature here, whereas ReadPlatformPicture reports
      // kEmptyInput for it.
      if (n < 2) {
        EXPECT_EQ(bitmap.refusal(), Refusal::kBmpSignature) << n;
      } else if (n < 14) {
        EXPECT_EQ(bitmap.refusal(), Refusal::kBmpHeaderCut) << n;
      } else {
        // Where one part ends and the next begins depends on the file, so the check accepts any of
        // the four reasons rather than working out the boundary for each.
        EXPECT_NE(std::find(cutReasons.begin(), cutReasons.end(), bitmap.refusal()),
                  cutReasons.end())
            << "cut to " << n << ": " << rt::RefusalText(bitmap.refusal());
      }
    }
  }
}

// Offsets into a file with a 40-byte header: the file header takes 14 bytes first.
constexpr std::size_t kOffBits = 10, kWidth = 18, kHeight = 22, kPlanes = 26, kBitCount = 28,
                      kCompression = 30, kClrUsed = 46, kFirstMask = 54;

TEST(DecodeBmp, BrokenHeadersGiveNothing) {
  using Bytes = std::vector<std::uint8_t>;
  // `breakIt` edits a copy of a good file in place, and `refusal` is the exact reason expected, so
  // a file rejected for some other cause also fails.
  struct Case {
    const char* why;
    std::function<void(Bytes&)> breakIt;
    Refusal refusal;
  };
  // The base is 4 x 3 at 24 bits: 12 bytes a row, 36 for the picture. A claimed height of 3000
  // would need 36000 bytes, so it passes the size limits and fails on the missing rows.
  const std::vector<Case> cases = {
      {"width 0", [](Bytes& b) { PutLe32(b, kWidth, 0); }, Refusal::kPictureSideZero},
      {"negative width", [](Bytes& b) { PutLe32(b, kWidth, 0xFFFFFFFB); },
       Refusal::kPictureSideZero},
      {"height 0", [](Bytes& b) { PutLe32(b, kHeight, 0); }, Refusal::kPictureSideZero},
      {"height INT32_MIN", [](Bytes& b) { PutLe32(b, kHeight, 0x80000000); },
       Refusal::kPictureTooLarge},
      {"100000 x 100000",
       [](Bytes& b) {
         // The product is 10,000,000,000 pixels, more than 32 bits can hold, so a limit checked on
         // a wrapped product could miss it.
         PutLe32(b, kWidth, 100000);
         PutLe32(b, kHeight, 100000);
       },
       Refusal::kPictureTooLarge},
      {"sides allowed, pixel count not",
       [](Bytes& b) {
         PutLe32(b, kWidth, 32768);
         PutLe32(b, kHeight, 32768);
       },
       Refusal::kPictureTooLarge},
      {"row size overflows",
       [](Bytes& b) {
         // At 4 bytes a pixel this row needs 8,589,934,588 bytes, which wraps in 32-bit
         // arithmetic. The size has to be refused before any such product is used.
         PutLe32(b, kWidth, 0x7FFFFFFF);
         PutLe16(b, kBitCount, 32);
       },
       Refusal::kPictureTooLarge},
      {"rows claimed beyond the data", [](Bytes& b) { PutLe32(b, kHeight, 3000); },
       Refusal::kDibRowsCut},
      {"planes 2", [](Bytes& b) { PutLe16(b, kPlanes, 2); }, Refusal::kDibPlanes},
      {"bit count 0", [](Bytes& b) { PutLe16(b, kBitCount, 0); }, Refusal::kDibFormat},
      {"bit count 2", [](Bytes& b) { PutLe16(b, kBitCount, 2); }, Refusal::kDibFormat},
      {"bit count 64", [](Bytes& b) { PutLe16(b, kBitCount, 64); }, Refusal::kDibFormat},
      {"RLE8", [](Bytes& b) { PutLe32(b, kCompression, 1); }, Refusal::kDibFormat},
      {"RLE4", [](Bytes& b) { PutLe32(b, kCompression, 2); }, Refusal::kDibFormat},
      {"embedded JPEG", [](Bytes& b) { PutLe32(b, kCompression, 4); }, Refusal::kDibFormat},
      {"embedded PNG", [](Bytes& b) { PutLe32(b, kCompression, 5); }, Refusal::kDibFormat},
      {"BI_BITFIELDS on 24 bits", [](Bytes& b) { PutLe32(b, kCompression, 3); },
       Refusal::kDibFormat},
      {"header size 64", [](Bytes& b) { PutLe32(b, 14, 64); }, Refusal::kDibHeaderCut},
      {"header size 0", [](Bytes& b) { PutLe32(b, 14, 0); }, Refusal::kDibHeaderCut},
      {"header size past the end",
       [](Bytes& b) {
         // 124 is a supported header size, so the refusal must come from the length. The header
         // would end at byte 138, but the file is set to 114 bytes, which lengthens the 90-byte
         // base with zeros.
         PutLe32(b, 14, 124);
         b.resize(14 + 100);
       },
       Refusal::kDibHeaderCut},
      {"bfOffBits past the end", [](Bytes& b) { PutLe32(b, kOffBits, 100000); },
       Refusal::kDibRowsCut},
      {"bfOffBits inside the header", [](Bytes& b) { PutLe32(b, kOffBits, 20); },
       Refusal::kDibPixelOffset},
      {"bfOffBits at the file header", [](Bytes& b) { PutLe32(b, kOffBits, 14); },
       Refusal::kBmpPixelOffset},
      {"bfOffBits 0xFFFFFFFF", [](Bytes& b) { PutLe32(b, kOffBits, 0xFFFFFFFF); },
       Refusal::kDibRowsCut},
      {"not BM", [](Bytes& b) { b[1] = 'A'; }, Refusal::kBmpSignature},
      {"file header only", [](Bytes& b) { b.resize(14); }, Refusal::kDibHeaderCut},
  };
  const Bytes base = fixtures::EncodeBmp(4, 3, fixtures::GradientArgb(4, 3));
  // Shows that the untouched file decodes, so each refusal below is due to the one edit made to
  // it.
  ASSERT_TRUE(rt::DecodeBmp(base));
  for (const Case& c : cases) {
    Bytes file = base;
    c.breakIt(file);
    EXPECT_EQ(rt::DecodeBmp(file).reason(), c.refusal) << c.why;
  }
}

TEST(DecodeBmp, BrokenTablesAndMasksGiveNothing) {
  using Bytes = std::vector<std::uint8_t>;
  Bytes palette = fixtures::EncodeBmp(4, 1, FewColours(4, 1, 2), {.bitCount = 8});
  PutLe32(palette, kOffBits, 0);  // rows follow the table the header implies
  ASSERT_TRUE(rt::DecodeBmp(palette));
  Bytes hugeTable = palette;
  // At 4 bytes an entry this table would take nearly 16 GiB, and in 32 bits its size would wrap to
  // 0xFFFFFFFC. With bfOffBits zero, no pixel offset is there to shorten the table.
  PutLe32(hugeTable, kClrUsed, 0xFFFFFFFF);
  EXPECT_EQ(rt::DecodeBmp(hugeTable).reason(), Refusal::kDibTableCut)
      << "a colour table larger than the file";

  Bytes fields =
      fixtures::EncodeBmp(2, 1, fixtures::GradientArgb(2, 1), {.bitCount = 32, .bitFields = true});
  ASSERT_TRUE(rt::DecodeBmp(fields));
  Bytes gappy = fields;
  // Sets bits 12 to 15 and 20 to 23 with a hole between them, so no single shift and width can
  // describe the channel.
  PutLe32(gappy, kFirstMask, 0x00F0F000);
  EXPECT_EQ(rt::DecodeBmp(gappy).reason(), Refusal::kDibMaskScattered)
      << "a red mask that is not one run of bits";
  Bytes cut = fields;
  // Leaves the red and green masks whole and ends the file where blue would begin.
  cut.resize(kFirstMask + 8);
  EXPECT_EQ(rt::DecodeBmp(cut).reason(), Refusal::kDibMasksCut)
      << "masks cut off by the end of the file";
}

// The picture decoder looks at the first bytes only; the same bytes decode the same way
// whatever file they came from, and a recognised but broken file never falls through.
TEST(DecodePicture, ChoosesBmpIcoAndCurByMagicBytes) {
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(6, 4);
  const std::vector<std::uint8_t> bmp = fixtures::EncodeBmp(6, 4, argb, {.bitCount = 24});
  std::optional<rt::Bitmap> fromBmp = rt::DecodePicture(bmp);
  ASSERT_TRUE(fromBmp);
  std::vector<std::uint32_t> opaque = argb;
  // A 24-bit file has no room for alpha, so the varied alpha of the source must come back as 255.
  for (std::uint32_t& p : opaque) p |= 0xFF000000;
  EXPECT_TRUE(SamePixels(*fromBmp, 6, 4, opaque));

  for (bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "CUR" : "ICO");
    // The same entry is written as an icon and as a cursor; the hotspot must not affect the pixels
    // read back.
    const fixtures::IconEntry entry{.width = 6, .height = 4, .argb = argb, .hotspotX = 2};
    const std::vector<std::uint8_t> icon = fixtures::EncodeIconFile({&entry, 1}, cursor);
    std::optional<rt::Bitmap> fromIcon = rt::DecodePicture(icon);
    ASSERT_TRUE(fromIcon);
    EXPECT_TRUE(SamePixels(*fromIcon, 6, 4, argb)) << "icons keep their alpha";
  }

  std::vector<std::uint8_t> brokenBmp = bmp;
  // Keeps the signature but only 16 of the 40 info header bytes. The reason must be the BMP
  // reader's own, kDibHeaderCut, and not kUnknownFormat, which would mean that the choice of
  // format had fallen through.
  brokenBmp.resize(30);
  EXPECT_FALSE(rt::DecodePicture(brokenBmp));
  EXPECT_EQ(rt::ReadPlatformPicture(brokenBmp).reason(), Refusal::kDibHeaderCut);
  // Laid out like an icon directory with one image, but with type 3, where 1 is an icon and 2 a
  // cursor.
  std::vector<std::uint8_t> typeThree = {0, 0, 3, 0, 1, 0};
  EXPECT_FALSE(rt::DecodePicture(typeThree));
  EXPECT_EQ(rt::ReadPlatformPicture(typeThree).reason(), Refusal::kUnknownFormat);
  // Without its 14-byte file header the data begins with the info header's size, 40, which matches
  // none of the signatures.
  std::vector<std::uint8_t> dibWithoutFileHeader(bmp.begin() + 14, bmp.end());
  EXPECT_FALSE(rt::DecodePicture(dibWithoutFileHeader)) << "a bare DIB has no magic bytes";
  EXPECT_EQ(rt::ReadPlatformPicture(dibWithoutFileHeader).reason(), Refusal::kUnknownFormat);
  EXPECT_EQ(rt::ReadPlatformPicture({}).reason(), Refusal::kEmptyInput);
}

}  // namespace
