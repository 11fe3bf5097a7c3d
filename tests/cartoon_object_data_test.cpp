// The template's settings: stored forms of every version, refused and hostile streams, the limits
// of property writes, property reads, designer editability and the text conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "runtime/text/font_record.h"
#include "sprite/cartoon_object_data.h"
#include "support/stored_form_builder.h"

namespace {

using sprite::CartoonObjectData;
using V = rt::PropertyValue;

// Builds stored forms field by field, so a test says exactly what the stream holds.
struct Stream : testing_support::StoredFormWriter<Stream> {
  // The sixteen values every version carries, 101..116, so each lands in a field of its own.
  Stream& CommonValues() {
    for (int i = 0; i < 16; ++i) I32(101 + i);
    return *this;
  }
  Stream& Blocks() {
    return Block("txt").Block("font").Block("pic").Block("cs").Block("ds").Block("cd");
  }
};

// Every one of the 24 values away from its default.
CartoonObjectData AllChanged() {
  CartoonObjectData d;
  d.text = "两行\n文字";
  d.font = rt::Bytes(60, 7);
  d.TextColor = 0x123456;
  d.picture = {1, 2, 3, 4, 5};
  d.AutoGetTransColor = 7;  // the switches are kept as given, whatever non-zero value
  d.TransparentColor = 0x00ABCDEF;
  d.PlayGIF = -1;
  d.GIFDelay = 500;
  d.GIFAutoDestroy = -3;
  d.TrendColor = 0x00FF00;
  d.TrendDepth = 40;
  d.light = -20;
  d.alpha = 30;
  d.zoom = 1500;
  d.layer = -7;
  d.angle = 270;
  d.RotateFollow = 2;
  d.TurnType = 3;
  d.ExistTime = 9000;
  d.CreateSound = {9};
  d.DestroySound = {8, 8};
  d.CollideAllowed = INT32_MIN;
  d.CollidedSound = {7, 7, 7};
  d.type = 42;
  return d;
}

TEST(CartoonObjectStoredForm, WriteThenReadKeepsAll24ValuesAndSaysVersion3) {
  const CartoonObjectData d = AllChanged();
  const rt::Bytes stored = sprite::WriteCartoonObjectData(d);
  ASSERT_GE(stored.size(), 4u);
  EXPECT_EQ(stored[0], 3);
  EXPECT_EQ(stored[1] | stored[2] | stored[3], 0);
  const auto back = sprite::ReadCartoonObjectData(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
  EXPECT_EQ(sprite::WriteCartoonObjectData(CartoonObjectData{}),
            Stream{}.I32(3).I32(0).I32(0).I32(static_cast<std::int32_t>(0xFF000000u)).I32(0)
                .I32(1000).I32(0).I32(0).I32(0).I32(0xFFFFFF).I32(0).I32(0).I32(0).I32(0).I32(0)
                .I32(0).I32(0).I32(0).I32(0).Block("").Block("").Block("").Block("").Block("")
                .Block("").bytes);
}

TEST(CartoonObjectStoredForm, EachVersionReadsItsFieldsAndOlderOnesKeepTheDefaults) {
  struct Case {
    std::uint32_t version;
    std::int32_t type, turnType;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 117, 0}, Case{3, 117, 118}}) {
    SCOPED_TRACE(c.version);
    Stream s;
    s.I32(c.version).CommonValues();
    if (c.version >= 2) s.I32(117);
    if (c.version >= 3) s.I32(118);
    s.Blocks();
    const auto d = sprite::ReadCartoonObjectData(s.bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->TextColor, 101);
    EXPECT_EQ(d->AutoGetTransColor, 102);
    EXPECT_EQ(d->TransparentColor, 103u);
    EXPECT_EQ(d->alpha, 104);  // stored values are kept as they are, beyond the write limits
    EXPECT_EQ(d->zoom, 105);
    EXPECT_EQ(d->PlayGIF, 106);
    EXPECT_EQ(d->GIFDelay, 107);
    EXPECT_EQ(d->GIFAutoDestroy, 108);
    EXPECT_EQ(d->TrendColor, 109);
    EXPECT_EQ(d->TrendDepth, 110);
    EXPECT_EQ(d->light, 111);
    EXPECT_EQ(d->layer, 112);
    EXPECT_EQ(d->angle, 113);
    EXPECT_EQ(d->RotateFollow, 114);
    EXPECT_EQ(d->ExistTime, 115);
    EXPECT_EQ(d->CollideAllowed, 116);
    EXPECT_EQ(d->type, c.type);
    EXPECT_EQ(d->TurnType, c.turnType);
    EXPECT_EQ(d->text, "txt");
    EXPECT_EQ(d->font, (rt::Bytes{'f', 'o', 'n', 't'}));
    EXPECT_EQ(d->picture, (rt::Bytes{'p', 'i', 'c'}));
    EXPECT_EQ(d->CollidedSound, (rt::Bytes{'c', 'd'}));
    // Rewritten, the data is of version 3 and reads back the same; a version 3 stream is
    // written back byte for byte.
    const rt::Bytes again = sprite::WriteCartoonObjectData(*d);
    EXPECT_EQ(again[0], 3);
    EXPECT_EQ(sprite::ReadCartoonObjectData(again), d);
    if (c.version == 3) {
      EXPECT_EQ(again, s.bytes);
    }
  }
}

TEST(CartoonObjectStoredForm, EmptyDataIsAllDefaults) {
  EXPECT_EQ(sprite::ReadCartoonObjectData({}), CartoonObjectData{});
}

TEST(CartoonObjectStoredForm, RefusedStreams) {
  const rt::Bytes good = Stream{}.I32(3).CommonValues().I32(0).I32(0).Blocks().bytes;
  // Where the six blocks begin: after version, 16 values, type and TurnType.
  constexpr std::size_t kBlocksAt = 19 * 4;
  auto withBlockLength = [&](std::int64_t length) {
    Stream s;
    s.bytes.assign(good.begin(), good.begin() + kBlocksAt);
    s.I32(length).Block("font");
    return s.bytes;
  };
  struct Case {
    const char* why;
    rt::Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"version 4", Stream{}.I32(4).CommonValues().I32(0).I32(0).Blocks().bytes},
      // Read as signed, this would look like a very old version.
      {"version 0xFFFFFFFF", Stream{}.I32(0xFFFFFFFF).CommonValues().Blocks().bytes},
      {"half a version", {3, 0}},
      {"text length one past the data", withBlockLength(static_cast<std::int64_t>(
                                            good.size() - kBlocksAt - 4 + 1))},
      {"text length INT32_MAX", withBlockLength(INT32_MAX)},
      {"text length far beyond any file", withBlockLength(0x7FFFFFF0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(sprite::ReadCartoonObjectData(c.bytes));
  }
  // Every cut of a good stream fails, even one that ends between two whole fields.
  for (std::size_t n = 1; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(sprite::ReadCartoonObjectData({good.data(), n}));
  }
  EXPECT_TRUE(sprite::ReadCartoonObjectData(good));
}

TEST(CartoonObjectStoredForm, LengthsOfZeroOrLessAreEmptyAndTextsEndAtAZeroByte) {
  Stream s;
  s.I32(3).CommonValues().I32(0).I32(0);
  s.Block(std::string("ab\0cd", 5));  // the whole 5 bytes are skipped, the text keeps "ab"
  s.I32(-5);                          // font: a negative length is empty and has no bytes
  s.I32(INT32_MIN);                   // picture likewise
  s.I32(0).Block("d").Block(std::string("\0\0", 2));
  const auto d = sprite::ReadCartoonObjectData(s.bytes);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->text, "ab");
  EXPECT_TRUE(d->font.empty());
  EXPECT_TRUE(d->picture.empty());
  EXPECT_TRUE(d->CreateSound.empty());
  EXPECT_EQ(d->DestroySound, (rt::Bytes{'d'}));
  EXPECT_EQ(d->CollidedSound, (rt::Bytes{0, 0}));  // byte blocks keep their zero bytes
}

TEST(CartoonObjectProperties, WritesApplyTheirLimits) {
  struct Case {
    int index;
    std::int32_t value;
    std::int32_t stored;
  };
  const Case cases[] = {
      {sprite::kObjAngle, 500, 360},         {sprite::kObjAngle, -361, -360},
      {sprite::kObjAngle, -360, -360},       {sprite::kObjTurnType, 7, 3},
      {sprite::kObjTurnType, -1, 0},         {sprite::kObjZoom, -5, 0},
      {sprite::kObjZoom, 5000, 5000},        {sprite::kObjAlpha, 101, 100},
      {sprite::kObjAlpha, -1, 0},            {sprite::kObjTrendDepth, 150, 100},
      {sprite::kObjTrendDepth, -9, 0},       {sprite::kObjGIFDelay, -1, 0},
      {sprite::kObjExistTime, INT32_MIN, 0}, {sprite::kObjExistTime, 77, 77},
      {sprite::kObjLight, -300, -300},       {sprite::kObjLayer, INT32_MIN, INT32_MIN},
      {sprite::kObjGIFAutoDestroy, -4, -4},  {sprite::kObjType, -1, -1},
      {sprite::kObjTextColor, 0xFFFFFF, 0xFFFFFF},
      {sprite::kObjAutoGetTransColor, 7, 7}, {sprite::kObjPlayGIF, -1, -1},
      {sprite::kObjRotateFollow, 7, 7},      {sprite::kObjCollideAllowed, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "property " << c.index << " <- " << c.value);
    CartoonObjectData d;
    sprite::SetCartoonObjectProperty(d, c.index, V::Int(c.value));
    EXPECT_EQ(sprite::GetCartoonObjectProperty(d, c.index), V::Int(c.stored));
  }
}

TEST(CartoonObjectProperties, ReadsGiveEachKindAndRefuseIndicesOutside0To23) {
  const CartoonObjectData d = AllChanged();
  EXPECT_EQ(sprite::GetCartoonObjectProperty(d, sprite::kObjText), V::Text("两行\n文字"));
  EXPECT_EQ(sprite::GetCartoonObjectProperty(d, sprite::kObjPicture), V::FromBytes(d.picture));
  EXPECT_EQ(sprite::GetCartoonObjectProperty(d, sprite::kObjCollidedSound),
            V::FromBytes(d.CollidedSound));
  EXPECT_EQ(sprite::GetCartoonObjectProperty(CartoonObjectData{}, sprite::kObjFont),
            V::FromBytes({}));
  EXPECT_EQ(sprite::GetCartoonObjectProperty(CartoonObjectData{}, sprite::kObjTransparentColor),
            V::Int(static_cast<std::int32_t>(sprite::kNoColorKey)));
  EXPECT_EQ(sprite::GetCartoonObjectProperty(d, sprite::kObjRotateFollow), V::Int(2));
  for (int bad : {-1, 24, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(sprite::GetCartoonObjectProperty(d, bad)) << bad;
    CartoonObjectData copy = d;
    sprite::SetCartoonObjectProperty(copy, bad, V::Int(1));
    EXPECT_EQ(copy, d) << bad;
  }
  // Every property written with its own value reads back equal: the indices line up.
  CartoonObjectData rebuilt;
  for (int i = 0; i < sprite::kObjPropertyCount; ++i)
    sprite::SetCartoonObjectProperty(rebuilt, i, *sprite::GetCartoonObjectProperty(d, i));
  EXPECT_EQ(rebuilt, d);
}

TEST(CartoonObjectProperties, TextWritesAreCopiedUpToTheirFirstZeroByte) {
  CartoonObjectData d;
  sprite::SetCartoonObjectProperty(d, sprite::kObjText, V::Text(std::string("a\0b", 3)));
  EXPECT_EQ(d.text, "a");
  const rt::Bytes utf8 = {0xE9, 0xB8, 0x9F};  // "鸟" handed over as a byte block
  sprite::SetCartoonObjectProperty(d, sprite::kObjText, V::FromBytes(utf8));
  EXPECT_EQ(d.text, "鸟");
}

TEST(CartoonObjectProperties, DesignerEditability) {
  using sprite::CartoonObjectPropertyEditable;
  CartoonObjectData none;  // neither text nor picture
  CartoonObjectData pic;
  pic.picture = {1};
  CartoonObjectData text;
  text.text = "x";
  CartoonObjectData both = pic;
  both.text = "x";
  CartoonObjectData autoKey = pic;
  autoKey.AutoGetTransColor = 7;  // any value but 0 is on
  CartoonObjectData collide;
  collide.CollideAllowed = -1;
  struct Case {
    const char* name;
    const CartoonObjectData* data;
    std::vector<int> editable;  // the own indices a designer may change; all others not
  };
  std::vector<int> always = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23};
  auto plus = [&](std::vector<int> extra) {
    extra.insert(extra.end(), always.begin(), always.end());
    return extra;
  };
  const Case cases[] = {
      {"nothing set", &none, plus({0, 3})},
      {"a picture", &pic, plus({3, 4, 5, 6, 7, 8})},
      {"a text", &text, plus({0, 1, 2})},
      {"both", &both, plus({1, 2, 4, 5, 6, 7, 8})},
      {"a picture with automatic key", &autoKey, plus({3, 4, 6, 7, 8})},
      {"collisions allowed", &collide, plus({0, 3, 22})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int>& want = c.editable;
    for (int i = -1; i <= sprite::kObjPropertyCount; ++i) {
      const bool expected = std::find(want.begin(), want.end(), i) != want.end();
      EXPECT_EQ(CartoonObjectPropertyEditable(*c.data, i), expected) << "property " << i;
    }
  }
}

TEST(CartoonObjectConvertTexts, TextAndFaceNamePassThroughTheConverter) {
  rt::FontRecord record;
  record.height = -14;
  record.weight = 700;
  record.faceName = "Song";
  const auto recordBytes = record.Serialize();
  CartoonObjectData d;
  d.text = "文字";
  d.font.assign(recordBytes.begin(), recordBytes.end());
  d.picture = {1, 2};
  std::vector<std::string> seen;
  const auto out = sprite::ConvertCartoonObjectTexts(
      sprite::WriteCartoonObjectData(d), [&](std::string_view s) {
        seen.emplace_back(s);
        return std::string(s) + "+";
      });
  ASSERT_TRUE(out);
  EXPECT_EQ(seen, (std::vector<std::string>{"文字", "Song"}));
  const auto back = sprite::ReadCartoonObjectData(*out);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text, "文字+");
  const auto font = rt::FontRecord::Parse(back->font);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->faceName, "Song+");
  EXPECT_EQ(font->height, -14);
  EXPECT_EQ(font->weight, 700);
  EXPECT_EQ(back->picture, d.picture);
}

TEST(CartoonObjectConvertTexts, LongNamesAreCutOddFontsAndEmptyTextsAreNotPassed) {
  rt::FontRecord record;
  record.faceName = "F";
  const auto recordBytes = record.Serialize();
  CartoonObjectData d;
  d.font.assign(recordBytes.begin(), recordBytes.end());
  int calls = 0;
  const auto out = sprite::ConvertCartoonObjectTexts(
      sprite::WriteCartoonObjectData(d), [&](std::string_view) {
        ++calls;
        return std::string(40, 'n');
      });
  ASSERT_TRUE(out);
  EXPECT_EQ(calls, 1);  // the empty text is not passed
  const auto back = sprite::ReadCartoonObjectData(*out);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->text.empty());
  ASSERT_EQ(back->font.size(), 60u);
  EXPECT_EQ(rt::FontRecord::Parse(back->font)->faceName, std::string(31, 'n'));

  // A font block that is not a 60-byte record is no record: its bytes stay as they are.
  d.font = {'a', 'b', 'c'};
  d.text = "t";
  calls = 0;
  const auto kept = sprite::ConvertCartoonObjectTexts(
      sprite::WriteCartoonObjectData(d), [&](std::string_view s) {
        ++calls;
        return std::string("x\0y", 3) + std::string(s);
      });
  ASSERT_TRUE(kept);
  EXPECT_EQ(calls, 1);
  const auto keptBack = sprite::ReadCartoonObjectData(*kept);
  EXPECT_EQ(keptBack->font, d.font);
  EXPECT_EQ(keptBack->text, "x");  // a converted text also ends at its first zero byte

  EXPECT_FALSE(sprite::ConvertCartoonObjectTexts(Stream{}.I32(4).bytes,
                                                 [](std::string_view s) { return std::string(s); }));
}

}  // namespace
