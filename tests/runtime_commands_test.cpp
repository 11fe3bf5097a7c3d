// The runtime's plain commands: random numbers, files, number texts, the error box text,
// cursors from MousePointer values and the 64 Hz beat.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/core/cursors.h"
#include "runtime/core/error_box.h"
#include "runtime/core/files.h"
#include "runtime/core/random.h"
#include "runtime/core/timers.h"
#include "runtime/base/decimal_text.h"
#include "runtime/base/limits.h"
#include "support/dib_fixtures.h"

namespace {

TEST(Random, SeedThousandGivesTheHandComputedDraws) {
  // state 1000:
  //   1000 * 214013 + 2531011 = 216544011            -> >> 16 = 3304
  //   216544011 * 214013 + 2531011 = 46343235957154, mod 2^32 = 538833314 -> >> 16 = 8221
  //   538833314 * 214013 + 2531011 = 115317336560093, mod 2^32 = 1759629789 -> >> 16 = 26849
  rt::RandomGenerator g(1000);
  // Each call moves the one state a step on, so the order of these three checks is part of the
  // test.
  EXPECT_EQ(g.Draw(), 3304);
  EXPECT_EQ(g.Draw(), 8221);
  EXPECT_EQ(g.Draw(), 26849);
  // RandomInt(5, 100) from the same seed: 5 + 3304 mod 96 = 5 + 40 = 45.
  EXPECT_EQ(rt::RandomGenerator(1000).Int(5, 100), 45);
}

TEST(Random, OffsetRuleSeparatesSeedingsOfOneTick) {
  // o = 0: seed 1000, then o = 0 + (1000 mod 256 = 232) + 100 = 332;
  // seed 1332, then o = 332 + (1332 mod 256 = 52) + 100 = 484.
  rt::SeedOffset offset;
  // Next returns the tick plus the offset held before the call, then derives the new offset from
  // that seed. That is why two calls with the same tick give 1000 and 1332.
  EXPECT_EQ(offset.Next(1000), 1000u);
  EXPECT_EQ(offset.value(), 332u);
  EXPECT_EQ(offset.Next(1000), 1332u);
  EXPECT_EQ(offset.value(), 484u);
}

TEST(Random, ProcessWideSeedingFollowsTheOffset) {
  // The offset is shared by the whole process and other tests may have moved it, so it is read
  // here, before seeding changes it, instead of being taken as 0.
  std::uint32_t o = rt::RandomSeedOffset();
  rt::SeedRandomFromTick(1000);
  EXPECT_EQ(rt::RandomSeedOffset(), o + (1000 + o) % 256 + 100);
  rt::RandomGenerator expected(1000 + o);
  // The range 0 to 32767 spans 32768 values, so the modulo leaves a draw below 32768 unchanged and
  // RandomInt can be compared with the raw draw.
  EXPECT_EQ(rt::RandomInt(0, 32767), expected.Draw());
}

TEST(Random, BoundsAreIncludedSwappedAndNonNegative) {
  struct Case {
    std::int32_t lo, hi, min, max;
  };
  const Case cases[] = {
      {5, 100, 5, 100},   // the game's x range: both ends reachable
      {100, 5, 5, 100},   // lo > hi swaps
      {-50, 3, 0, 3},     // a negative bound becomes 0
      {7, 7, 7, 7},
  };
  for (const Case& c : cases) {
    // The fixed seed makes every run repeat the same values, so a bound that is reached once is
    // reached on each run.
    rt::RandomGenerator g(12345);
    bool sawMin = false, sawMax = false;
    // The widest range holds 96 values, so 20000 draws give each about 208 chances; both ends
    // should turn up.
    for (int i = 0; i < 20000; ++i) {
      std::int32_t v = g.Int(c.lo, c.hi);
      ASSERT_GE(v, c.min) << c.lo << ".." << c.hi;
      ASSERT_LE(v, c.max) << c.lo << ".." << c.hi;
      sawMin |= v == c.min;
      sawMax |= v == c.max;
    }
    // In the 7 to 7 case the single possible value sets both flags.
    EXPECT_TRUE(sawMin && sawMax) << c.lo << ".." << c.hi;
  }
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/rt_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string dir_;
};

TEST_F(Files, ReadsWholeFilesAndRefusesTheRest) {
  std::string small = dir_ + "/small.bin";
  // The explicit length 4 keeps the zero byte, which would otherwise end the text after two bytes.
  // The temporary stream closes at the end of the statement, so the data is written before the
  // read below.
  std::ofstream(small, std::ios::binary) << std::string("\x01\x02\x00\x03", 4);
  EXPECT_EQ(rt::ReadFileBytes(small), (rt::Bytes{1, 2, 0, 3}));

  std::string empty = dir_ + "/empty.bin";
  std::ofstream(empty, std::ios::binary).flush();
  // An empty file gives the same result as a missing one or a directory, so a caller can't tell
  // them apart by the bytes.
  EXPECT_TRUE(rt::ReadFileBytes(empty).empty());
  EXPECT_TRUE(rt::ReadFileBytes(dir_ + "/missing.png").empty());
  EXPECT_TRUE(rt::ReadFileBytes(dir_).empty());  // a directory

  // One byte over the limit, as a sparse file so that the test stays cheap.
  std::string big = dir_ + "/big.bin";
  std::ofstream(big, std::ios::binary).flush();
  ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(rt::kMaxFileBytes) + 1), 0);
  EXPECT_TRUE(rt::ReadFileBytes(big).empty());

  // A FIFO with no writer: opening it must not block, and it reads as empty.
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Nothing ever opens the write end, so a blocking open would hang the test here instead of
  // failing it.
  EXPECT_TRUE(rt::ReadFileBytes(fifo).empty());
}

TEST(RunDirectory, IsTheExecutablesDirectory) {
  std::string dir = rt::GetRunDirectory();
  // Must stop the test on failure, since back() on an empty string is undefined.
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  struct stat st {};
  // The test binary has to be named runtime_test; renaming the build target means changing this
  // line too.
  ASSERT_EQ(stat((dir + "/runtime_test").c_str(), &st), 0) << dir;
}

TEST(IntToText, PlainDecimal) {
  EXPECT_EQ(rt::IntToText(0), "0");
  EXPECT_EQ(rt::IntToText(50), "50");
  EXPECT_EQ(rt::IntToText(-7), "-7");
  EXPECT_EQ(rt::IntToText(INT_MAX), "2147483647");
  // INT_MIN has no positive counterpart in int, so a conversion that simply negates its argument
  // would overflow here.
  EXPECT_EQ(rt::IntToText(INT_MIN), "-2147483648");
  // The expected text is 2^64 - 1, so this holds where size_t has 64 bits; narrowing to int on the
  // way would lose the value.
  EXPECT_EQ(rt::IntToText(SIZE_MAX), "18446744073709551615");  // an allocation's byte count
}

TEST(ErrorBox, TextsAreExact) {
  EXPECT_EQ(rt::RuntimeErrorText("载入启动窗口失败"), "运行时出错!\n\n错误信息：载入启动窗口失败\n");
  EXPECT_EQ(rt::AllocationFailureMessage(4096), "分配 4096 字节内存失败!");
}

TEST(ErrorBoxDeathTest, ExitsWith255AfterWritingTheText) {
  // EXPECT_EXIT runs the call in a child process and matches the text against its stderr, so the
  // test program itself survives the exit.
  EXPECT_EXIT(rt::FailWithRuntimeError(nullptr, "载入启动窗口失败"), ::testing::ExitedWithCode(255),
              "错误信息：载入启动窗口失败");
}

// Lowest byte first: 32649 is 0x7F89 and becomes 89 7F 00 00. The unsigned copy keeps the shifts
// free of sign bits.
rt::Bytes Le32(std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
          static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

TEST(Cursors, StandardValuesAndGarbage) {
  struct Case {
    const char* what;
    rt::PropertyValue value;
    rt::StandardCursor expected;
  };
  const rt::Bytes garbage(40, 0xAB);
  const Case cases[] = {
      {"empty bytes", rt::PropertyValue::FromBytes({}), rt::StandardCursor::Arrow},
      {"4-byte 0", rt::PropertyValue::FromBytes(Le32(0)), rt::StandardCursor::Arrow},
      {"4-byte hand", rt::PropertyValue::FromBytes(Le32(32649)), rt::StandardCursor::Hand},
      {"integer hand", rt::PropertyValue::Int(32649), rt::StandardCursor::Hand},
      {"4-byte arrow", rt::PropertyValue::FromBytes(Le32(32512)), rt::StandardCursor::Arrow},
      {"unknown id", rt::PropertyValue::FromBytes(Le32(32650)), rt::StandardCursor::Arrow},
      {"garbage", rt::PropertyValue::FromBytes(garbage), rt::StandardCursor::Arrow},
      {"a text", rt::PropertyValue::Text("32649"), rt::StandardCursor::Arrow},
  };
  for (const Case& c : cases) {
    rt::CursorShape s = rt::CursorFromPointerValue(c.value);
    EXPECT_EQ(s.standard, c.expected) << c.what;
    EXPECT_EQ(s.image, nullptr) << c.what;
  }
}

TEST(Cursors, CursorFileGivesItsImageAndHotSpot) {
  // A 32 x 32 cursor like the game's, hot spot (15, 15), one marked pixel to check the image.
  fixtures::IconEntry e;
  e.argb.assign(32 * 32, 0x00000000u);
  // Row 3, column 5. The unequal coordinates make swapped axes or a flipped image show up in the
  // check of at(5, 3).
  e.argb[3 * 32 + 5] = 0xFF00FF00u;
  e.hotspotX = 15;
  e.hotspotY = 15;
  rt::Bytes file = fixtures::EncodeIconFile(std::span(&e, 1), /*cursor=*/true);
  // 6 bytes of file header, 16 of directory entry, 40 of bitmap header, 32 * 32 * 4 = 4096 of
  // pixels and 32 * 4 = 128 of mask make 4286.
  ASSERT_EQ(file.size(), 4286u);
  rt::CursorShape s = rt::CursorFromPointerValue(rt::PropertyValue::FromBytes(file));
  ASSERT_NE(s.image, nullptr);
  EXPECT_EQ(s.image->hotspot, (rt::Point{15, 15}));
  ASSERT_EQ(s.image->image.width, 32);
  EXPECT_EQ(s.image->image.at(5, 3), 0xFF00FF00u);
  EXPECT_EQ(s.image->image.at(0, 0) >> 24, 0u);
}

TEST(Beats, FirstBeatAtOrAfterATick) {
  struct Case {
    std::uint32_t start, tick, beat;
  };
  // Beat k lies at start + floor(k * 15.625). For tick 32, beat 2 at 31 has passed, so the answer
  // is beat 3, floor(46.875) = 46.
  const Case cases[] = {
      {0, 0, 0},     {0, 1, 15},     {0, 15, 15},  {0, 16, 31},   {0, 31, 31},
      {0, 32, 46},   {0, 1000, 1000}, {0, 999, 1000}, {0, 1001, 1015},
      {100, 90, 100},                          // before the origin: the origin itself
      {0xFFFFFFF0u, 0xFFFFFFF1u, 0xFFFFFFFFu},  // across the wrap: -16 + 15
      {0xFFFFFFF0u, 0x00000000u, 0x0000000Fu},  // elapsed 16 -> beat 2 at 31
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::BeatAtOrAfter(c.start, c.tick), c.beat) << c.start << " " << c.tick;
  }
}

}  // namespace
