// FontRecord: the 60-byte stored form read and written field by field.
#include "runtime/text/font_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rt {
namespace {

std::vector<std::uint8_t> FaceBlock(const std::string& face) {
  std::vector<std::uint8_t> b(kFontRecordSize, 0);
  for (std::size_t i = 0; i < face.size() && 28 + i < b.size(); ++i) {
    b[28 + i] = static_cast<std::uint8_t>(face[i]);
  }
  return b;
}

// Every byte of the metrics and flags differs, so a field read from the wrong place or in the
// wrong byte order shows.
std::vector<std::uint8_t> CountingBlock() {
  std::vector<std::uint8_t> b = FaceBlock("Ab");
  for (std::size_t i = 0; i < 28; ++i) b[i] = static_cast<std::uint8_t>(i + 1);
  return b;
}

TEST(FontRecord, FieldsSitAtTheirBytePositions) {
  const std::optional<FontRecord> r = FontRecord::Parse(CountingBlock());
  ASSERT_TRUE(r);
  struct Field {
    const char* name;
    std::int64_t got;
    std::int64_t want;
  };
  const Field fields[] = {
      {"height", r->height, 0x04030201},         {"width", r->width, 0x08070605},
      {"escapement", r->escapement, 0x0C0B0A09}, {"orientation", r->orientation, 0x100F0E0D},
      {"weight", r->weight, 0x14131211},         {"italic", r->italic, 21},
      {"underline", r->underline, 22},           {"strikeOut", r->strikeOut, 23},
      {"charSet", r->charSet, 24},               {"outPrecision", r->outPrecision, 25},
      {"clipPrecision", r->clipPrecision, 26},   {"quality", r->quality, 27},
      {"pitchAndFamily", r->pitchAndFamily, 28},
  };
  for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
  EXPECT_EQ(r->faceName, "Ab");
}

TEST(FontRecord, SerializeGivesBackTheParsedBlock) {
  const std::vector<std::uint8_t> block = CountingBlock();
  const std::optional<FontRecord> r = FontRecord::Parse(block);
  ASSERT_TRUE(r);
  const auto out = r->Serialize();
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), block);
  EXPECT_EQ(FontRecord::Parse(out), r);
}

TEST(FontRecord, NegativeHeightIsStoredInTwosComplement) {
  FontRecord r;
  r.height = -12;
  r.weight = 700;
  const auto out = r.Serialize();
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4),
            (std::vector<std::uint8_t>{0xF4, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(out[16], 0xBC);
  EXPECT_EQ(out[17], 0x02);
  EXPECT_EQ(FontRecord::Parse(out)->height, -12);
}

TEST(FontRecord, OnlyExactlySixtyBytesMakeARecord) {
  // 92 is the size of the wide-character form of the record, which is not accepted either.
  for (std::size_t size : {0u, 1u, 28u, 59u, 61u, 92u}) {
    const std::vector<std::uint8_t> block(size, 0);
    EXPECT_FALSE(FontRecord::Parse(block)) << size << " bytes";
  }
}

TEST(FontRecord, FaceNameEndsAtTheFirstZeroByte) {
  struct Case {
    std::string stored;  // the 32 name bytes as stored (zero-padded)
    std::string want;
  };
  const Case cases[] = {
      {std::string("Ab\0Cd", 5), "Ab"},
      {"", ""},
      {std::string(32, 'x'), std::string(32, 'x')},  // no zero at all: all 32 bytes
      {"\xE6\x96\x87\xE6\xB3\x89", "\xE6\x96\x87\xE6\xB3\x89"},  // UTF-8 "文泉"
      {"\xFF\xFEok", "\xFF\xFEok"},  // not UTF-8: kept as bytes
  };
  for (const Case& c : cases) {
    const std::optional<FontRecord> r = FontRecord::Parse(FaceBlock(c.stored));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->faceName, c.want) << c.stored;
  }
}

TEST(FontRecord, SerializeCutsLongNamesAndKeepsATerminator) {
  struct Case {
    std::string name;
    std::string stored;
  };
  const std::string wen = "\xE6\x96\x87";  // 3 bytes
  std::string elevenWen;
  for (int i = 0; i < 11; ++i) elevenWen += wen;
  const Case cases[] = {
      {std::string(40, 'y'), std::string(31, 'y')},
      {elevenWen, elevenWen.substr(0, 30)},  // 31 bytes would split the 11th character
      {std::string("Ab\0Cd", 5), "Ab"},
  };
  for (const Case& c : cases) {
    FontRecord r;
    r.faceName = c.name;
    const auto out = r.Serialize();
    EXPECT_EQ(out[59], 0) << "the name always keeps a terminating zero";
    EXPECT_EQ(FontRecord::Parse(out)->faceName, c.stored) << c.name;
  }
}

}  // namespace
}  // namespace rt
