/*
 * Holds the tables and conversions behind the box's own properties: display and choice names,
 * ranges, reads and writes by index, and the stored byte form. The length of a choice table sets
 * the highest value its property accepts, so names and limits stay in step. Writes by index and
 * values read from a stored form pass through the same clamp, while reading a property and writing
 * the stored form take the fields as they stand. Nothing here redraws: a write returns an effect,
 * and acting on it is left to the caller.
 */
#include "animbox/box_properties.h"

#include <algorithm>
#include <array>

#include "runtime/core/stored_stream.h"

namespace animbox {
namespace {

using std::string_view_literals::operator""sv;

// Indexed by own index, so the order must follow BoxOwnProperty: entry 6 names kBoxPenWidth. The
// array size is fixed by the enum, so a name left out at the end would still compile and come back
// empty.
constexpr std::array<std::string_view, kBoxOwnPropertyCount> kDisplayNames{
    "边框"sv,     "背景颜色"sv, "背景图片"sv, "显示方式"sv, "画笔类型"sv,
    "画出方式"sv, "画笔粗细"sv, "画笔颜色"sv, "刷子类型"sv, "刷子颜色"sv,
    "文本颜色"sv, "文本背景颜色"sv, "字体"sv,
};

constexpr std::array kBorderNames{
    "无边框"sv, "凹入式"sv, "凸出式"sv, "浅凹入式"sv, "镜框式"sv, "单线边框式"sv,
};

constexpr std::array kPicDrawModeNames{
    "图片居左上"sv, "缩放图片"sv, "图片居中"sv, "图片平铺"sv,
};

constexpr std::array kPenStyleNames{
    "空笔"sv, "直线"sv, "划线"sv, "点线"sv, "点划线"sv, "双点划线"sv, "内直线"sv,
};

// A name's position is the stored value; the default DrawRop2 of 12 shows as "复制笔". Reordering the
// names would change what existing boxes display.
constexpr std::array kDrawRop2Names{
    "黑色"sv,   "非或笔"sv, "与非笔"sv, "非复制笔"sv, "与笔非"sv, "反转"sv,
    "异或笔"sv, "非与笔"sv, "与笔"sv,   "非异或笔"sv, "无操作"sv, "或非笔"sv,
    "复制笔"sv, "或笔非"sv, "或笔"sv,   "白色"sv,
};

// The dot densities begin with a space: that is how the designer lists them.
constexpr std::array kBrushStyleNames{
    "空刷子"sv,       "颜色刷子"sv,     "右斜线"sv,       "直交叉线"sv,     "斜交叉线"sv,
    "左斜线"sv,       "横线"sv,         "竖线"sv,         " 5%色点"sv,      " 10%色点"sv,
    " 20%色点"sv,     " 25%色点"sv,     " 30%色点"sv,     " 40%色点"sv,     " 50%色点"sv,
    " 60%色点"sv,     " 70%色点"sv,     " 75%色点"sv,     " 80%色点"sv,     " 90%色点"sv,
    "浅色上对角线"sv, "浅色下对角线"sv, "深色上对角线"sv, "深色下对角线"sv, "宽上对角线"sv,
    "宽下对角线"sv,   "浅色竖线"sv,     "浅色横线"sv,     "窄竖线"sv,       "窄横线"sv,
    "深色竖线"sv,     "深色横线"sv,     "上对角虚线"sv,   "下对角虚线"sv,   "横虚线"sv,
    "竖虚线"sv,       "小纸屑"sv,       "大纸屑"sv,       "之字形"sv,       "波浪线"sv,
    "对角砖形"sv,     "横向砖形"sv,     "纺织物"sv,       "方格呢"sv,       "草皮"sv,
    "虚格线"sv,       "点式菱形"sv,     "瓦形"sv,         "棚架"sv,         "球体"sv,
    "小网格"sv,       "大网格"sv,       "小棋盘"sv,       "大棋盘"sv,       "空心菱形"sv,
    "实心菱形"sv,
};

// The arrays deduce their own size, and that size becomes the clamp limit. Pinning the counts
// makes an added or lost name a compile error instead of a silently changed range.
static_assert(kBorderNames.size() == 6 && kPicDrawModeNames.size() == 4 &&
              kPenStyleNames.size() == 7 && kDrawRop2Names.size() == 16 &&
              kBrushStyleNames.size() == 56);

constexpr std::int32_t kMaxPenWidth = 32767;

// Needs a non-empty list, as an empty one would give -1; BoxPropertyMaximum checks that first. Six
// border names give 5.
constexpr std::int32_t LastChoice(std::span<const std::string_view> names) {
  return static_cast<std::int32_t>(names.size()) - 1;
}

// The copy gives the properties bytes of their own, independent of how long the value lives.
rt::Bytes BytesOf(const rt::PropertyValue& value) {
  const auto b = value.AsBytes();
  return rt::Bytes(b.begin(), b.end());
}

// Stores a value and tells whether it changed, for the writes that matter only on a change.
template <typename T>
bool StoreIfDiffers(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// A stored form may hold values a write would never leave; they are brought into range so a
// box made from any accepted form behaves like one set through its properties.
void ClampAll(BoxProperties& p) {
  // The index picks the range, so each field has to be paired with its own constant: a stored
  // border of 9 comes out as 5. Colours, font and pic have no range and are left alone.
  p.border = ClampBoxProperty(kBoxBorder, p.border);
  p.PicDrawMode = ClampBoxProperty(kBoxPicDrawMode, p.PicDrawMode);
  p.PenStyle = ClampBoxProperty(kBoxPenStyle, p.PenStyle);
  p.DrawRop2 = ClampBoxProperty(kBoxDrawRop2, p.DrawRop2);
  p.PenWidth = ClampBoxProperty(kBoxPenWidth, p.PenWidth);
  p.BrushStyle = ClampBoxProperty(kBoxBrushStyle, p.BrushStyle);
}

// Stored integers are signed, but the cast keeps all 32 bits: 0xFF000000 is read as -16777216 and
// turns back into the same colour.
std::uint32_t ReadColor(rt::StoredStreamReader& in) {
  return static_cast<std::uint32_t>(in.I32());
}

void PutColor(rt::Bytes& out, std::uint32_t color) {
  rt::PutStoredI32(out, static_cast<std::int32_t>(color));
}

}  // namespace

std::string_view BoxPropertyDisplayName(int ownIndex) {
  if (ownIndex < 0 || ownIndex >= kBoxOwnPropertyCount) return {};
  return kDisplayNames[static_cast<std::size_t>(ownIndex)];
}

// The spans point into constants with static lifetime, so callers may keep them.
std::span<const std::string_view> BoxChoiceNames(int ownIndex) {
  switch (ownIndex) {
    case kBoxBorder: return kBorderNames;
    case kBoxPicDrawMode: return kPicDrawModeNames;
    case kBoxPenStyle: return kPenStyleNames;
    case kBoxDrawRop2: return kDrawRop2Names;
    case kBoxBrushStyle: return kBrushStyleNames;
    default: return {};
  }
}

// 0 doubles as the mark for "no range", which works because every choice list has at least two
// names. A list with a single name would be taken for unlimited.
std::int32_t BoxPropertyMaximum(int ownIndex) {
  if (ownIndex == kBoxPenWidth) return kMaxPenWidth;
  const auto names = BoxChoiceNames(ownIndex);
  return names.empty() ? 0 : LastChoice(names);
}

std::int32_t ClampBoxProperty(int ownIndex, std::int32_t value) {
  const std::int32_t maximum = BoxPropertyMaximum(ownIndex);
  // Colours and unknown indexes leave here untouched. For the pen width, 40000 becomes 32767 and
  // -3 becomes 0.
  if (maximum == 0) return value;
  return std::clamp(value, std::int32_t{0}, maximum);
}

BoxPropertyEffect SetBoxProperty(BoxProperties& p, int ownIndex, const rt::PropertyValue& value) {
  using E = BoxPropertyEffect;
  // Both integer readings are made before the property is known; the pic and font cases use
  // neither.
  const std::int32_t i = ClampBoxProperty(ownIndex, value.AsInt());
  const auto color = static_cast<std::uint32_t>(value.AsInt());
  switch (ownIndex) {
    // Border and background writes report their effect even when the value is the same, so writing
    // one again asks for the work again.
    case kBoxBorder: p.border = i; return E::kBorder;
    case kBoxBackColor: p.BackColor = color; return E::kBackground;
    case kBoxPic: p.pic = BytesOf(value); return E::kBackground;
    case kBoxPicDrawMode: p.PicDrawMode = i; return E::kBackground;
    case kBoxPenStyle: return StoreIfDiffers(p.PenStyle, i) ? E::kPen : E::kNone;
    // kNone does not mean the value stayed the same: this field and the two text colours are
    // stored without asking for anything to be redone.
    case kBoxDrawRop2: p.DrawRop2 = i; return E::kNone;
    case kBoxPenWidth: return StoreIfDiffers(p.PenWidth, i) ? E::kPen : E::kNone;
    case kBoxPenColor: return StoreIfDiffers(p.PenColor, color) ? E::kPen : E::kNone;
    case kBoxBrushStyle: return StoreIfDiffers(p.BrushStyle, i) ? E::kBrush : E::kNone;
    case kBoxBrushColor: return StoreIfDiffers(p.BrushColor, color) ? E::kBrush : E::kNone;
    case kBoxTextColor: p.TextColor = color; return E::kNone;
    case kBoxTextBackColor: p.TextBackColor = color; return E::kNone;
    case kBoxFont: p.font = BytesOf(value); return E::kFont;
    default: return E::kNone;
  }
}

std::optional<rt::PropertyValue> GetBoxProperty(const BoxProperties& p, int ownIndex) {
  using V = rt::PropertyValue;
  // Reverses the cast made in SetBoxProperty, so a colour written and read back has the same bits.
  const auto color = [](std::uint32_t c) { return V::Int(static_cast<std::int32_t>(c)); };
  switch (ownIndex) {
    case kBoxBorder: return V::Int(p.border);
    case kBoxBackColor: return color(p.BackColor);
    case kBoxPic: return V::FromBytes(p.pic);
    case kBoxPicDrawMode: return V::Int(p.PicDrawMode);
    case kBoxPenStyle: return V::Int(p.PenStyle);
    case kBoxDrawRop2: return V::Int(p.DrawRop2);
    case kBoxPenWidth: return V::Int(p.PenWidth);
    case kBoxPenColor: return color(p.PenColor);
    case kBoxBrushStyle: return V::Int(p.BrushStyle);
    case kBoxBrushColor: return color(p.BrushColor);
    case kBoxTextColor: return color(p.TextColor);
    case kBoxTextBackColor: return color(p.TextBackColor);
    case kBoxFont: return V::FromBytes(p.font);
    default: return std::nullopt;
  }
}

bool BoxPropertyEnabled(const BoxProperties& p, int ownIndex) {
  if (ownIndex == kBoxPicDrawMode) return !p.pic.empty();
  return ownIndex >= 0 && ownIndex < kBoxOwnPropertyCount;
}

std::optional<BoxProperties> ReadBoxProperties(std::span<const std::uint8_t> stored) {
  BoxProperties p;
  if (stored.empty()) return p;
  rt::StoredStreamReader in(stored);
  const auto version = static_cast<std::uint32_t>(in.I32());
  // A stored -1 has become 4294967295 by now and is refused like any newer version.
  if (!in.ok() || version > kBoxDataVersion) return std::nullopt;
  // The form carries no field tags, so these reads must keep the exact order of
  // WriteBoxProperties; one moved line would shift every value after it.
  p.border = in.I32();
  p.BackColor = ReadColor(in);
  p.PicDrawMode = in.I32();
  if (version >= 2) {
    p.PenStyle = in.I32();
    p.DrawRop2 = in.I32();
    p.PenWidth = in.I32();
    p.PenColor = ReadColor(in);
    p.BrushStyle = in.I32();
    p.BrushColor = ReadColor(in);
    p.TextColor = ReadColor(in);
    p.TextBackColor = ReadColor(in);
    p.font = in.Block();
  }
  // Outside the version test because both layouts end with the picture; in the older one it
  // directly follows PicDrawMode.
  p.pic = in.Block();
  // This one check stands for all the reads since the version, so a partly filled p is dropped
  // before it can be clamped and returned.
  if (!in.ok()) return std::nullopt;
  ClampAll(p);
  return p;
}

rt::Bytes WriteBoxProperties(const BoxProperties& p) {
  rt::Bytes out;
  // Twelve four-byte values, the version included, and two block lengths make 56 bytes; a 60-byte
  // font without a picture brings that to 116.
  out.reserve(12 * 4 + 2 * 4 + p.font.size() + p.pic.size());
  // The current version is written whatever form the properties came from, so an older form read
  // and saved again gains the later fields with their defaults.
  rt::PutStoredI32(out, static_cast<std::int32_t>(kBoxDataVersion));
  rt::PutStoredI32(out, p.border);
  PutColor(out, p.BackColor);
  rt::PutStoredI32(out, p.PicDrawMode);
  rt::PutStoredI32(out, p.PenStyle);
  rt::PutStoredI32(out, p.DrawRop2);
  rt::PutStoredI32(out, p.PenWidth);
  PutColor(out, p.PenColor);
  rt::PutStoredI32(out, p.BrushStyle);
  PutColor(out, p.BrushColor);
  PutColor(out, p.TextColor);
  PutColor(out, p.TextBackColor);
  rt::PutStoredBlock(out, p.font);
  rt::PutStoredBlock(out, p.pic);
  return out;
}

}  // namespace animbox
