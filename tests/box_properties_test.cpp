// The animation box's own properties: defaults, clamping, what each write asks the box to redo,
// reads, designer enabling, the names, and the stored form of every version with refused and
// cut streams.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "animbox/box_properties.h"
#include "support/stored_form_builder.h"

namespace {

using animbox::BoxProperties;
using animbox::BoxPropertyEffect;
using V = rt::PropertyValue;
namespace ab = animbox;

// Builds stored forms field by field, so a test says exactly what the stream holds.
using Stream = testing_support::StoredForm;

// The tests treat the box's properties as a plain value and open no window. A write goes through
// SetBoxProperty, which clamps, stores and returns the effect; a read returns an optional that is
// empty for an unknown index. The two read helpers turn a missing value into a failure plus a
// fallback, INT32_MIN or no bytes, so the test goes on to its other cases. Whole structs are
// compared where possible, so a write that touches a second field is noticed. Streams go through
// ReadBoxProperties, which gives either a full set of values or nothing.
std::int32_t IntOf(const BoxProperties& p, int index) {
  const auto v = ab::GetBoxProperty(p, index);
  EXPECT_TRUE(v) << "own index " << index;
  return v ? v->AsInt() : INT32_MIN;
}

// The result is a copy, so it stays valid after the local value it was read from is gone. A value
// of the wrong kind is reported here instead of passing as an empty block.
rt::Bytes BytesOf(const BoxProperties& p, int index) {
  const auto v = ab::GetBoxProperty(p, index);
  EXPECT_TRUE(v) << "own index " << index;
  if (!v) return {};
  EXPECT_EQ(v->kind(), V::Kind::ByteBlock);
  return rt::Bytes(v->AsBytes().begin(), v->AsBytes().end());
}

// Every value away from its default and inside its range.
BoxProperties AllChanged() {
  BoxProperties p;
  p.border = 4;
  p.BackColor = 0x00123456;
  // The zero bytes in the middle make a copy that stops at a zero visible in the round trip.
  p.pic = {0xFF, 0xD8, 0, 0, 0xFF, 0xD9};
  p.PicDrawMode = 3;
  p.PenStyle = 6;
  p.DrawRop2 = 7;
  p.PenWidth = 32767;
  p.PenColor = 0x00FF0000;
  p.BrushStyle = 55;
  p.BrushColor = 0x0000FF00;
  p.TextColor = 0x00ABCDEF;
  p.TextBackColor = 0x00010203;
  // The parentheses give sixty bytes of value 9; braces would give a block of just two bytes.
  p.font = rt::Bytes(60, 9);
  return p;
}

TEST(BoxProperties, DefaultsReadBackAsTheTableSays) {
  const BoxProperties p;
  struct Case { int index; std::int32_t value; };
  // 0xFF000000 does not fit a signed 32-bit integer, and the braces refuse a narrowing conversion,
  // so the two background defaults need the cast. They read back as negative numbers.
  const Case cases[] = {
      {ab::kBoxBorder, 0},        {ab::kBoxBackColor, static_cast<std::int32_t>(0xFF000000)},
      {ab::kBoxPicDrawMode, 0},   {ab::kBoxPenStyle, 1},
      {ab::kBoxDrawRop2, 12},     {ab::kBoxPenWidth, 0},
      {ab::kBoxPenColor, 0},      {ab::kBoxBrushStyle, 1},
      {ab::kBoxBrushColor, 0xFFFFFF}, {ab::kBoxTextColor, 0},
      {ab::kBoxTextBackColor, static_cast<std::int32_t>(0xFF000000)},
  };
  for (const Case& c : cases) EXPECT_EQ(IntOf(p, c.index), c.value) << "own index " << c.index;
  EXPECT_TRUE(BytesOf(p, ab::kBoxPic).empty());
  EXPECT_TRUE(BytesOf(p, ab::kBoxFont).empty());
  // The count is one past the last valid index. Both ends of the range give an empty result, not a
  // default value.
  EXPECT_FALSE(ab::GetBoxProperty(p, ab::kBoxOwnPropertyCount));
  EXPECT_FALSE(ab::GetBoxProperty(p, -1));
}

TEST(BoxProperties, ChoiceAndWidthWritesAreClampedColoursAreNot) {
  struct Case { int index; std::int32_t written; std::int32_t stored; };
  // A choice is held between 0 and its last entry, so a border of 9 becomes 5 and INT32_MIN
  // becomes 0. The values at the limits stay as they are. Colours use all 32 bits and have no
  // range, so even -1 and INT32_MIN are stored unchanged.
  const Case cases[] = {
      {ab::kBoxPicDrawMode, 7, 3},          {ab::kBoxPicDrawMode, -1, 0},
      {ab::kBoxPicDrawMode, 2, 2},          {ab::kBoxPenWidth, 40000, 32767},
      {ab::kBoxPenWidth, 32767, 32767},     {ab::kBoxPenWidth, -5, 0},
      {ab::kBoxPenWidth, INT32_MAX, 32767}, {ab::kBoxBorder, 9, 5},
      {ab::kBoxBorder, 5, 5},               {ab::kBoxBorder, INT32_MIN, 0},
      {ab::kBoxPenStyle, 7, 6},             {ab::kBoxPenStyle, -1, 0},
      {ab::kBoxDrawRop2, 16, 15},           {ab::kBoxDrawRop2, -1, 0},
      {ab::kBoxDrawRop2, 0, 0},             {ab::kBoxBrushStyle, 56, 55},
      {ab::kBoxBrushStyle, 55, 55},         {ab::kBoxBrushStyle, -100, 0},
      {ab::kBoxBackColor, -1, -1},          {ab::kBoxPenColor, INT32_MIN, INT32_MIN},
      {ab::kBoxBrushColor, 0x7FFFFFFF, 0x7FFFFFFF}, {ab::kBoxTextColor, -7, -7},
      {ab::kBoxTextBackColor, 0x00FFFFFF, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh defaults, so no earlier write can account for the value read
    // back.
    BoxProperties p;
    ab::SetBoxProperty(p, c.index, V::Int(c.written));
    EXPECT_EQ(IntOf(p, c.index), c.stored) << "own index " << c.index << " written " << c.written;
    // The clamp on its own must agree with what a write stores.
    EXPECT_EQ(ab::ClampBoxProperty(c.index, c.written), c.stored) << "own index " << c.index;
  }
}

TEST(BoxProperties, EachWriteReportsWhatTheBoxMustRedo) {
  using E = BoxPropertyEffect;
  struct Step { int index; V value; E effect; };
  // One box written step by step: pen and brush writes count only when the stored value changes
  // (after clamping); every other write always reports its effect.
  const Step steps[] = {
      {ab::kBoxBorder, V::Int(2), E::kBorder},
      {ab::kBoxBorder, V::Int(2), E::kBorder},
      {ab::kBoxBackColor, V::Int(0xFF), E::kBackground},
      {ab::kBoxBackColor, V::Int(0xFF), E::kBackground},
      {ab::kBoxPic, V::FromBytes(rt::Bytes{1, 2}), E::kBackground},
      {ab::kBoxPicDrawMode, V::Int(9), E::kBackground},
      {ab::kBoxPenStyle, V::Int(1), E::kNone},  // the default
      {ab::kBoxPenStyle, V::Int(99), E::kPen},
      {ab::kBoxPenStyle, V::Int(7), E::kNone},  // clamps to the 6 already stored
      {ab::kBoxPenWidth, V::Int(3), E::kPen},
      {ab::kBoxPenWidth, V::Int(3), E::kNone},
      {ab::kBoxPenColor, V::Int(0x00FF00), E::kPen},
      {ab::kBoxPenColor, V::Int(0x00FF00), E::kNone},
      {ab::kBoxDrawRop2, V::Int(3), E::kNone},
      {ab::kBoxBrushStyle, V::Int(1), E::kNone},  // the default
      {ab::kBoxBrushStyle, V::Int(0), E::kBrush},
      {ab::kBoxBrushStyle, V::Int(-3), E::kNone},  // clamps to the 0 already stored
      {ab::kBoxBrushColor, V::Int(0xFFFFFF), E::kNone},  // the default
      {ab::kBoxBrushColor, V::Int(0x0000FF), E::kBrush},
      {ab::kBoxTextColor, V::Int(0x0000FF), E::kNone},
      {ab::kBoxTextBackColor, V::Int(0), E::kNone},
      {ab::kBoxFont, V::FromBytes(rt::Bytes(60, 1)), E::kFont},
      {ab::kBoxFont, V::FromBytes(rt::Bytes(60, 1)), E::kFont},
  };
  // All steps act on this one struct, so their order matters: a pen width of 3 reports a pen
  // change the first time and nothing the second time.
  BoxProperties p;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(ab::SetBoxProperty(p, steps[i].index, steps[i].value), steps[i].effect) << "step " << i;
  // No effect does not mean nothing was stored. DrawRop2 and both text colours report none, yet
  // their new values are expected here, along with the clamped draw mode 3 and pen style 6.
  BoxProperties expected;
  expected.border = 2;
  expected.BackColor = 0xFF;
  expected.pic = {1, 2};
  expected.PicDrawMode = 3;
  expected.PenStyle = 6;
  expected.PenWidth = 3;
  expected.PenColor = 0x00FF00;
  expected.DrawRop2 = 3;
  expected.BrushStyle = 0;
  expected.BrushColor = 0x0000FF;
  expected.TextColor = 0x0000FF;
  expected.TextBackColor = 0;
  expected.font = rt::Bytes(60, 1);
  EXPECT_EQ(p, expected);
}

TEST(BoxProperties, UnknownIndexChangesNothingAndIsNotOffered) {
  BoxProperties p = AllChanged();
  // The cast gives the list a single element type, which a braced list in a range-for needs.
  for (int index : {-1, static_cast<int>(ab::kBoxOwnPropertyCount), 100}) {
    EXPECT_EQ(ab::SetBoxProperty(p, index, V::Int(3)), BoxPropertyEffect::kNone);
    // Integers and byte blocks are both tried, because the index has to be refused whatever kind
    // of value comes with it.
    EXPECT_EQ(ab::SetBoxProperty(p, index, V::FromBytes(rt::Bytes{1})), BoxPropertyEffect::kNone);
    EXPECT_FALSE(ab::BoxPropertyEnabled(p, index)) << index;
    EXPECT_TRUE(ab::BoxPropertyDisplayName(index).empty()) << index;
  }
  EXPECT_EQ(p, AllChanged());
}

TEST(BoxProperties, PicAndFontReadBackExactlyAndPicDrawModeIsOfferedOnlyWithAPicture) {
  BoxProperties p;
  EXPECT_FALSE(ab::BoxPropertyEnabled(p, ab::kBoxPicDrawMode));
  for (int index = 0; index < ab::kBoxOwnPropertyCount; ++index) {
    // With no picture set, the draw mode is the one property that is not offered.
    EXPECT_EQ(ab::BoxPropertyEnabled(p, index), index != ab::kBoxPicDrawMode) << index;
  }

  // Zero bytes inside and at the end: a copy that stopped at a zero would lose them.
  const rt::Bytes picture{0x89, 'P', 0, 0x0A, 0xFF, 0};
  ab::SetBoxProperty(p, ab::kBoxPic, V::FromBytes(picture));
  EXPECT_EQ(BytesOf(p, ab::kBoxPic), picture);
  EXPECT_TRUE(ab::BoxPropertyEnabled(p, ab::kBoxPicDrawMode));
  // Sixty zeros are a real value and must come back as sixty bytes, not as an empty font.
  const rt::Bytes font(60, 0);
  ab::SetBoxProperty(p, ab::kBoxFont, V::FromBytes(font));
  EXPECT_EQ(BytesOf(p, ab::kBoxFont), font);

  // An integer written to pic carries no bytes: the picture goes.
  ab::SetBoxProperty(p, ab::kBoxPic, V::Int(5));
  EXPECT_TRUE(BytesOf(p, ab::kBoxPic).empty());
  EXPECT_FALSE(ab::BoxPropertyEnabled(p, ab::kBoxPicDrawMode));
}

TEST(BoxPropertyNames, DisplayNamesAndChoicesAreTheDesignersTexts) {
  struct Name { int index; std::string_view text; };
  const Name names[] = {
      {ab::kBoxBorder, "边框"},          {ab::kBoxBackColor, "背景颜色"},
      {ab::kBoxPic, "背景图片"},         {ab::kBoxPicDrawMode, "显示方式"},
      {ab::kBoxDrawRop2, "画出方式"},    {ab::kBoxPenWidth, "画笔粗细"},
      {ab::kBoxTextBackColor, "文本背景颜色"}, {ab::kBoxFont, "字体"},
  };
  for (const Name& n : names) EXPECT_EQ(ab::BoxPropertyDisplayName(n.index), n.text);

  struct Count { int index; std::size_t count; };
  // Widths, colours, the font and an unknown index have no list of choices and give an empty one.
  const Count counts[] = {
      {ab::kBoxBorder, 6},   {ab::kBoxPicDrawMode, 4}, {ab::kBoxPenStyle, 7},
      {ab::kBoxDrawRop2, 16}, {ab::kBoxBrushStyle, 56}, {ab::kBoxPenWidth, 0},
      {ab::kBoxBackColor, 0}, {ab::kBoxFont, 0},        {-1, 0},
  };
  for (const Count& c : counts) {
    EXPECT_EQ(ab::BoxChoiceNames(c.index).size(), c.count) << "own index " << c.index;
    // The maximum follows from the list only where there is one: 16 choices give 15. Pen width has
    // no choices but still has a maximum, so a count of 0 says nothing about the limit.
    if (c.count > 0) {
      EXPECT_EQ(ab::BoxPropertyMaximum(c.index), static_cast<std::int32_t>(c.count) - 1);
    }
  }
  EXPECT_EQ(ab::BoxPropertyMaximum(ab::kBoxPenWidth), 32767);
  // For a colour, 0 stands for having no maximum. It is not a limit, since colour writes are
  // stored unclamped.
  EXPECT_EQ(ab::BoxPropertyMaximum(ab::kBoxPenColor), 0);

  struct Choice { int index; std::size_t value; std::string_view text; };
  // The samples include first and last entries, so a list shifted by one would fail. The leading
  // space in the percentage texts is part of the name and is compared too.
  const Choice choices[] = {
      {ab::kBoxBorder, 0, "无边框"},          {ab::kBoxBorder, 5, "单线边框式"},
      {ab::kBoxPicDrawMode, 1, "缩放图片"},   {ab::kBoxPicDrawMode, 3, "图片平铺"},
      {ab::kBoxPenStyle, 0, "空笔"},          {ab::kBoxPenStyle, 6, "内直线"},
      {ab::kBoxDrawRop2, 0, "黑色"},          {ab::kBoxDrawRop2, 12, "复制笔"},
      {ab::kBoxDrawRop2, 15, "白色"},         {ab::kBoxBrushStyle, 7, "竖线"},
      {ab::kBoxBrushStyle, 8, " 5%色点"},     {ab::kBoxBrushStyle, 19, " 90%色点"},
      {ab::kBoxBrushStyle, 20, "浅色上对角线"}, {ab::kBoxBrushStyle, 44, "草皮"},
      {ab::kBoxBrushStyle, 55, "实心菱形"},
  };
  for (const Choice& c : choices) {
    const auto list = ab::BoxChoiceNames(c.index);
    // This must stop the test before the index is used, because reading past the end of the list
    // is undefined.
    ASSERT_LT(c.value, list.size());
    EXPECT_EQ(list[c.value], c.text) << "own index " << c.index << " value " << c.value;
  }
}

// A version 2 form with every field a value of its own, so a field read out of order shows.
Stream FullForm() {
  Stream s;
  // The order is version, border, back colour, draw mode, pen style, DrawRop2, pen width, pen
  // colour, brush style, brush colour, text colour and text back colour. All values are within
  // range, since clamping on reading would spoil the comparison of bytes.
  s.I32(2).I32(3).I32(0x00112233).I32(2).I32(4).I32(9).I32(250).I32(0x00445566).I32(30)
      .I32(0x00778899).I32(0x00AABBCC).I32(0x00DDEEFF);
  // Each block is a 32-bit length followed by its bytes. The font comes first and the picture
  // last.
  s.Block(rt::Bytes{7, 0, 7}).Block(rt::Bytes{0xFF, 0xD8, 0xFF});
  return s;
}

TEST(BoxStoredForm, Version2FieldsLandInOrderAndWriteBackByteForByte) {
  const rt::Bytes stored = FullForm().bytes;
  const auto p = ab::ReadBoxProperties(stored);
  ASSERT_TRUE(p);
  BoxProperties expected;
  expected.border = 3;
  expected.BackColor = 0x00112233;
  expected.PicDrawMode = 2;
  expected.PenStyle = 4;
  expected.DrawRop2 = 9;
  expected.PenWidth = 250;
  expected.PenColor = 0x00445566;
  expected.BrushStyle = 30;
  expected.BrushColor = 0x00778899;
  expected.TextColor = 0x00AABBCC;
  expected.TextBackColor = 0x00DDEEFF;
  expected.font = {7, 0, 7};
  expected.pic = {0xFF, 0xD8, 0xFF};
  EXPECT_EQ(*p, expected);
  // Equal bytes also show that the writer puts out version 2 with the fields in this same order.
  EXPECT_EQ(ab::WriteBoxProperties(*p), stored);
}

TEST(BoxStoredForm, RoundTripKeepsEveryValueAndTheGamesFormHasItsSize) {
  const BoxProperties all = AllChanged();
  const auto back = ab::ReadBoxProperties(ab::WriteBoxProperties(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
  const auto defaults = ab::ReadBoxProperties(ab::WriteBoxProperties(BoxProperties{}));
  ASSERT_TRUE(defaults);
  EXPECT_EQ(*defaults, BoxProperties{});

  // The play field: stretched, no font, a 104,708-byte picture in a 104,764-byte form.
  BoxProperties field;
  field.PicDrawMode = ab::kPicStretched;
  field.pic.assign(104708, 0x5A);
  const rt::Bytes stored = ab::WriteBoxProperties(field);
  // Twelve 32-bit fields take 48 bytes, the empty font 4 for its length and the picture 4 more: 56
  // + 104,708 = 104,764.
  EXPECT_EQ(stored.size(), 104764u);
  const auto again = ab::ReadBoxProperties(stored);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, field);
}

TEST(BoxStoredForm, NoBytesGiveTheDefaults) {
  // An empty stream is a valid input of its own and not a cut form, so it succeeds where a single
  // byte would be refused.
  const auto p = ab::ReadBoxProperties({});
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, BoxProperties{});
}

TEST(BoxStoredForm, OlderVersionsHoldOnlyBorderBackColorModeAndPicture) {
  for (std::uint32_t version : {1u, 0u}) {
    Stream s;
    // The picture block follows the draw mode directly. A reader that expected the pen fields or a
    // font block here would take the picture's length for one of them.
    s.I32(version).I32(5).I32(0x00010203).I32(1).Block(rt::Bytes{1, 2, 3, 4});
    const auto p = ab::ReadBoxProperties(s.bytes);
    ASSERT_TRUE(p) << "version " << version;
    BoxProperties expected;  // pen, brush, text colours and font keep their defaults
    expected.border = 5;
    expected.BackColor = 0x00010203;
    expected.PicDrawMode = 1;
    expected.pic = {1, 2, 3, 4};
    EXPECT_EQ(*p, expected) << "version " << version;
  }
}

TEST(BoxStoredForm, NewerVersionsAreRefusedComparedUnsigned) {
  for (std::uint32_t version : {3u, 0x80000000u, 0xFFFFFFFFu}) {
    Stream s = FullForm();
    // The version is written over the first four bytes, lowest byte first, and the rest of the
    // form stays valid, so only the version can cause the refusal. Read as signed, 0x80000000 and
    // 0xFFFFFFFF would be negative and pass as older than 2.
    s.bytes[0] = static_cast<std::uint8_t>(version);
    for (int i = 1; i < 4; ++i) s.bytes[i] = static_cast<std::uint8_t>(version >> (8 * i));
    EXPECT_FALSE(ab::ReadBoxProperties(s.bytes)) << "version " << version;
  }
}

TEST(BoxStoredForm, EveryCutIsRefused) {
  Stream v1;
  v1.I32(1).I32(2).I32(0).I32(3).Block(rt::Bytes{9, 8});
  // The braced list holds copies of both streams and keeps them alive until the loop ends,
  // although the first comes from a temporary.
  for (const rt::Bytes& whole : {FullForm().bytes, v1.bytes}) {
    ASSERT_TRUE(ab::ReadBoxProperties(whole));
    // The cuts start at 1, because no bytes at all give the defaults, and stop one short of the
    // whole. They fall inside numbers, between fields and inside the blocks.
    for (std::size_t n = 1; n < whole.size(); ++n)
      EXPECT_FALSE(ab::ReadBoxProperties(std::span(whole).first(n))) << n << " of " << whole.size();
  }
}

TEST(BoxStoredForm, BlockLengthsAndValuesOutOfRange) {
  // Fields before the two blocks: version 2 and eleven defaults-like values.
  const auto head = [] {
    // These 48 bytes are valid in themselves, so each case below depends only on the block lengths
    // it adds.
    Stream s;
    s.I32(2);
    for (int i = 0; i < 11; ++i) s.I32(0);
    return s;
  };
  {
    Stream s = head();
    s.I32(-1).I32(INT32_MIN);  // negative lengths are empty blocks
    const auto p = ab::ReadBoxProperties(s.bytes);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->font.empty());
    EXPECT_TRUE(p->pic.empty());
  }
  for (std::int64_t length : {4LL, 0x7FFFFFFFLL}) {
    Stream s = head();
    // The first 0 is an empty font and the last number supplies four bytes of picture, of which
    // one is then removed. A length of 4 is thus one byte too long, and 0x7FFFFFFF is the largest
    // positive length the field can hold.
    s.I32(0).I32(length).I32(0);  // claims more than the 3 bytes left
    s.bytes.pop_back();
    EXPECT_FALSE(ab::ReadBoxProperties(s.bytes)) << "pic length " << length;
  }
  {
    Stream s = head();
    s.Block(rt::Bytes{}).Block(rt::Bytes{1}).I32(77);  // trailing bytes are not part of the form
    const auto p = ab::ReadBoxProperties(s.bytes);
    ASSERT_TRUE(p);
    // The picture ends where its length says, and the four bytes after it neither join it nor make
    // the form fail.
    EXPECT_EQ(p->pic, rt::Bytes{1});
  }
  {
    // Values no write would leave come in clamped, so the box holds only values in range.
    Stream s;
    // In field order, border 9 comes in as 5, draw mode -4 as 0, pen style INT32_MAX as 6,
    // DrawRop2 16 as 15, pen width 40000 as 32767 and brush style 99 as 55. A value out of range
    // is thus corrected, while a length beyond the stream refuses the whole form.
    s.I32(2).I32(9).I32(0).I32(-4).I32(INT32_MAX).I32(16).I32(40000).I32(0).I32(99).I32(0)
        .I32(0).I32(0).Block(rt::Bytes{}).Block(rt::Bytes{});
    const auto p = ab::ReadBoxProperties(s.bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->border, 5);
    EXPECT_EQ(p->PicDrawMode, 0);
    EXPECT_EQ(p->PenStyle, 6);
    EXPECT_EQ(p->DrawRop2, 15);
    EXPECT_EQ(p->PenWidth, 32767);
    EXPECT_EQ(p->BrushStyle, 55);
  }
}

}  // namespace
