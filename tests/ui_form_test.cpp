// The main window's form: its layout, the controls' stored settings, the stacking and the event
// wiring, and the window it loads into on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "runtime/core/cursors.h"
#include "runtime/core/runtime.h"
#include "runtime/headless/headless_backend.h"
#include "sprite/cartoon_object.h"
#include "sprite/cartoon_object_data.h"
#include "sprite/sprite_picture.h"
#include "support/pixel_compare.h"
#include "ui/embedded_media.h"
#include "ui/form_ids.h"
#include "ui/main_window_form.h"
#include "ui/pic_btn.h"
#include "ui/pic_btn_data.h"
#include "ui/trans_label.h"
#include "ui/trans_label_data.h"

namespace {

using ui::media::Bytes;

// The embedded media are views, while the stored settings hold their bytes themselves, so the
// expected values need an owning copy to be compared by content.
rt::Bytes Copy(Bytes b) { return {b.begin(), b.end()}; }

// Returns a reference into w.controls, so w has to stay alive while it is used; the callers keep
// the description in a local. The id has to belong to one of the form's controls.
const rt::ControlDescription& Described(const rt::WindowDescription& w, std::uint32_t id) {
  auto it = std::find_if(w.controls.begin(), w.controls.end(),
                         [id](const rt::ControlDescription& c) { return c.controlId == id; });
  EXPECT_NE(it, w.controls.end()) << std::hex << id;
  return *it;
}

TEST(Form, LayoutInCreationOrderWithStacking) {
  const rt::WindowDescription w = ui::MainWindowForm({});
  struct Row {
    std::uint32_t id;
    const char* type;
    rt::Rect bounds;
    bool visible;
    bool tabStop;
    rt::StandardCursor pointer;
  };
  // Created from the last row of the layout to the first.
  const Row rows[] = {
      {ui::kPlayFieldId, "CartoonBox", {0, 0, 952, 600}, true, true, rt::StandardCursor::Arrow},
      {ui::kLiveBirdTemplateId, "CartoonObject", {664, 96, 856, 253}, false, false,
       rt::StandardCursor::Arrow},
      {ui::kShotBirdTemplateId, "CartoonObject", {664, 304, 856, 461}, false, false,
       rt::StandardCursor::Arrow},
      {ui::kScoreLabelId, "TransLabel", {656, 16, 936, 64}, true, false,
       rt::StandardCursor::Arrow},
      {ui::kRestartButtonId, "PicBtn", {358, 456, 597, 581}, true, false,
       rt::StandardCursor::Hand},
  };
  // The counts must match before the loop, which indexes both lists with the same i.
  ASSERT_EQ(w.controls.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const rt::ControlDescription& c = w.controls[i];
    SCOPED_TRACE(rows[i].type);
    EXPECT_EQ(c.controlId, rows[i].id);
    EXPECT_EQ(c.typeName, rows[i].type);
    EXPECT_EQ(c.bounds, rows[i].bounds);
    EXPECT_EQ(c.visible, rows[i].visible);
    EXPECT_FALSE(c.disabled);
    EXPECT_TRUE(c.tag.empty());
    EXPECT_EQ(c.tabStop, rows[i].tabStop);
    // The pointer is stored as a raw value and decoded here. A standard shape comes with a null
    // image, so both parts are checked.
    const rt::CursorShape shape = rt::CursorFromPointerValue(c.mousePointer);
    EXPECT_EQ(shape.standard, rows[i].pointer);
    EXPECT_EQ(shape.image, nullptr);
  }
  // Stacking lists the topmost control first, so it is the creation order reversed: the button
  // lies over everything and the field under everything.
  EXPECT_EQ(w.stacking, (std::vector<std::uint32_t>{ui::kRestartButtonId, ui::kScoreLabelId,
                                                    ui::kShotBirdTemplateId,
                                                    ui::kLiveBirdTemplateId, ui::kPlayFieldId}));
}

// Each control's stored bytes are read back with that control type's own reader. Where a whole
// struct is compared, the expected one starts from its defaults and only the named members are
// set, so a stray value in any other compared member fails too.
TEST(Form, StoredSettingsOfEachControl) {
  const rt::WindowDescription w = ui::MainWindowForm({});

  std::optional<animbox::BoxProperties> field =
      animbox::ReadBoxProperties(Described(w, ui::kPlayFieldId).storedData);
  ASSERT_TRUE(field);
  animbox::BoxProperties expectedField;
  expectedField.pic = Copy(ui::media::FieldBackground());
  expectedField.PicDrawMode = animbox::kPicStretched;
  EXPECT_TRUE(*field == expectedField) << "the field: all defaults but pic and PicDrawMode";

  std::optional<sprite::CartoonObjectData> live =
      sprite::ReadCartoonObjectData(Described(w, ui::kLiveBirdTemplateId).storedData);
  ASSERT_TRUE(live);
  sprite::CartoonObjectData expectedLive;
  expectedLive.angle = 90;
  EXPECT_TRUE(*live == expectedLive) << "the live bird: angle 90, no picture";

  std::optional<sprite::CartoonObjectData> shot =
      sprite::ReadCartoonObjectData(Described(w, ui::kShotBirdTemplateId).storedData);
  ASSERT_TRUE(shot);
  sprite::CartoonObjectData expectedShot;
  expectedShot.angle = 180;
  expectedShot.TurnType = 2;
  expectedShot.picture = Copy(ui::media::ShotBirdPicture());
  EXPECT_TRUE(*shot == expectedShot) << "the shot bird: angle 180, upside down, its picture";

  std::optional<ui::TransLabelData> label =
      ui::ReadTransLabelData(Described(w, ui::kScoreLabelId).storedData);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->caption, "共有：50 只，打中：0 只，跑了：0 只");
  EXPECT_EQ(label->textEffect, 0);
  EXPECT_EQ(label->textColor, 0xFFFFFFu);
  EXPECT_EQ(label->horizontalAlign, 1);
  EXPECT_EQ(label->verticalAlign, 1);
  EXPECT_EQ(label->wordWrap, 0);
  // The font is a record of its own inside the label's data and needs a second parse, which can
  // fail separately.
  std::optional<rt::FontRecord> font = rt::FontRecord::Parse(label->font);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->height, -12);
  EXPECT_EQ(font->weight, 400);
  // One sum covers the three style flags: a single one that is set makes it non-zero.
  EXPECT_EQ(font->italic + font->underline + font->strikeOut, 0);
  EXPECT_TRUE(font->faceName.empty());

  std::optional<ui::PicBtnData> button =
      ui::ReadPicBtnData(Described(w, ui::kRestartButtonId).storedData);
  ASSERT_TRUE(button);
  ui::PicBtnData expectedButton;
  expectedButton.normalPicture = Copy(ui::media::RestartPictureNormal());
  expectedButton.hoverPicture = Copy(ui::media::RestartPictureHover());
  EXPECT_TRUE(*button == expectedButton) << "a push button with two pictures and no key";
}

// Checks the default settings first and then what the form makes of them. Border style 2 gives a
// fixed frame and start position 1 leaves outerPosition empty, so the place is worked out at load
// time from the screen size.
TEST(Form, WindowSettings) {
  const ui::MainWindowSettings s;
  EXPECT_EQ(s.borderStyle, 2);
  EXPECT_EQ(s.startPosition, 1);
  EXPECT_FALSE(s.maximizeButton);
  EXPECT_TRUE(s.minimizeButton);
  const rt::WindowDescription w = ui::MainWindowForm({}, s);
  EXPECT_EQ(w.windowId, 0x52010001u);
  EXPECT_EQ(w.title, "打鸟");
  EXPECT_EQ(w.clientSize, (rt::Size{952, 600}));
  // The frame adds 3 pixels to the client width and 26 to its height. Centring uses this outer
  // size, not the client size.
  EXPECT_EQ(w.outerSize, (rt::Size{955, 626}));
  EXPECT_FALSE(w.outerPosition) << "centred, not at the stored 50, 50";
  EXPECT_EQ(w.icon, Copy(ui::media::WindowIcon()));
  // Addresses are compared because equal bytes would not tell a view from a copy. The icon above
  // is compared by content only.
  EXPECT_EQ(w.music.data(), ui::media::BackgroundMusic().data()) << "the embedded track, not a copy";
  EXPECT_EQ(w.music.size(), ui::media::BackgroundMusic().size());
  // A count of 0 means endless play: the load test below sees this track start with loop set.
  EXPECT_EQ(w.musicPlayCount, 0);
  EXPECT_TRUE(w.escCloses);
  EXPECT_FALSE(w.backgroundColor) << "the button face";
  EXPECT_FALSE(w.resizable) << "a fixed single frame";
  EXPECT_TRUE(w.minimizeButton);
  EXPECT_FALSE(w.maximizeButton);
  // Only two settings differ from the defaults, so the two results that flip can be put down to
  // them.
  ui::MainWindowSettings sizable;
  sizable.borderStyle = 1;
  sizable.maximizeButton = true;
  const rt::WindowDescription other = ui::MainWindowForm({}, sizable);
  EXPECT_TRUE(other.resizable);
  EXPECT_TRUE(other.maximizeButton);
}

// Checks the unit and event index of each binding and then calls its handler. The call shows that
// the right callback sits in the slot, which the numbers alone would not.
TEST(Form, BindsExactlyTheGivenHandlers) {
  std::vector<std::string> calls;
  // The name is captured by value because the parameter is gone once record returns. The list is
  // captured by reference, so all handlers append to the same one.
  auto record = [&calls](std::string name) {
    return [&calls, name](rt::EventRecord&) { calls.push_back(name); };
  };
  ui::FormHandlers h;
  h.windowCreated = record("created");
  h.windowDestroying = record("destroying");
  h.restartClicked = record("restart");
  h.objectLeftButtonDown = record("down");
  h.objectLeftButtonUp = record("up");
  h.objectRightButtonUp = record("right up");
  h.objectHitBoundary = record("boundary");
  const rt::WindowDescription w = ui::MainWindowForm(h);
  struct Expected {
    std::uint32_t unit;
    std::int32_t index;
    const char* name;
  };
  // Unit 0 is the window itself. Event indexes count per unit: index 0 stands for three different
  // events here, so an index means nothing without its unit.
  const Expected expected[] = {
      {0, 0, "created"},
      {0, 2, "destroying"},
      {ui::kRestartButtonId, 0, "restart"},
      {ui::kPlayFieldId, 0, "down"},
      {ui::kPlayFieldId, 2, "up"},
      {ui::kPlayFieldId, 3, "right up"},
      {ui::kPlayFieldId, 12, "boundary"},
  };
  // An exact count rules out extra bindings and keeps the indexing below in range.
  ASSERT_EQ(w.bindings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(w.bindings[i].unitId, expected[i].unit) << expected[i].name;
    EXPECT_EQ(w.bindings[i].eventIndex, expected[i].index) << expected[i].name;
    rt::EventRecord r;
    w.bindings[i].handler(r);
    EXPECT_EQ(calls.back(), expected[i].name);
  }
  ui::FormHandlers some;
  some.restartClicked = record("restart");
  EXPECT_EQ(ui::MainWindowForm(some).bindings.size(), 1u) << "an empty handler stays unbound";
}

// The form loaded headless, with handlers that log what reaches them.
struct LoadedForm {
  // The control types are registered before LoadWindow, which has to find the type names used in
  // the description. The created handler already runs inside LoadWindow: log is ready by then, but
  // window is still null. The handlers capture this, so a LoadedForm must not be copied or moved.
  explicit LoadedForm(rt::Size screen = {1024, 768}) : backend(Options(screen)) {
    ui::RegisterFormControlTypes(runtime.controlTypes());
    ui::FormHandlers h;
    h.windowCreated = [this](rt::EventRecord&) { log.push_back("created"); };
    h.windowDestroying = [this](rt::EventRecord&) { log.push_back("destroying"); };
    h.restartClicked = [this](rt::EventRecord&) { log.push_back("restart"); };
    h.objectLeftButtonDown = [this](rt::EventRecord& r) {
      log.push_back("down " + std::to_string(r.args[0]));
    };
    window = runtime.LoadWindow(ui::MainWindowForm(h));
  }
  // Static because it runs in the initialiser list, before the other members exist.
  static rt::HeadlessBackend::Options Options(rt::Size screen) {
    rt::HeadlessBackend::Options o;
    o.screen = screen;
    return o;
  }
  // Copies the pixels row by row, with right and bottom excluded, so a capture survives later
  // repaints. Call UpdateNow first, or the picture may be out of date.
  std::vector<std::uint32_t> Framebuffer(rt::Rect r) const {
    std::vector<std::uint32_t> out;
    const auto fb = window->framebuffer();
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out.push_back(fb.at(x, y));
    }
    return out;
  }

  // The backend is declared before the runtime that refers to it, so it is built first and
  // destroyed last.
  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  std::vector<std::string> log;
  rt::Window* window = nullptr;
};

// The outer size is 955 by 626. On 1024 by 768 that gives 69 / 2 = 34 and 142 / 2 = 71; on 900 by
// 500 it gives -55 / 2 = -27 and -126 / 2 = -63. Rounding down would give -28 instead.
TEST(MainWindow, LoadsCentredWithIconMusicAndItsControlsStacked) {
  struct Case {
    rt::Size screen;
    rt::Point outer;
  };
  // Halves truncated toward zero; a screen smaller than the window puts it partly off-screen.
  for (const Case& c : {Case{{1024, 768}, {34, 71}}, Case{{900, 500}, {-27, -63}}}) {
    LoadedForm form(c.screen);
    ASSERT_NE(form.window, nullptr);
    const rt::HeadlessBackend::WindowRecord* record = form.backend.window(1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->spec.outerPosition, c.outer);
    EXPECT_EQ(record->spec.title, "打鸟");
    EXPECT_FALSE(record->spec.resizable);
    EXPECT_FALSE(record->spec.maximizeButton);
    EXPECT_TRUE(record->icon.has_value());
    const auto plays = form.backend.recordingSound().plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].bytes, ui::media::BackgroundMusic().size());
    EXPECT_TRUE(plays[0].loop);
    std::vector<std::uint32_t> bottomUp;
    for (rt::Control* ctl : form.window->ControlsBottomUp()) bottomUp.push_back(ctl->unit().control);
    EXPECT_EQ(bottomUp, (std::vector<std::uint32_t>{ui::kPlayFieldId, ui::kLiveBirdTemplateId,
                                                    ui::kShotBirdTemplateId, ui::kScoreLabelId,
                                                    ui::kRestartButtonId}));
    EXPECT_EQ(form.log, (std::vector<std::string>{"created"}));
    // The field gets the focus on loading; it is the only control of the form with a tab stop.
    EXPECT_EQ(form.window->focus(), form.runtime.FindControl(ui::kPlayField));
  }
}

TEST(MainWindow, ButtonShowsItsPictureAboveTheFieldAndLabelTextOverIt) {
  LoadedForm form;
  ASSERT_NE(form.window, nullptr);
  form.window->UpdateNow();
  sprite::SpritePicture normal;
  ASSERT_TRUE(normal.LoadFromBytes(ui::media::RestartPictureNormal(), sprite::kNoColorKey, false));
  std::vector<std::uint32_t> expected;
  // The top byte is dropped so that only the three colour bytes are compared.
  for (std::uint32_t p : normal.frame(0).pixels) expected.push_back(p & 0x00FFFFFFu);
  // The last argument is the row width, 597 - 358 = 239. A match means the picture is drawn
  // unscaled, with nothing of the field showing through.
  EXPECT_TRUE(testing_support::SamePixels(expected, form.Framebuffer({358, 456, 597, 581}), 239));

  // The label draws white text over the field's picture: against the same area with an empty
  // caption, pixels change, and each changed one only grows brighter.
  const auto withText = form.Framebuffer({656, 16, 936, 64});
  form.runtime.SetProperty(ui::kScoreLabel, ui::kScoreLabelCaption, rt::PropertyValue::Text(""));
  form.window->UpdateNow();
  const auto beneath = form.Framebuffer({656, 16, 936, 64});
  int changed = 0;
  for (std::size_t i = 0; i < beneath.size(); ++i) {
    if (withText[i] == beneath[i]) continue;
    ++changed;
    // Each channel is compared by itself. As whole numbers 0x200000 exceeds 0x10FFFF, although two
    // of its channels got darker.
    for (int shift : {0, 8, 16}) {
      ASSERT_GE((withText[i] >> shift) & 0xFF, (beneath[i] >> shift) & 0xFF) << "pixel " << i;
    }
  }
  // The loop alone would also pass if no text were drawn at all; this asks for more than 300 of
  // the area's 280 x 48 = 13,440 pixels to change.
  EXPECT_GT(changed, 300);
}

// The times put the three inputs in order, and the log must show the same order. The click on the
// button adds no "down", so the field beneath does not see that press. No button-up handler is
// bound, so the release over the label leaves no entry.
TEST(MainWindow, RestartClickAndPressesOverTheLabelReachTheirHandlers) {
  LoadedForm form;
  ASSERT_NE(form.window, nullptr);
  form.backend.ScheduleClick(10, {477, 518});  // the button's middle
  form.backend.ScheduleClick(20, {790, 40});   // over the label: the field beneath takes it
  // Escape closes the window because the form sets escCloses; that logs "destroying" and leaves
  // the runtime without windows.
  form.backend.ScheduleKey(30, rt::Key::Escape);
  form.runtime.Run();
  EXPECT_EQ(form.log, (std::vector<std::string>{"created", "restart", "down 0", "destroying"}));
  EXPECT_TRUE(form.runtime.windows().empty());
}

}  // namespace
