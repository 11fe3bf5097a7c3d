// The chunk framing walk that runs before libpng, and the bound it puts on a picture's size.
#include "runtime/image/png_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "support/patterns.h"
#include "support/png_fixtures.h"
#include "support/refusal_print.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rt::Refusal;

// Each byte is widened to 32 bits before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int. The caller must leave four readable bytes from `at`; operator[] does
// not check.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// Overwrites four bytes in place, high byte first, so the file keeps its size and its chunk
// checksums go stale.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The IDAT data bytes of a well-formed file, counted by walking it here.
std::size_t IdatBytes(const Bytes& png) {
  std::size_t total = 0;
  // Starts after the 8-byte signature. A chunk is its data plus 12 bytes: length, type and CRC of
  // 4 each. The loop condition ensures only that those 12 fit, so the lengths themselves have to
  // be right.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Be32(png, at);
    if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT")) total += length;
    at += 12 + length;
  }
  return total;
}

TEST(PngOutline, ReadsTheHeaderAndCountsTheImageData) {
  const Bytes png =
      fixtures::EncodePngRgba(5, 3, fixtures::GradientArgb(5, 3), /*interlaced=*/true);
  const rt::Decoded<rt::PngOutline> outline = rt::ReadPngOutline(png);
  ASSERT_TRUE(outline);
  // The sides differ, so a reader that swapped them would fail here.
  EXPECT_EQ(outline->width, 5u);
  EXPECT_EQ(outline->height, 3u);
  EXPECT_EQ(outline->bitDepth, 8);
  EXPECT_EQ(outline->colorType, 6);
  EXPECT_TRUE(outline->interlaced);
  EXPECT_EQ(outline->idatBytes, IdatBytes(png));
  EXPECT_TRUE(rt::PngDataCanFill(*outline));

  Bytes trailing = png;
  trailing.insert(trailing.end(), {1, 2, 3});
  EXPECT_TRUE(rt::ReadPngOutline(trailing)) << "bytes after IEND are not looked at";
}

TEST(PngOutline, FramingThatDoesNotFitGivesNothing) {
  const Bytes base = fixtures::EncodePngRgba(4, 4, fixtures::GradientArgb(4, 4));
  ASSERT_TRUE(rt::ReadPngOutline(base));
  const std::size_t ihdr = 8;
  // 8 signature bytes, 12 of framing and 13 of IHDR data put this at 33, the length field of the
  // second chunk.
  const std::size_t second = ihdr + 12 + 13;  // the chunk after IHDR
  struct Case {
    const char* why;
    void (*breakIt)(Bytes&, std::size_t);
    Refusal refusal;
  };
  // The largest length that fits at `at` is size - at - 12, so size - at - 11 makes the chunk end
  // exactly one byte too far. IEND has no data, so dropping the last 12 bytes removes that chunk
  // whole and leaves the others intact.
  const Case cases[] = {
      {"no signature", [](Bytes& b, std::size_t) { b[1] = 'p'; }, Refusal::kPngSignature},
      {"IHDR of 12 bytes", [](Bytes& b, std::size_t) { PutBe32(b, 8, 12); }, Refusal::kPngNoIhdr},
      {"first chunk not IHDR", [](Bytes& b, std::size_t) { b[12] = 'J'; }, Refusal::kPngNoIhdr},
      {"a length past the end", [](Bytes& b, std::size_t at) { PutBe32(b, at, 0x00100000); },
       Refusal::kPngChunkPastEnd},
      {"a length one past the end",
       [](Bytes& b, std::size_t at) { PutBe32(b, at, static_cast<std::uint32_t>(b.size() - at - 11)); },
       Refusal::kPngChunkPastEnd},
      {"a length above 2^31 - 1", [](Bytes& b, std::size_t at) { PutBe32(b, at, 0x80000000u); },
       Refusal::kPngChunkPastEnd},
      {"no IEND", [](Bytes& b, std::size_t) { b.resize(b.size() - 12); }, Refusal::kPngNoIend},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one case's damage cannot cause the next one's refusal.
    Bytes png = base;
    c.breakIt(png, second);
    EXPECT_EQ(rt::ReadPngOutline(png).reason(), c.refusal) << c.why;
  }
  // Every proper prefix must fail, including cuts inside the final IEND chunk.
  for (std::size_t n = 0; n < base.size(); ++n) {
    EXPECT_FALSE(rt::ReadPngOutline(std::span(base).first(n))) << "cut to " << n;
  }
}

// What both PNG readers check before libpng: the framing, then the size the outline claims.
TEST(PngOutline, CheckedStreamsAreRefusedForTheirSize) {
  // The width sits at 16, after the signature and the IHDR's length and type; the height is at 20
  // and the colour type at 25. The image data stays that of a 4 x 4 picture whatever the header
  // claims.
  auto withHeader = [](std::uint32_t width, std::uint32_t height, std::uint8_t colorType) {
    Bytes png = fixtures::EncodePngRgba(4, 4, fixtures::GradientArgb(4, 4));
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    png[25] = colorType;
    return png;  // the IHDR checksum is stale; libpng would see it, the walk does not
  };
  struct Case {
    const char* why;
    Bytes png;
    std::optional<Refusal> refusal;
  };
  // 4096 x 4096 is 2^24 pixels, below the count refused as too large, so the image data has to
  // refuse it: its rows take 4096 * (1 + 16384) = 67,112,960 bytes, which needs at least 65,032
  // bytes of IDAT at 1032 to one.
  const Case cases[] = {
      {"as written", withHeader(4, 4, 6), std::nullopt},
      {"width 0", withHeader(0, 4, 6), Refusal::kPictureSideZero},
      {"one row of 2^25 + 1 pixels", withHeader((1 << 25) + 1, 1, 6), Refusal::kPictureTooLarge},
      {"colour type 5", withHeader(4, 4, 5), Refusal::kPngBadHeader},
      {"more rows than the image data fills", withHeader(4096, 4096, 6),
       Refusal::kPngDataCannotFill},
      {"no signature", Bytes(40, 0), Refusal::kPngSignature},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::CheckPngStream(c.png).reason(), c.refusal) << c.why;
}

// libpng's messages as the readers meet them: chunk complaints carry the chunk's name first.
TEST(PngLibraryRefusal, NamesTheCauseOfLibpngsMessages) {
  struct Case {
    const char* message;
    Refusal refusal;
  };
  // A CRC error gives the same refusal whichever chunk it names, but other complaints depend on
  // the name: "invalid" after IDAT means bad image data, after PLTE only the general library
  // error.
  const Case cases[] = {
      {"IDAT: CRC error", Refusal::kPngChunkCrc},
      {"IHDR: CRC error", Refusal::kPngChunkCrc},
      {"read Error", Refusal::kPngDataEnded},
      {"Not enough image data", Refusal::kPngDataEnded},
      {"Invalid IHDR data", Refusal::kPngBadHeader},
      {"Out of memory", Refusal::kOutOfMemory},
      {"IDAT: invalid distance too far back", Refusal::kPngBadImageData},
      {"bad adaptive filter value", Refusal::kPngBadImageData},
      {"PLTE: invalid", Refusal::kPngLibraryError},
      {"", Refusal::kPngLibraryError},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::PngLibraryRefusal(c.message), c.refusal) << c.message;
}

TEST(PngSignature, LooksLikePngNeedsAllEightBytes) {
  const Bytes png(rt::kPngSignature.begin(), rt::kPngSignature.end());
  EXPECT_TRUE(rt::LooksLikePng(png));
  EXPECT_FALSE(rt::LooksLikePng(std::span(png).first(7)));
  Bytes lowerCase = png;
  lowerCase[1] = 'p';
  EXPECT_FALSE(rt::LooksLikePng(lowerCase));
}

TEST(PngOutline, FilteredBytesCountEveryRowOfEveryPass) {
  struct Case {
    std::uint32_t width, height;
    int bitDepth, colorType;
    bool interlaced;
    std::size_t bytes;
  };
  // Each row costs one filter byte plus its pixels rounded up to whole bytes, so 5 RGBA pixels
  // take 1 + 20. The interlaced 8 x 8 case comes to 271 bytes against 264 without interlacing: the
  // pixel bytes are equal, but the passes have 15 rows in place of 8, each with its own filter
  // byte.
  const Case cases[] = {
      {5, 3, 8, 6, false, 3 * (1 + 20)},
      {9, 2, 1, 0, false, 2 * (1 + 2)},  // 9 one-bit pixels round up to 2 bytes
      {3, 1, 16, 2, false, 1 + 18},
      {1, 1, 1, 0, true, 2},  // only the first pass holds a pixel
      // Passes of 1x1, 1x1, 2x1, 2x2, 4x2, 4x4 and 8x4 pixels of 4 bytes.
      {8, 8, 8, 6, true, 5 + 5 + 9 + 2 * 9 + 2 * 17 + 4 * 17 + 4 * 33},
  };
  for (const Case& c : cases) {
    // The last field, the image data count, is 0 here: the row total must not depend on it.
    rt::PngOutline outline{c.width, c.height, c.bitDepth, c.colorType, c.interlaced, 0};
    EXPECT_EQ(rt::PngFilteredBytes(outline), c.bytes) << c.width << " x " << c.height;
  }
  EXPECT_FALSE(rt::PngFilteredBytes({4, 4, 8, 5, false, 0})) << "colour type 5";
  EXPECT_FALSE(rt::PngFilteredBytes({4, 4, 3, 0, false, 0})) << "bit depth 3";
}

// One byte of image data can fill at most 1032 bytes of rows.
TEST(PngOutline, ImageDataBoundsTheSize) {
  const rt::PngOutline fits{1031, 1, 8, 0, false, 1};  // 1 filter byte + 1031 = 1032
  EXPECT_TRUE(rt::PngDataCanFill(fits));
  rt::PngOutline over = fits;
  // One more pixel makes 1033 bytes, one over what a single byte can fill; a second byte raises
  // the bound to 2064.
  over.width = 1032;
  EXPECT_FALSE(rt::PngDataCanFill(over));
  over.idatBytes = 2;
  EXPECT_TRUE(rt::PngDataCanFill(over));
  // 1024 rows of 1 + 131072 bytes are far beyond the 41,280 that 40 bytes can fill.
  EXPECT_FALSE(rt::PngDataCanFill({32768, 1024, 8, 6, false, 40}));
  // 1000 bytes would be ample for 4 x 4, so only the colour type can cause this refusal.
  EXPECT_FALSE(rt::PngDataCanFill({4, 4, 8, 5, false, 1000})) << "no such colour type";
}

}  // namespace
