// The picture button and the transparent label: their stored forms and property writes, and
// both controls in a headless window over an opaque probe that stands in for the play field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "runtime/text/font.h"
#include "runtime/text/font_record.h"
#include "runtime_probe.h"
#include "support/pixel_compare.h"
#include "support/png_fixtures.h"
#include "support/stored_form_builder.h"
#include "sprite/sprite_picture.h"
#include "ui/embedded_media.h"
#include "ui/main_window_form.h"
#include "ui/pic_btn.h"
#include "ui/pic_btn_data.h"
#include "ui/trans_label.h"
#include "ui/trans_label_data.h"

namespace {

using testing_support::SamePixels;
using testing_support::StoredForm;
using ui::PicBtn;
using ui::PicBtnData;
using ui::TransLabel;
using ui::TransLabelData;

// Turns a control's own property index, the kind SetPicBtnProperty and SetTransLabelProperty take,
// into the number that the runtime's GetProperty and SetProperty take. Shared properties such as
// kPropDisable or kPropWidth already are runtime numbers and must be passed without it.
constexpr int Own(int ownIndex) { return rt::kFirstOwnProperty + ownIndex; }
// A one-bit mask at the position of the button's enum value, in the form ScheduleMove takes for
// the buttons held during a move.
constexpr std::uint32_t kLeftHeld = 1u << static_cast<unsigned>(rt::MouseButton::Left);

// --- Fixtures ---------------------------------------------------------------------------------

// A w x h PNG of one 0xAARRGGBB colour.
rt::Bytes SolidPng(int w, int h, std::uint32_t argb) {
  // The cast comes before the multiplication, so the pixel count is computed in size_t and not in
  // int.
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, argb);
  return fixtures::EncodePngRgba(w, h, px);
}

// Only height and weight are set; the rest of the record keeps its defaults. Tests use the height
// to tell fonts apart, for example -12 against -20.
rt::Bytes FontRecordBytes(std::int32_t height) {
  rt::FontRecord record;
  record.height = height;
  record.weight = 400;
  const auto bytes = record.Serialize();
  return {bytes.begin(), bytes.end()};
}

// A window of 64 x 40 with an opaque probe over all of it (the "field", id 1) and the control
// under test above it (id 2) at `bounds`.
constexpr std::uint32_t kFieldId = 1;
constexpr std::uint32_t kControlId = 2;
constexpr rt::UnitRef kControl{probe::kWindowId, kControlId};
// Written as a framebuffer value with a zero top byte, so that it can be compared directly with
// what Pixel and Area return.
constexpr std::uint32_t kFieldColor = 0x00336699;
constexpr int kWindowW = 64;
constexpr int kWindowH = 40;

// Loads one control over the field in a headless window and drives it by scheduled input. If the
// window fails to load, `window` stays null, and then Pixel and Area must not be called; tests
// therefore assert on button() or label() before anything else.
class Form {
 public:
  Form(const char* type, rt::Rect bounds, rt::Bytes stored) : log_(std::make_shared<probe::Log>()) {
    probe::RegisterProbe(runtime, log_, [](std::uint32_t) {
      probe::Options o;
      o.color = kFieldColor;
      o.opaque = true;
      return o;
    });
    // Both types have to be registered before LoadWindow, because the description refers to the
    // control's type only by its name.
    ui::RegisterPicBtnType(runtime.controlTypes());
    ui::RegisterTransLabelType(runtime.controlTypes());
    rt::WindowDescription d =
        probe::SmallWindow({probe::ProbeAt(kFieldId, {0, 0, kWindowW, kWindowH})});
    d.clientSize = {kWindowW, kWindowH};
    d.musicPlayCount = 2;  // no music
    rt::ControlDescription c;
    c.typeName = type;
    c.controlId = kControlId;
    c.bounds = bounds;
    c.storedData = std::move(stored);
    // Appended after the probe that SmallWindow was given. This order puts the control above the
    // field, so it gets the first chance at input and paints over the probe.
    d.controls.push_back(std::move(c));
    window = runtime.LoadWindow(d);
    // A refused stored form ends here, before anything is bound or painted.
    // ControlTypes.ARefusedStoredFormFailsTheWindow relies on this early return.
    if (window == nullptr) return;
    // The handler captures `this`, so a Form must stay at one address for as long as events can be
    // raised.
    runtime.Bind(probe::kWindowId,
                 {kControlId, ui::kPicBtnClickedEvent, [this](rt::EventRecord&) { ++clicks; }});
    runtime.Delay(1);  // the first paint
  }

  // Looked up afresh on each call, so no control pointer is kept across window changes. The cast
  // gives null if the control under that id has another type.
  PicBtn* button() const { return dynamic_cast<PicBtn*>(runtime.FindControl(kControl)); }
  TransLabel* label() const { return dynamic_cast<TransLabel*>(runtime.FindControl(kControl)); }

  std::uint32_t Pixel(int x, int y) const {
    return window->framebuffer().at(x, y);
  }
  // The framebuffer's pixels inside r, row by row.
  std::vector<std::uint32_t> Area(rt::Rect r) const {
    // The right and bottom edges are excluded: kButton {8, 8, 28, 18} yields 20 x 10 = 200 values,
    // the size of the buffers the tests compare with.
    std::vector<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // Each input is scheduled a tick ahead and the loop runs past it (and paints).
  void Move(int x, int y, bool leftHeld = false) {
    // The held state of a move is stated by the caller and not derived from an earlier Down, so a
    // drag between Down and Up has to pass leftHeld = true.
    backend.ScheduleMove(backend.now() + 1, {x, y}, leftHeld ? kLeftHeld : 0);
    runtime.Delay(2);
  }
  void Down(int x, int y) {
    backend.ScheduleButton(backend.now() + 1, {x, y}, rt::MouseButton::Left, true);
    runtime.Delay(2);
  }
  void Up(int x, int y) {
    backend.ScheduleButton(backend.now() + 1, {x, y}, rt::MouseButton::Left, false);
    runtime.Delay(2);
  }
  void Set(int index, const rt::PropertyValue& value) {
    // `index` is a runtime number, so a control's own property needs Own(). The Delay afterwards
    // lets the repaint happen, and callers can read pixels at once.
    runtime.SetProperty(kControl, index, value);
    runtime.Delay(1);
  }
  // How many presses and releases reached the field beneath.
  int FieldButtons() const {
    // rfind with position 0 is a prefix test on the probe's log lines. The "1" in both prefixes is
    // kFieldId written out, so changing that id means changing them too. A full click that reaches
    // the field counts as 2: one down and one up.
    int n = 0;
    for (const std::string& line : log_->lines)
      if (line.rfind("1 down", 0) == 0 || line.rfind("1 up", 0) == 0) ++n;
    return n;
  }
  std::size_t FieldPaints() const {
    std::size_t n = 0;
    for (std::uint32_t id : log_->painted) n += id == kFieldId ? 1 : 0;
    return n;
  }

  // The backend must stay declared before the runtime, which is constructed from it; members are
  // built in this order and destroyed in reverse.
  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  rt::Window* window = nullptr;
  int clicks = 0;

 private:
  std::shared_ptr<probe::Log> log_;
};

// --- Stored forms -----------------------------------------------------------------------------

PicBtnData FullButton() {
  // The picture blocks have four different lengths (3, 1, 2 and 4 bytes) and different contents,
  // so two blocks swapped in reading or writing show up as a difference. They are not decodable
  // images, which the stored form does not mind.
  PicBtnData d;
  d.toggleMode = 1;
  d.latched = 1;
  d.normalPicture = {1, 2, 3};
  d.hoverPicture = {4};
  d.pressedPicture = {5, 6};
  d.disabledPicture = {7, 8, 9, 10};
  d.transparentColor = 0x00FF00FF;
  return d;
}

TransLabelData FullLabel() {
  TransLabelData d;
  // In UTF-8 this is 7 characters but 15 bytes, so the round trip only works if the caption's
  // length is counted in bytes.
  d.caption = "共有：50 只";
  d.textEffect = 3;
  d.font = FontRecordBytes(-12);
  d.textColor = 0x00FFFFFF;
  d.horizontalAlign = 1;
  d.wordWrap = 1;
  d.verticalAlign = 2;
  return d;
}

TEST(PicBtnData, EmptyIsDefaultsAndWritesReadBack) {
  const auto defaults = ui::ReadPicBtnData({});
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(*defaults, PicBtnData{});
  EXPECT_EQ(defaults->transparentColor, ui::kPicBtnNoColor);
  for (const PicBtnData& d : {PicBtnData{}, FullButton()}) {
    const rt::Bytes stored = ui::WritePicBtnData(d);
    // The reader returns an optional. An empty one never equals a value, so a refused form fails
    // this line as well as a wrongly read one.
    EXPECT_EQ(ui::ReadPicBtnData(stored), d);
  }
  // The layout field by field, as another writer would lay it out.
  const rt::Bytes expected = StoredForm{}
                                 .I32(1)
                                 .I32(1)
                                 .I32(1)
                                 .Block(FullButton().normalPicture)
                                 .Block(FullButton().hoverPicture)
                                 .Block(FullButton().pressedPicture)
                                 .Block(FullButton().disabledPicture)
                                 .I32(0x00FF00FF)
                                 .bytes;
  EXPECT_EQ(ui::WritePicBtnData(FullButton()), expected);
}

TEST(PicBtnData, ClampsFlagsAndRefusesNewerVersionsAndCutForms) {
  const rt::Bytes empty;
  // The numbers are 64 bits wide so that the cases can give both negative values and unsigned
  // patterns such as 0xFFFFFFFF without a narrowing error.
  auto form = [&](std::int64_t version, std::int64_t toggle, std::int64_t latched) {
    return StoredForm{}
        .I32(version)
        .I32(toggle)
        .I32(latched)
        .Block(empty)
        .Block(empty)
        .Block(empty)
        .Block(empty)
        .I32(0xFF000000u)
        .bytes;
  };
  struct Case {
    std::int64_t version, toggle, latched;
    bool accepted;
    std::int32_t wantToggle, wantLatched;
  };
  // The flags are clamped to 0..1 and not tested for being non-zero: 5 becomes 1, but -3 becomes
  // 0. Version 1 is the one written today, 0 is still read, and 2 is refused.
  const Case cases[] = {
      {1, 5, -3, true, 1, 0},
      {0, -1, 7, true, 0, 1},  // an older version reads the same fields
      {2, 0, 0, false, 0, 0},
      {0x80000000, 0, 0, false, 0, 0},  // negative as signed, huge as unsigned
      {0xFFFFFFFF, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const auto read = ui::ReadPicBtnData(form(c.version, c.toggle, c.latched));
    // This has to be an ASSERT: the field checks below dereference `read`, which is only valid
    // once acceptance matches the case. Refused cases have no fields to look at and go on to the
    // next.
    ASSERT_EQ(read.has_value(), c.accepted);
    if (!read) continue;
    EXPECT_EQ(read->toggleMode, c.wantToggle);
    EXPECT_EQ(read->latched, c.wantLatched);
  }
  const rt::Bytes full = ui::WritePicBtnData(FullButton());
  // Starts at 1 because zero bytes are a valid form that means all defaults. Each shorter,
  // non-empty prefix must be refused, wherever the cut falls.
  for (std::size_t n = 1; n < full.size(); ++n) {
    EXPECT_FALSE(ui::ReadPicBtnData(std::span(full).first(n))) << "cut at " << n;
  }
  // A block claiming more bytes than are left is refused before anything is copied.
  EXPECT_FALSE(ui::ReadPicBtnData(StoredForm{}.I32(1).I32(0).I32(0).I32(0x7FFFFFFF).bytes));
}

TEST(PicBtnData, PropertyWritesClampAndReportChanges) {
  PicBtnData d;
  const rt::Bytes png = SolidPng(2, 2, 0xFFFF0000);
  // The result says whether the stored value changed, judged after clamping. Here 9 is stored as
  // 1, a change from 0; the following 3 also clamps to 1 and reports none; and -4 clamps to the 0
  // that the latch already holds.
  EXPECT_TRUE(ui::SetPicBtnProperty(d, ui::kPicBtnToggleMode, rt::PropertyValue::Int(9)));
  EXPECT_EQ(d.toggleMode, 1);
  EXPECT_FALSE(ui::SetPicBtnProperty(d, ui::kPicBtnToggleMode, rt::PropertyValue::Int(3)));
  EXPECT_FALSE(ui::SetPicBtnProperty(d, ui::kPicBtnLatched, rt::PropertyValue::Int(-4)));
  EXPECT_TRUE(ui::SetPicBtnProperty(d, ui::kPicBtnHoverPicture, rt::PropertyValue::FromBytes(png)));
  EXPECT_EQ(d.hoverPicture, png);
  EXPECT_FALSE(
      ui::SetPicBtnProperty(d, ui::kPicBtnHoverPicture, rt::PropertyValue::FromBytes(png)));
  EXPECT_TRUE(ui::SetPicBtnProperty(d, ui::kPicBtnTransparentColor, rt::PropertyValue::Int(0xFF)));
  EXPECT_EQ(d.transparentColor, 0xFFu);
  // Indexes just past either end (the property count and -1) must report no change and leave all
  // the data as it was.
  const PicBtnData before = d;
  EXPECT_FALSE(ui::SetPicBtnProperty(d, ui::kPicBtnPropertyCount, rt::PropertyValue::Int(1)));
  EXPECT_FALSE(ui::SetPicBtnProperty(d, -1, rt::PropertyValue::Int(1)));
  EXPECT_EQ(d, before);

  // Every value read back writes the same data again; the colour keeps all 32 bits.
  PicBtnData full = FullButton();
  full.transparentColor = ui::kPicBtnNoColor;
  PicBtnData copy;
  for (int i = 0; i < ui::kPicBtnPropertyCount; ++i) {
    const auto v = ui::GetPicBtnProperty(full, i);
    ASSERT_TRUE(v.has_value()) << i;
    // The result is not checked, because a value equal to the copy's default, as the transparent
    // colour is here, rightly reports no change. The comparison after the loop decides.
    ui::SetPicBtnProperty(copy, i, *v);
  }
  EXPECT_EQ(copy, full);
  EXPECT_FALSE(ui::GetPicBtnProperty(full, ui::kPicBtnPropertyCount));
}

TEST(TransLabelData, EmptyIsDefaultsAndWritesReadBack) {
  const auto defaults = ui::ReadTransLabelData({});
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(*defaults, TransLabelData{});
  for (const TransLabelData& d : {TransLabelData{}, FullLabel()}) {
    EXPECT_EQ(ui::ReadTransLabelData(ui::WriteTransLabelData(d)), d);
  }
  const TransLabelData f = FullLabel();
  // The numbers repeat those of FullLabel and must change together with it. Note the order at the
  // end: word wrap is stored between the horizontal and the vertical alignment.
  const rt::Bytes expected = StoredForm{}
                                 .I32(1)
                                 .Block(f.caption)
                                 .I32(3)
                                 .Block(f.font)
                                 .I32(0x00FFFFFF)
                                 .I32(1)
                                 .I32(1)
                                 .I32(2)
                                 .bytes;
  EXPECT_EQ(ui::WriteTransLabelData(f), expected);
}

TEST(TransLabelData, ClampsCutsTheCaptionAndRefusesNewerVersionsAndCutForms) {
  auto form = [](std::int64_t version, std::string_view caption, std::int64_t h, std::int64_t wrap,
                 std::int64_t v) {
    return StoredForm{}
        .I32(version)
        .Block(caption)
        .I32(-7)
        .Block(std::string_view("abc"))
        .I32(0x123456)
        .I32(h)
        .I32(wrap)
        .I32(v)
        .bytes;
  };
  // The explicit length 5 keeps the bytes after the NUL in the input; without it the view would
  // end at "ab" and the cut would go untested. The out-of-range numbers clamp: alignment 9 to 2,
  // wrap -2 to 0, alignment -1 to 0.
  const auto read = ui::ReadTransLabelData(form(1, std::string_view("ab\0cd", 5), 9, -2, -1));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->caption, "ab");
  EXPECT_EQ(read->textEffect, -7);                    // kept as given
  EXPECT_EQ(read->font, (rt::Bytes{'a', 'b', 'c'}));  // any block is kept; only 60 bytes are a font
  EXPECT_EQ(read->horizontalAlign, 2);
  EXPECT_EQ(read->wordWrap, 0);
  EXPECT_EQ(read->verticalAlign, 0);
  // As with the button, the older version 0 is read like version 1.
  EXPECT_TRUE(ui::ReadTransLabelData(form(0, "x", 0, 0, 0)));
  for (std::int64_t version : {std::int64_t{2}, std::int64_t{0x80000000}}) {
    EXPECT_FALSE(ui::ReadTransLabelData(form(version, "x", 0, 0, 0))) << version;
  }
  const rt::Bytes full = ui::WriteTransLabelData(FullLabel());
  for (std::size_t n = 1; n < full.size(); ++n) {
    EXPECT_FALSE(ui::ReadTransLabelData(std::span(full).first(n))) << "cut at " << n;
  }
}

TEST(TransLabelData, PropertyWritesClampAndCutTheCaption) {
  TransLabelData d;
  // The length 4 is needed to get the NUL and the "x" behind it into the string, so that the cut
  // happens in the property write and not in this constructor.
  ui::SetTransLabelProperty(d, ui::kLabelCaption, rt::PropertyValue::Text(std::string("hi\0x", 4)));
  EXPECT_EQ(d.caption, "hi");
  // Plain bytes without a terminator are accepted as a caption too, beside a Text value.
  const std::uint8_t bytes[] = {'o', 'k'};
  ui::SetTransLabelProperty(d, ui::kLabelCaption, rt::PropertyValue::FromBytes(bytes));
  EXPECT_EQ(d.caption, "ok");
  // Alignments are held to 0..2 and word wrap to 0..1, so 3 becomes 2, -1 becomes 0 and 5 becomes
  // 1.
  ui::SetTransLabelProperty(d, ui::kLabelHorizontalAlign, rt::PropertyValue::Int(3));
  ui::SetTransLabelProperty(d, ui::kLabelVerticalAlign, rt::PropertyValue::Int(-1));
  ui::SetTransLabelProperty(d, ui::kLabelWordWrap, rt::PropertyValue::Int(5));
  EXPECT_EQ(d.horizontalAlign, 2);
  EXPECT_EQ(d.verticalAlign, 0);
  EXPECT_EQ(d.wordWrap, 1);
  const TransLabelData before = d;
  ui::SetTransLabelProperty(d, ui::kTransLabelPropertyCount, rt::PropertyValue::Int(1));
  EXPECT_EQ(d, before);
  EXPECT_FALSE(ui::GetTransLabelProperty(d, ui::kTransLabelPropertyCount));

  const TransLabelData full = FullLabel();
  TransLabelData copy;
  for (int i = 0; i < ui::kTransLabelPropertyCount; ++i) {
    const auto v = ui::GetTransLabelProperty(full, i);
    ASSERT_TRUE(v.has_value()) << i;
    ui::SetTransLabelProperty(copy, i, *v);
  }
  EXPECT_EQ(copy, full);
  // Whichever kind was written, the caption reads back as Text and not as bytes.
  EXPECT_EQ(ui::GetTransLabelProperty(full, ui::kLabelCaption)->kind(),
            rt::PropertyValue::Kind::Text);
}

TEST(ControlTypes, ARefusedStoredFormFailsTheWindow) {
  // A version above the one the writers use, with no fields after it, so both control types must
  // refuse it. One refused control makes the whole LoadWindow return null; the window does not
  // open without the control.
  const rt::Bytes refused = StoredForm{}.I32(2).bytes;
  for (const char* type : {ui::kPicBtnTypeName, ui::kTransLabelTypeName}) {
    Form form(type, {0, 0, 10, 10}, refused);
    EXPECT_EQ(form.window, nullptr) << type;
  }
}

// --- The picture button -----------------------------------------------------------------------

constexpr rt::Rect kButton{8, 8, 28, 18};  // 20 x 10
// Column 10, row 5 of the button, so the small sideways moves in the tests (1 or 3 pixels) stay
// inside it.
constexpr int kInX = 18, kInY = 13;        // a point inside it
constexpr int kOutX = 50, kOutY = 30;      // a point of the field outside it
constexpr std::uint32_t kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF,
                        kGrey = 0x00808080;

// Four solid pictures of the button's size, each of its own colour.
PicBtnData FourColours() {
  PicBtnData d;
  // kRed and the others are framebuffer values with a zero top byte. The 0xFF alpha has to be
  // added, or the picture would be fully transparent and paint as black.
  d.normalPicture = SolidPng(20, 10, 0xFF000000u | kRed);
  d.hoverPicture = SolidPng(20, 10, 0xFF000000u | kGreen);
  d.pressedPicture = SolidPng(20, 10, 0xFF000000u | kBlue);
  d.disabledPicture = SolidPng(20, 10, 0xFF000000u | kGrey);
  return d;
}

TEST(PicBtn, HoverPressAndReleaseInsideRaiseExactlyOneClick) {
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(FourColours()));
  ASSERT_NE(f.button(), nullptr);
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
  EXPECT_EQ(f.Pixel(kOutX, kOutY), kFieldColor);

  f.Move(kInX, kInY);
  EXPECT_EQ(f.button()->state(), PicBtn::State::Hover);
  EXPECT_EQ(f.Pixel(kInX, kInY), kGreen);
  f.Down(kInX, kInY);
  EXPECT_EQ(f.button()->state(), PicBtn::State::Pressed);
  EXPECT_EQ(f.Pixel(kInX, kInY), kBlue);
  // Held: outside looks unpressed, back inside pressed again.
  f.Move(kOutX, kOutY, true);
  EXPECT_EQ(f.button()->shownPicture(), ui::kPicBtnNormalPicture);
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
  f.Move(kInX + 3, kInY, true);
  EXPECT_EQ(f.Pixel(kInX, kInY), kBlue);
  // The press alone raises nothing; the event comes with the release, and only if that is inside
  // the button.
  EXPECT_EQ(f.clicks, 0);
  f.Up(kInX + 3, kInY);
  EXPECT_EQ(f.clicks, 1);
  // After the release the state is Normal although the pointer is still over the button. Hover
  // returns only with the next move, which is why the test moves again before expecting it.
  EXPECT_EQ(f.button()->state(), PicBtn::State::Normal);
  EXPECT_FALSE(f.button()->HasCapture());
  EXPECT_EQ(f.FieldButtons(), 0);  // the field beneath never saw the press or the release

  f.Move(kInX, kInY);
  EXPECT_EQ(f.button()->state(), PicBtn::State::Hover);
  f.Move(kOutX, kOutY);  // leaving with no button held
  EXPECT_EQ(f.button()->state(), PicBtn::State::Normal);
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
  EXPECT_EQ(f.clicks, 1);
}

TEST(PicBtn, PressInsideAndReleaseOutsideRaisesNothing) {
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(FourColours()));
  ASSERT_NE(f.button(), nullptr);
  // There is no move before the press: a button in the Normal state must take it directly, without
  // passing through Hover.
  f.Down(kInX, kInY);
  EXPECT_TRUE(f.button()->HasCapture());
  f.Move(kOutX, kOutY, true);
  f.Up(kOutX, kOutY);
  EXPECT_EQ(f.clicks, 0);
  EXPECT_FALSE(f.button()->HasCapture());
  EXPECT_EQ(f.button()->state(), PicBtn::State::Normal);
  EXPECT_EQ(f.FieldButtons(), 0);  // the capture took the release too
  // A press that began on the field and ends on the button is no click either.
  f.Down(kOutX, kOutY);
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 0);
}

TEST(PicBtn, TheGameSettingsShowNormalWhileHeldAndRepaintOnlyOnChange) {
  PicBtnData d = FourColours();
  d.pressedPicture.clear();
  d.disabledPicture = {1, 2, 3};  // undecodable: as if there were none
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(d));
  ASSERT_NE(f.button(), nullptr);
  f.Move(kInX, kInY);
  EXPECT_EQ(f.Pixel(kInX, kInY), kGreen);
  // Counted after the hover picture is on screen, so that the comparison below sees only what the
  // next move causes.
  const std::size_t presents = f.backend.presents().size();
  f.Move(kInX + 1, kInY);  // still hovering: nothing to repaint
  EXPECT_EQ(f.backend.presents().size(), presents);
  f.Down(kInX, kInY);
  EXPECT_EQ(f.button()->state(), PicBtn::State::Pressed);
  // The state is Pressed, but with no pressed picture the button falls back to the normal one and
  // not to the hover picture it showed just before.
  EXPECT_EQ(f.button()->shownPicture(), ui::kPicBtnNormalPicture);
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 1);
  f.Set(rt::kPropDisable, rt::PropertyValue::Int(1));
  // The stored disabled picture cannot be decoded, so a disabled button falls back to the normal
  // picture as well.
  EXPECT_EQ(f.button()->shownPicture(), ui::kPicBtnNormalPicture);
}

TEST(PicBtn, ToggleModeLatchesOnEachClick) {
  PicBtnData d = FourColours();
  d.toggleMode = 1;
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(d));
  ASSERT_NE(f.button(), nullptr);
  f.Down(kInX, kInY);
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.button()->data().latched, 1);
  // The latch a click sets is visible through the runtime's property as well as in the control's
  // own data, so a program can read it back.
  EXPECT_EQ(f.runtime.GetProperty(kControl, Own(ui::kPicBtnLatched)), rt::PropertyValue::Int(1));
  f.Move(kOutX, kOutY);
  EXPECT_EQ(f.Pixel(kInX, kInY), kBlue);  // latched in shows pressed at rest
  f.Down(kInX, kInY);
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 2);
  // The second click clears the latch; each completed click flips it, and the click event is
  // raised both times.
  EXPECT_EQ(f.button()->data().latched, 0);
  f.Move(kOutX, kOutY);
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
  // Latched by a write: shown at once; a push button ignores the latch.
  f.Set(Own(ui::kPicBtnLatched), rt::PropertyValue::Int(1));
  EXPECT_EQ(f.Pixel(kInX, kInY), kBlue);
  f.Set(Own(ui::kPicBtnToggleMode), rt::PropertyValue::Int(0));
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);
}

TEST(PicBtn, DisabledShowsItsPictureAndLetsInputFallThrough) {
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(FourColours()));
  ASSERT_NE(f.button(), nullptr);
  f.Set(rt::kPropDisable, rt::PropertyValue::Int(1));
  EXPECT_EQ(f.button()->shownPicture(), ui::kPicBtnDisabledPicture);
  EXPECT_EQ(f.Pixel(kInX, kInY), kGrey);
  f.Down(kInX, kInY);
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 0);
  // One press and one release: a disabled button is passed over, and both go to the field beneath
  // it.
  EXPECT_EQ(f.FieldButtons(), 2);
  f.Set(rt::kPropDisable, rt::PropertyValue::Int(0));
  EXPECT_EQ(f.Pixel(kInX, kInY), kRed);

  // Disabled while held: the press is forgotten, the release raises nothing.
  f.Down(kInX, kInY);
  EXPECT_TRUE(f.button()->HasCapture());
  f.Set(rt::kPropDisable, rt::PropertyValue::Int(1));
  // Disabling gives up the capture at once, without waiting for the release.
  EXPECT_FALSE(f.button()->HasCapture());
  // Enabled again before the release, so the button could react to it. Zero clicks then shows that
  // the press itself was forgotten, not merely that a disabled button stayed quiet.
  f.Set(rt::kPropDisable, rt::PropertyValue::Int(0));
  f.Up(kInX, kInY);
  EXPECT_EQ(f.clicks, 0);
  EXPECT_EQ(f.button()->state(), PicBtn::State::Normal);
}

TEST(PicBtn, PaintsThePictureOverBlackCutToTheButton) {
  // 12 x 6, every pixel different, one half transparent and one fully transparent pixel.
  std::vector<std::uint32_t> argb(12 * 6);
  // The largest sum, at i = 71, is 0xE68521, which stays below the alpha byte. All pixels
  // therefore remain opaque and differ from each other until the two below are replaced.
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x030507 + 0x102030);
  // Row 1, column 1. Alpha 0x80 is 128/255, so over black the channels FF, 80, 40 become 80, 40,
  // 20 and the expected pixel is 0x00804020. The next pixel has alpha 0 and turns black although
  // its colour is white.
  argb[13] = 0x80FF8040;
  argb[14] = 0x00FFFFFF;
  PicBtnData d;
  d.normalPicture = fixtures::EncodePngRgba(12, 6, argb);
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(d));
  ASSERT_NE(f.button(), nullptr);
  // Opaque despite the translucent pixels, because without a transparent colour the button fills
  // its whole rectangle, black where the picture adds nothing.
  EXPECT_TRUE(f.button()->Opaque());

  // Starts all black at the button's size. The 12 x 6 picture is then laid in at the top left,
  // neither centred nor stretched, so columns 12 to 19 and rows 6 to 9 stay black.
  std::vector<std::uint32_t> expected(20 * 10, 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * 12 + x];
      const double a = (p >> 24) / 255.0;
      const auto ch = [&](int shift) {
        return static_cast<std::uint32_t>(std::lround(((p >> shift) & 0xFF) * a)) << shift;
      };
      expected[static_cast<std::size_t>(y) * 20 + x] = ch(16) | ch(8) | ch(0);
    }
  }
  EXPECT_TRUE(SamePixels(expected, f.Area(kButton), 20));

  // A picture larger than the button shows only its top-left part.
  const std::vector<std::uint32_t> big(30 * 15, 0xFF00C0FFu);
  f.Set(Own(ui::kPicBtnNormalPicture),
        rt::PropertyValue::FromBytes(fixtures::EncodePngRgba(30, 15, big)));
  EXPECT_TRUE(SamePixels(std::vector<std::uint32_t>(20 * 10, 0x0000C0FF), f.Area(kButton), 20));
  // The first pixel past the bottom right corner. The 30 x 15 picture would reach it if painting
  // were not cut to the button's bounds.
  EXPECT_EQ(f.Pixel(kButton.right, kButton.bottom), kFieldColor);
  // No picture at all: a black rectangle.
  f.Set(Own(ui::kPicBtnNormalPicture), rt::PropertyValue::FromBytes({}));
  EXPECT_TRUE(SamePixels(std::vector<std::uint32_t>(20 * 10, 0), f.Area(kButton), 20));
}

TEST(PicBtn, TheTransparentColourCutsTheShapeForPaintAndMouse) {
  // 16 x 10 on a 20 x 10 button: the left 4 columns magenta, the rest red, 4 columns uncovered.
  std::vector<std::uint32_t> argb(16 * 10, 0xFF000000u | kRed);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 4; ++x) argb[static_cast<std::size_t>(y) * 16 + x] = 0xFFFF00FF;
  PicBtnData d;
  d.normalPicture = fixtures::EncodePngRgba(16, 10, argb);
  // Red and blue are equal in magenta, so this number is the same in the channel order of a colour
  // value and in that of a pixel.
  d.transparentColor = 0x00FF00FF;  // magenta as a colour value
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(d));
  ASSERT_NE(f.button(), nullptr);
  EXPECT_FALSE(f.button()->Opaque());

  struct Case {
    int x;  // button column
    bool solid;
  };
  // The columns on both sides of each border: 0 and 3 are magenta, 4 and 15 red, 16 and 19 beyond
  // the picture. With a transparent colour set, the part the picture does not cover is outside the
  // shape too and shows the field, not black.
  const Case cases[] = {{0, false}, {3, false}, {4, true}, {15, true}, {16, false}, {19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const int x = kButton.left + c.x, y = kButton.top + 5;
    EXPECT_EQ(f.Pixel(x, y), c.solid ? kRed : kFieldColor);
    // Both counters run on through the loop, so each case compares differences. A click on a solid
    // column gives 1 click and nothing for the field; on a cut column it gives none, and the field
    // gets 2 events.
    const int clicks = f.clicks, field = f.FieldButtons();
    f.Down(x, y);
    f.Up(x, y);
    EXPECT_EQ(f.clicks - clicks, c.solid ? 1 : 0);
    EXPECT_EQ(f.FieldButtons() - field, c.solid ? 0 : 2);
  }
  // Without the colour the button is a plain rectangle again.
  f.Set(Own(ui::kPicBtnTransparentColor),
        rt::PropertyValue::Int(static_cast<std::int32_t>(ui::kPicBtnNoColor)));
  EXPECT_TRUE(f.button()->Opaque());
  EXPECT_EQ(f.Pixel(kButton.left, kButton.top), 0x00FF00FFu);
  EXPECT_EQ(f.Pixel(kButton.right - 1, kButton.top), 0u);
}

TEST(PicBtn, AClickHandlerMayCloseTheWindow) {
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(FourColours()));
  ASSERT_NE(f.button(), nullptr);
  // The window closes while the button is still handling the release, so whatever the button does
  // after raising the event must cope with being closed.
  f.runtime.Bind(probe::kWindowId, {kControlId, ui::kPicBtnClickedEvent,
                                    [&](rt::EventRecord&) { f.window->Close(); }});
  f.Down(kInX, kInY);
  f.Up(kInX, kInY);
  // Asked by id, because f.window may no longer point to a live window after Close.
  EXPECT_EQ(f.runtime.FindWindow(probe::kWindowId), nullptr);
}

TEST(PicBtn, ResizingRebuildsTheFaces) {
  Form f(ui::kPicBtnTypeName, kButton, ui::WritePicBtnData(FourColours()));
  ASSERT_NE(f.button(), nullptr);
  // The right edge moves from 28 to 38. The picture is not stretched: it keeps columns 0 to 19,
  // and column 25 lies in the added black part.
  f.Set(rt::kPropWidth, rt::PropertyValue::Int(30));
  // The 20-pixel picture, then black to the new right edge.
  EXPECT_EQ(f.Pixel(kButton.left + 19, kInY), kRed);
  EXPECT_EQ(f.Pixel(kButton.left + 25, kInY), 0u);
  // A resize rebuilds what is painted but must leave the stored data byte for byte the same.
  EXPECT_EQ(f.button()->AllData(), ui::WritePicBtnData(FourColours()));
}

// --- The transparent label --------------------------------------------------------------------

constexpr rt::Rect kLabel{4, 6, 60, 30};  // 56 x 24

// The label's area as it should look: the field's colour with the text drawn by the font at
// the centred origin.
std::vector<std::uint32_t> ExpectedLabel(const rt::Font& font, const std::string& text,
                                         std::uint32_t pixelColor) {
  // Drawn with the label's own font, so the comparison does not depend on which font the machine
  // provides; it checks the position, the colour and the untouched field around the text.
  const int w = kLabel.width(), h = kLabel.height();
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, kFieldColor);
  if (!text.empty()) {
    font.DrawLine(rt::XrgbView(px, w, h),
                  {(w - font.MeasureWidth(text)) / 2, (h - font.LineHeight()) / 2}, text,
                  pixelColor);
  }
  return px;
}

// `color` is a colour value, with red in its lowest byte, and not a framebuffer pixel. Alignment 1
// means centred on both axes, which ExpectedLabel assumes.
TransLabelData Centred(std::string caption, std::uint32_t color) {
  TransLabelData d;
  d.caption = std::move(caption);
  d.font = FontRecordBytes(-12);
  d.textColor = color;
  d.horizontalAlign = 1;
  d.verticalAlign = 1;
  return d;
}

TEST(TransLabel, DrawsTheCaptionCentredOverWhatLiesBeneath) {
  struct Case {
    const char* caption;
    std::uint32_t color, pixel;  // the colour value and the pixel it draws
  };
  // The second case fixes the channel order: the colour value 0x000000FF is red and draws the
  // pixel 0x00FF0000. White alone would look the same in either order.
  const Case cases[] = {{"打中：7", 0x00FFFFFF, 0x00FFFFFF}, {"Ag", 0x000000FF, 0x00FF0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Form f(ui::kTransLabelTypeName, kLabel, ui::WriteTransLabelData(Centred(c.caption, c.color)));
    ASSERT_NE(f.label(), nullptr);
    EXPECT_FALSE(f.label()->Opaque());
    const auto expected = ExpectedLabel(f.label()->font(), c.caption, c.pixel);
    // Guards against an empty comparison: if the font drew nothing, the expected area would be
    // plain field and a label that paints nothing would pass.
    EXPECT_NE(expected, std::vector<std::uint32_t>(expected.size(), kFieldColor));
    EXPECT_TRUE(SamePixels(expected, f.Area(kLabel), kLabel.width()));
  }
}

TEST(TransLabel, ACaptionWriteRepaintsEverythingBeneath) {
  Form f(ui::kTransLabelTypeName, kLabel,
         ui::WriteTransLabelData(Centred("共有：50 只", 0xFFFFFF)));
  ASSERT_NE(f.label(), nullptr);
  const rt::Font& font = f.label()->font();
  // A shorter text replaces a longer one. The label is not opaque and cannot wipe out its old
  // glyphs itself, so they only vanish if the field beneath is painted again first.
  f.Set(Own(ui::kLabelCaption), rt::PropertyValue::Text("1"));
  EXPECT_TRUE(SamePixels(ExpectedLabel(font, "1", 0xFFFFFF), f.Area(kLabel), kLabel.width()));

  // The same text again: the field beneath is repainted over the label's whole rectangle.
  const std::size_t fieldPaints = f.FieldPaints();
  const std::size_t presents = f.backend.presents().size();
  f.Set(Own(ui::kLabelCaption), rt::PropertyValue::Text("1"));
  EXPECT_GT(f.FieldPaints(), fieldPaints);
  ASSERT_GT(f.backend.presents().size(), presents);
  // The last present must carry exactly one dirty rectangle, the label's full bounds, and not just
  // the area of the text. The two ASSERTs make back() and dirty[0] valid to read.
  const auto& dirty = f.backend.presents().back().dirty;
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(dirty[0], kLabel);
  EXPECT_TRUE(SamePixels(ExpectedLabel(font, "1", 0xFFFFFF), f.Area(kLabel), kLabel.width()));

  // With no text nothing is drawn, so the plain field must be back; the colour passed to
  // ExpectedLabel plays no part here.
  f.Set(Own(ui::kLabelCaption), rt::PropertyValue::Text(""));
  EXPECT_TRUE(SamePixels(ExpectedLabel(font, "", 0), f.Area(kLabel), kLabel.width()));
}

TEST(TransLabel, TakesNoInput) {
  Form f(ui::kTransLabelTypeName, kLabel, ui::WriteTransLabelData(Centred("x", 0xFFFFFF)));
  ASSERT_NE(f.label(), nullptr);
  f.Down(kLabel.left + 10, kLabel.top + 10);
  f.Up(kLabel.left + 10, kLabel.top + 10);
  // The press and the release both pass through the label, even though it is visible and enabled.
  EXPECT_EQ(f.FieldButtons(), 2);
}

TEST(TransLabel, PlacesTheLineByBothAlignments) {
  Form f(ui::kTransLabelTypeName, kLabel, ui::WriteTransLabelData(Centred("Wide text", 0)));
  ASSERT_NE(f.label(), nullptr);
  const rt::Font& font = f.label()->font();
  const int tw = font.MeasureWidth("Wide text"), lh = font.LineHeight();
  const int w = kLabel.width(), h = kLabel.height();
  struct Case {
    int horizontal, vertical;
    rt::Point origin;
  };
  const Case cases[] = {{0, 0, {0, 0}},
                        {1, 1, {(w - tw) / 2, (h - lh) / 2}},
                        {2, 2, {w - tw, h - lh}},
                        {2, 0, {w - tw, 0}}};
  for (const Case& c : cases) {
    f.Set(Own(ui::kLabelHorizontalAlign), rt::PropertyValue::Int(c.horizontal));
    f.Set(Own(ui::kLabelVerticalAlign), rt::PropertyValue::Int(c.vertical));
    EXPECT_EQ(f.label()->TextOrigin(), c.origin) << c.horizontal << "," << c.vertical;
  }
}

TEST(TransLabel, UsesTheStoredFontOrTheDefaultGuiFont) {
  Form f(ui::kTransLabelTypeName, kLabel, ui::WriteTransLabelData(Centred("x", 0)));
  ASSERT_NE(f.label(), nullptr);
  EXPECT_EQ(f.label()->font().record(), rt::FontRecord::Parse(FontRecordBytes(-12)));
  // Three bytes cannot be a font record. The write is still accepted, and the label falls back to
  // the default GUI font; the valid record written afterwards takes effect again.
  const std::uint8_t notARecord[] = {1, 2, 3};
  f.Set(Own(ui::kLabelFont), rt::PropertyValue::FromBytes(notARecord));
  EXPECT_EQ(f.label()->font().record(), rt::Font::DefaultGui()->record());
  f.Set(Own(ui::kLabelFont), rt::PropertyValue::FromBytes(FontRecordBytes(-20)));
  EXPECT_EQ(f.label()->font().record().height, -20);
}

// --- Both in the game's form -----------------------------------------------------------------

// The game's window with its real media: the button over the field, the label over the field.
struct GameForm {
  // Works like Form but loads the real main window, without a probe or a log. A failed load leaves
  // `window` null, so tests assert on it first. The handler captures `this`, so the object must
  // not move.
  GameForm() {
    ui::RegisterFormControlTypes(runtime.controlTypes());
    ui::FormHandlers handlers;
    handlers.restartClicked = [this](rt::EventRecord&) { ++clicks; };
    window = runtime.LoadWindow(ui::MainWindowForm(handlers));
    if (window != nullptr) runtime.Delay(1);
  }
  std::vector<std::uint32_t> Area(rt::Rect r) const {
    std::vector<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        out.push_back(window->framebuffer().at(x, y));
    return out;
  }
  void Move(rt::Point p) {
    backend.ScheduleMove(backend.now() + 1, p);
    runtime.Delay(2);
  }

  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  rt::Window* window = nullptr;
  int clicks = 0;
};

// The picture's opaque pixels as framebuffer values.
std::vector<std::uint32_t> OpaquePixels(std::span<const std::uint8_t> png) {
  // Masks the alpha off without blending, so the result matches the screen only where the picture
  // is fully opaque. A picture that cannot be loaded gives an empty vector, which the caller's
  // size check catches.
  sprite::SpritePicture picture;
  std::vector<std::uint32_t> out;
  if (!picture.LoadFromBytes(png, sprite::kNoColorKey, false)) return out;
  for (std::uint32_t p : picture.frame(0).pixels) out.push_back(p & 0x00FFFFFF);
  return out;
}

TEST(GameForm, TheRestartButtonShowsItsTwoPicturesAndClicksOnce) {
  GameForm g;
  ASSERT_NE(g.window, nullptr);
  const rt::Rect bounds = g.runtime.FindControl(ui::kRestartButton)->bounds();
  const std::vector<std::uint32_t> normal = OpaquePixels(ui::media::RestartPictureNormal());
  const std::vector<std::uint32_t> hover = OpaquePixels(ui::media::RestartPictureHover());
  // The picture must cover the button exactly; otherwise its pixels could not be compared one to
  // one with the screen area.
  ASSERT_EQ(normal.size(), static_cast<std::size_t>(bounds.width()) * bounds.height());
  // If both pictures were the same, the hover check below would pass without the button reacting
  // at all.
  ASSERT_NE(normal, hover);
  EXPECT_TRUE(SamePixels(normal, g.Area(bounds), bounds.width()));
  const rt::Point inside{bounds.left + 100, bounds.top + 60};
  g.Move(inside);
  EXPECT_TRUE(SamePixels(hover, g.Area(bounds), bounds.width()));
  g.backend.ScheduleClick(g.backend.now() + 1, inside);
  g.runtime.Delay(2);
  EXPECT_EQ(g.clicks, 1);
  g.Move({bounds.left - 20, bounds.top - 20});
  EXPECT_TRUE(SamePixels(normal, g.Area(bounds), bounds.width()));
}

TEST(GameForm, TheScoreCaptionIsDrawnOverTheField) {
  GameForm g;
  ASSERT_NE(g.window, nullptr);
  auto* label = dynamic_cast<TransLabel*>(g.runtime.FindControl(ui::kScoreLabel));
  ASSERT_NE(label, nullptr);
  const rt::Rect r = label->bounds();
  // The label is hidden to capture the field alone, the caption is drawn onto that copy with the
  // label's own font, and the label is shown again for the comparison. This needs the field to
  // look the same in both captures.
  g.runtime.SetProperty(ui::kScoreLabel, rt::kPropVisible, rt::PropertyValue::Int(0));
  g.runtime.Delay(1);
  std::vector<std::uint32_t> expected = g.Area(r);  // the field alone
  const std::string caption = ui::kResetCaption;
  // The view writes straight into `expected`, so the vector must keep its size while it is drawn
  // on. The position assumes a caption centred both ways, the colour a white one.
  label->font().DrawLine(rt::XrgbView(expected, r.width(), r.height()),
                         {(r.width() - label->font().MeasureWidth(caption)) / 2,
                          (r.height() - label->font().LineHeight()) / 2},
                         caption, 0x00FFFFFF);
  g.runtime.SetProperty(ui::kScoreLabel, rt::kPropVisible, rt::PropertyValue::Int(1));
  g.runtime.Delay(1);
  EXPECT_TRUE(SamePixels(expected, g.Area(r), r.width()));
}

}  // namespace
