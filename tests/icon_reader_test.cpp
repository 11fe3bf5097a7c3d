// ICO and CUR reading: the game's own cursor and icon layout, every entry depth with its AND
// mask, PNG entries, the choice of entry, and the directories that must give nothing.
#include "runtime/image/icon_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/image/png_chunks.h"
#include "support/pixel_compare.h"
#include "support/dib_fixtures.h"
#include "support/patterns.h"
#include "support/refusal_print.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using rt::Refusal;
using testing_support::SamePixels;

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void PutLe16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  PutLe16(b, at, v);
  PutLe16(b, at + 2, v >> 16);
}

// Fields of directory entry i.
std::size_t EntryField(int i, std::size_t field) {
  return 6 + 16 * static_cast<std::size_t>(i) + field;
}
constexpr std::size_t kEntryWidth = 0, kEntryHeight = 1, kEntryBytes = 8, kEntryOffset = 12;

// What the AND mask leaves of a picture: the fixture sets the bit where alpha < 128.
std::vector<std::uint32_t> MaskedByAlpha(const std::vector<std::uint32_t>& argb) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t p : argb)
    out.push_back((p & 0x00FFFFFF) | ((p >> 24) < 128 ? 0 : 0xFF000000u));
  return out;
}

// A picture of `colours` colours in which about half the pixels are transparent.
std::vector<std::uint32_t> FewColours(int width, int height, int colours) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int i = (x + 2 * y) % colours;
      const std::uint32_t alpha = (x + y) % 2 ? 0x00 : 0xFF;
      out.push_back((alpha << 24) | static_cast<std::uint32_t>(i * 0x10305 + 0x204080));
    }
  }
  return out;
}

// The game's cursors and icon: one 32 x 32 32-bit entry, data 4,264 bytes at offset 22.
TEST(ReadIconFile, GameStyleCursorAndIconHaveTheGameLayout) {
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(32, 32);
  for (bool cursor : {true, false}) {
    SCOPED_TRACE(cursor ? "CUR" : "ICO");
    const fixtures::IconEntry entry{.argb = argb, .hotspotX = 15, .hotspotY = 15};
    const Bytes file = fixtures::EncodeIconFile({&entry, 1}, cursor);
    ASSERT_EQ(file.size(), 4286u);
    EXPECT_EQ(Le32(file, EntryField(0, kEntryBytes)), 4264u);
    EXPECT_EQ(Le32(file, EntryField(0, kEntryOffset)), 22u);

    rt::Decoded<rt::IconDirectory> directory = rt::ReadIconDirectory(file);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->isCursor, cursor);
    ASSERT_EQ(directory->entries.size(), 1u);
    const rt::IconEntry& entry0 = directory->entries[0];
    EXPECT_EQ(entry0.width, 32);
    EXPECT_EQ(entry0.height, 32) << "the mask rows do not count";
    EXPECT_EQ(entry0.bitCount, 32);
    EXPECT_FALSE(entry0.png);
    EXPECT_EQ(entry0.data.data(), file.data() + 22);
    EXPECT_EQ(entry0.data.size(), 4264u);

    std::optional<rt::IconImage> image = rt::ReadBestIconImage(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->hotspotX, cursor ? 15 : 0);
    EXPECT_EQ(image->hotspotY, cursor ? 15 : 0);
    EXPECT_EQ(image->bitCount, 32);
    EXPECT_TRUE(SamePixels(image->image, 32, 32, argb)) << "32-bit entries keep their alpha";
  }
}

// Widths 5 and 19 leave padding in both the colour rows and the mask rows.
TEST(ReadIconFile, EveryDepthTakesItsShapeFromTheAndMask) {
  struct Case {
    int bitCount;
    int width, height;
  };
  for (const Case& c : {Case{24, 5, 3}, Case{8, 19, 2}, Case{4, 5, 3}, Case{1, 19, 4}}) {
    SCOPED_TRACE(std::to_string(c.bitCount) + " bits");
    const std::vector<std::uint32_t> argb =
        FewColours(c.width, c.height, c.bitCount == 24 ? 15 : std::min(1 << c.bitCount, 15));
    const fixtures::IconEntry entry{
        .width = c.width, .height = c.height, .argb = argb, .bitCount = c.bitCount};
    std::optional<rt::IconImage> icon =
        rt::ReadBestIconImage(fixtures::EncodeIconFile({&entry, 1}, false));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->bitCount, c.bitCount);
    EXPECT_TRUE(SamePixels(icon->image, c.width, c.height, MaskedByAlpha(argb)));
  }
}

TEST(ReadIconFile, ThirtyTwoBitsWithAlphaZeroEverywhereUseTheMask) {
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(9, 4);
  const fixtures::IconEntry entry{.width = 9, .height = 4, .argb = argb, .zeroAlpha = true};
  std::optional<rt::IconImage> icon =
      rt::ReadBestIconImage(fixtures::EncodeIconFile({&entry, 1}, false));
  ASSERT_TRUE(icon);
  EXPECT_TRUE(SamePixels(icon->image, 9, 4, MaskedByAlpha(argb)));
}

// Writers that store alpha may leave the AND mask out; lower depths need it, whole.
TEST(ReadIconFile, MissingMaskIsToleratedOnlyWithAlpha) {
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(8, 8);
  fixtures::IconEntry withAlpha{.width = 8, .height = 8, .argb = argb, .omitMask = true};
  std::optional<rt::IconImage> icon =
      rt::ReadBestIconImage(fixtures::EncodeIconFile({&withAlpha, 1}, false));
  ASSERT_TRUE(icon);
  EXPECT_TRUE(SamePixels(icon->image, 8, 8, argb));

  fixtures::IconEntry zeroAlpha = withAlpha;
  zeroAlpha.zeroAlpha = true;
  EXPECT_EQ(rt::ReadIconImage(fixtures::EncodeIconFile({&zeroAlpha, 1}, false)).reason(),
            Refusal::kIconMaskMissing)
      << "no alpha and no mask: nothing says which pixels show";
  fixtures::IconEntry rgb = withAlpha;
  rgb.bitCount = 24;
  EXPECT_EQ(rt::ReadIconImage(fixtures::EncodeIconFile({&rgb, 1}, false)).reason(),
            Refusal::kIconMaskMissing);

  // A 24-bit entry whose byte count ends one byte into the last mask row.
  rgb.omitMask = false;
  Bytes cut = fixtures::EncodeIconFile({&rgb, 1}, false);
  ASSERT_TRUE(rt::ReadBestIconImage(cut));
  PutLe32(cut, EntryField(0, kEntryBytes), Le32(cut, EntryField(0, kEntryBytes)) - 3);
  EXPECT_EQ(rt::ReadIconImage(cut).reason(), Refusal::kIconMaskMissing)
      << "a truncated mask on a 24-bit entry";
}

TEST(ReadIconFile, PngEntriesKeepTheirAlpha) {
  const std::vector<std::uint32_t> argb = fixtures::GradientArgb(7, 6);
  const fixtures::IconEntry rgba{.width = 7, .height = 6, .argb = argb, .png = true};
  std::optional<rt::IconImage> icon =
      rt::ReadBestIconImage(fixtures::EncodeIconFile({&rgba, 1}, true));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->bitCount, 32);
  EXPECT_TRUE(SamePixels(icon->image, 7, 6, argb));

  // Palette PNGs carry alpha in tRNS; it must survive as it is.
  const std::vector<std::uint32_t> few = {0x00FF0000, 0x8000FF00, 0xFF0000FF,
                                          0x00FF0000, 0xFF0000FF, 0x8000FF00};
  const fixtures::IconEntry palette{
      .width = 3, .height = 2, .argb = few, .png = true, .pngPalette = true};
  icon = rt::ReadBestIconImage(fixtures::EncodeIconFile({&palette, 1}, false));
  ASSERT_TRUE(icon);
  EXPECT_TRUE(SamePixels(icon->image, 3, 2, few));

  // The entry's PNG starts at byte 22; its IHDR data at 22 + 16.
  Bytes tall = fixtures::EncodeIconFile({&rgba, 1}, false);
  tall[22 + 20] ^= 0xFF;  // the height's top byte: refused for its size before any checksum
  EXPECT_FALSE(rt::ReadBestIconImage(tall));
  EXPECT_EQ(rt::ReadIconImage(tall).reason(), Refusal::kPictureTooLarge);
  Bytes badCrc = fixtures::EncodeIconFile({&rgba, 1}, false);
  badCrc[22 + 29] ^= 0xFF;  // the IHDR checksum: libpng's own complaint
  EXPECT_FALSE(rt::ReadBestIconImage(badCrc));
  EXPECT_EQ(rt::ReadIconImage(badCrc).reason(), Refusal::kPngChunkCrc);
}

// Each entry is told apart by its hot spot: x = its index in the directory.
TEST(PickIconEntry, LargestAreaThenMostBitsThenFirst) {
  struct Shape {
    int width, height, bitCount;
  };
  struct Case {
    const char* why;
    std::vector<Shape> entries;
    int expected;
  };
  const std::vector<Case> cases = {
      {"the largest area wins over more bits", {{16, 16, 32}, {32, 32, 8}, {24, 24, 32}}, 1},
      {"of equal areas the most bits", {{32, 32, 4}, {32, 32, 32}, {32, 32, 24}}, 1},
      {"equal area in another shape", {{64, 16, 8}, {32, 32, 24}}, 1},
      {"of full ties the first", {{16, 16, 24}, {16, 16, 24}, {8, 8, 32}}, 0},
      {"a single entry", {{4, 4, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<fixtures::IconEntry> entries;
    for (const Shape& s : c.entries) {
      entries.push_back({.width = s.width,
                         .height = s.height,
                         .argb = FewColours(s.width, s.height, 2),
                         .bitCount = s.bitCount,
                         .hotspotX = static_cast<int>(entries.size())});
    }
    const Bytes file = fixtures::EncodeIconFile(entries, true);
    rt::Decoded<rt::IconDirectory> directory = rt::ReadIconDirectory(file);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->entries.size(), entries.size());
    const rt::IconEntry* best = rt::PickIconEntry(*directory);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->hotspotX, c.expected);
    std::optional<rt::IconImage> image = rt::ReadBestIconImage(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->hotspotX, c.expected);
  }
  EXPECT_EQ(rt::PickIconEntry(rt::IconDirectory{}), nullptr);
}

// The directory's width and height bytes are often wrong (and 256 is stored as 0); the DIB
// header decides the size, also when the choice of entry depends on it.
TEST(ReadIconFile, TheDibHeaderDecidesTheSize) {
  std::vector<fixtures::IconEntry> entries = {
      {.width = 48, .height = 48, .argb = fixtures::GradientArgb(48, 48), .hotspotX = 0},
      {.width = 256, .height = 256, .argb = fixtures::GradientArgb(256, 256), .hotspotX = 1},
  };
  Bytes file = fixtures::EncodeIconFile(entries, true);
  EXPECT_EQ(file[EntryField(1, kEntryWidth)], 0) << "256 is stored as 0";
  file[EntryField(0, kEntryWidth)] = 255;  // the 48 x 48 entry claims to be larger
  file[EntryField(0, kEntryHeight)] = 255;
  std::optional<rt::IconImage> best = rt::ReadBestIconImage(file);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->hotspotX, 1);
  EXPECT_TRUE(SamePixels(best->image, 256, 256, entries[1].argb));
}

TEST(ReadIconFile, BrokenEntriesAreLeftOut) {
  std::vector<fixtures::IconEntry> entries = {
      {.width = 4, .height = 4, .argb = fixtures::GradientArgb(4, 4), .hotspotX = 0},
      {.width = 8, .height = 8, .argb = fixtures::GradientArgb(8, 8), .hotspotX = 1},
      {.width = 2, .height = 2, .argb = fixtures::GradientArgb(2, 2), .hotspotX = 2},
  };
  Bytes file = fixtures::EncodeIconFile(entries, true);
  PutLe32(file, EntryField(1, kEntryOffset), 0xFFFFFFF0);
  rt::Decoded<rt::IconDirectory> directory = rt::ReadIconDirectory(file);
  ASSERT_TRUE(directory);
  ASSERT_EQ(directory->entries.size(), 2u);
  EXPECT_EQ(directory->entries[0].hotspotX, 0);
  EXPECT_EQ(directory->entries[1].hotspotX, 2);
  EXPECT_EQ(rt::PickIconEntry(*directory)->hotspotX, 0);
  std::optional<rt::IconImage> image = rt::ReadBestIconImage(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hotspotX, 0);
}

// The entry is chosen from the headers; a chosen entry that fails later gives nothing, and no
// smaller entry is decoded in its place (each would cost another picture).
TEST(ReadIconFile, OnlyTheChosenEntryIsDecoded) {
  const fixtures::IconEntry small{
      .width = 4, .height = 4, .argb = fixtures::GradientArgb(4, 4), .hotspotX = 0};
  const fixtures::IconEntry large{
      .width = 9, .height = 7, .argb = fixtures::GradientArgb(9, 7), .png = true, .hotspotX = 1};
  const std::vector<fixtures::IconEntry> entries = {small, large};
  Bytes file = fixtures::EncodeIconFile(entries, true);
  std::optional<rt::IconImage> image = rt::ReadBestIconImage(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hotspotX, 1);
  // Spoil the PNG's image data (its checksum no longer matches): its header still passes.
  const std::size_t png = Le32(file, EntryField(1, kEntryOffset));
  const std::size_t pngSize = Le32(file, EntryField(1, kEntryBytes));
  file[png + pngSize - 12 - 1] ^= 0xFF;  // the IDAT checksum, just before IEND's 12 bytes
  rt::Decoded<rt::IconDirectory> directory = rt::ReadIconDirectory(file);
  ASSERT_TRUE(directory);
  EXPECT_EQ(rt::PickIconEntry(*directory)->hotspotX, 1);
  EXPECT_EQ(rt::DecodeIconEntry(*rt::PickIconEntry(*directory)).reason(), Refusal::kPngChunkCrc);
  EXPECT_FALSE(rt::ReadBestIconImage(file));
  EXPECT_TRUE(rt::DecodeIconEntry(directory->entries[0]));

  // A PNG entry whose header claims more rows than its image data can fill is left out.
  Bytes huge = fixtures::EncodeIconFile(entries, true);
  PutBe32(huge, png + 16, 30000);  // IHDR width
  PutBe32(huge, png + 20, 1000);   // IHDR height
  image = rt::ReadBestIconImage(huge);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hotspotX, 0);
}

TEST(ReadIconFile, BrokenFilesGiveNothing) {
  const fixtures::IconEntry entry{.width = 8, .height = 8, .argb = fixtures::GradientArgb(8, 8)};
  const Bytes base = fixtures::EncodeIconFile({&entry, 1}, false);
  ASSERT_TRUE(rt::ReadBestIconImage(base));
  const std::size_t dib = 22;
  struct Case {
    const char* why;
    std::function<void(Bytes&)> breakIt;
    Refusal refusal;
  };
  const std::vector<Case> cases = {
      {"reserved not 0", [](Bytes& b) { PutLe16(b, 0, 1); }, Refusal::kIconType},
      {"type 0", [](Bytes& b) { PutLe16(b, 2, 0); }, Refusal::kIconType},
      {"type 3", [](Bytes& b) { PutLe16(b, 2, 3); }, Refusal::kIconType},
      {"count 0", [](Bytes& b) { PutLe16(b, 4, 0); }, Refusal::kIconEntryCount},
      {"count past the limit", [](Bytes& b) { PutLe16(b, 4, rt::kMaxIconEntries + 1); },
       Refusal::kIconEntryCount},
      {"count past the directory", [](Bytes& b) { PutLe16(b, 4, 200); }, Refusal::kIconHeaderCut},
      {"data offset past the end",
       [](Bytes& b) { PutLe32(b, EntryField(0, kEntryOffset), 100000); },
       Refusal::kIconEntryOutside},
      {"data overlapping the end",
       [](Bytes& b) {
         PutLe32(b, EntryField(0, kEntryBytes), Le32(b, EntryField(0, kEntryBytes)) + 1);
       },
       Refusal::kIconEntryOutside},
      {"offset + size wraps", [](Bytes& b) { PutLe32(b, EntryField(0, kEntryBytes), 0xFFFFFFFF); },
       Refusal::kIconEntryOutside},
      {"data inside the directory", [](Bytes& b) { PutLe32(b, EntryField(0, kEntryOffset), 6); },
       Refusal::kIconEntryOutside},
      {"data size 0", [](Bytes& b) { PutLe32(b, EntryField(0, kEntryBytes), 0); },
       Refusal::kIconEntryOutside},
      {"DIB width 0", [=](Bytes& b) { PutLe32(b, dib + 4, 0); }, Refusal::kPictureSideZero},
      {"DIB height 1 (no picture row)", [=](Bytes& b) { PutLe32(b, dib + 8, 1); },
       Refusal::kPictureSideZero},
      {"DIB 100000 x 100000",
       [=](Bytes& b) {
         PutLe32(b, dib + 4, 100000);
         PutLe32(b, dib + 8, 200000);
       },
       Refusal::kPictureTooLarge},
      {"DIB larger than its entry", [=](Bytes& b) { PutLe32(b, dib + 8, 64); },
       Refusal::kDibRowsCut},
      {"DIB header size 64", [=](Bytes& b) { PutLe32(b, dib, 64); }, Refusal::kDibHeaderCut},
      {"DIB planes 0", [=](Bytes& b) { PutLe16(b, dib + 12, 0); }, Refusal::kDibPlanes},
      {"DIB RLE8", [=](Bytes& b) { PutLe32(b, dib + 16, 1); }, Refusal::kDibFormat},
      // The signature over the DIB's first bytes: the DIB's height (16, little-endian) then reads
      // as a chunk of 268,435,456 bytes.
      {"PNG signature, nothing after",
       [=](Bytes& b) {
         std::copy(rt::kPngSignature.begin(), rt::kPngSignature.end(), b.begin() + dib);
       },
       Refusal::kPngChunkPastEnd},
      {"directory only", [](Bytes& b) { b.resize(22); }, Refusal::kIconEntryOutside},
      {"header only", [](Bytes& b) { b.resize(6); }, Refusal::kIconHeaderCut},
  };
  for (const Case& c : cases) {
    Bytes file = base;
    c.breakIt(file);
    EXPECT_FALSE(rt::ReadBestIconImage(file)) << c.why;
    EXPECT_EQ(rt::ReadIconImage(file).reason(), c.refusal) << c.why;
  }
  // A cut in the directory, or one that leaves the entry's data running past the end.
  for (std::size_t n = 0; n < base.size(); ++n) {
    EXPECT_FALSE(rt::ReadBestIconImage(std::span(base).first(n)))
        << "cut to " << n << " of " << base.size();
    EXPECT_EQ(rt::ReadIconImage(std::span(base).first(n)).reason(),
              n < 22 ? Refusal::kIconHeaderCut : Refusal::kIconEntryOutside)
        << "cut to " << n;
  }
}

}  // namespace
