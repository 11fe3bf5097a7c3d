// The animation box as a control of a form: created from its stored data, its border and client
// area, property writes and their effects, the timer, size changes and destruction.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "animbox_fixture.h"
#include "runtime/core/runtime.h"
#include "runtime/core/window.h"
#include "runtime/headless/headless_backend.h"
#include "runtime/text/font_record.h"

namespace {

using animbox::BoxProperties;
using animbox::CartoonBox;
using boxtest::kBox;
using boxtest::kBoxId;
using boxtest::kWindowId;

constexpr int Own(int ownIndex) { return rt::kFirstOwnProperty + ownIndex; }

// A window of 300 x 200 holding one box made from `stored` at `bounds`.
struct BoxForm {
  explicit BoxForm(const rt::Bytes& stored, rt::Rect bounds = rt::Rect::FromSize(20, 10, 100, 80))
      : backend(rt::HeadlessBackend::Options{}) {
    animbox::RegisterCartoonBoxType(runtime.controlTypes());
    rt::WindowDescription d;
    d.windowId = kWindowId;
    d.title = "form";
    d.clientSize = {300, 200};
    d.outerSize = {303, 226};
    d.musicPlayCount = 2;
    d.backgroundColor = 0x000000FF;  // blue around the box, so the box's own pixels show
    d.controls.push_back({animbox::kCartoonBoxTypeName, kBoxId, bounds, true, false, {}, {},
                          stored});
    window = runtime.LoadWindow(d);
    if (window != nullptr) box = animbox::FindCartoonBox(runtime, kBox);
  }
  std::uint32_t Pixel(int x, int y) const {
    return window->framebuffer().at(x, y);
  }

  rt::HeadlessBackend backend;
  rt::Runtime runtime{backend};
  rt::Window* window = nullptr;
  CartoonBox* box = nullptr;
};

BoxProperties Coloured(std::uint32_t backColor) {
  BoxProperties p;
  p.BackColor = backColor;
  return p;
}

TEST(BoxCreation, TakesItsPropertiesFromTheStoredForm) {
  BoxProperties p = Coloured(0x0000FF);  // red
  p.border = 3;
  p.PenStyle = 4;
  p.PenWidth = 7;
  p.PenColor = 0x102030;
  p.BrushStyle = 9;
  p.BrushColor = 0x405060;
  p.TextColor = 0x708090;
  p.pic = {1, 2, 3};
  BoxForm f(animbox::WriteBoxProperties(p));
  ASSERT_NE(f.box, nullptr);
  EXPECT_EQ(f.box->properties(), p);
  EXPECT_EQ(f.box->AllData(), animbox::WriteBoxProperties(p));
  const auto pic = f.runtime.GetProperty(kBox, Own(animbox::kBoxPic));
  ASSERT_TRUE(pic.has_value());
  EXPECT_EQ(pic->kind(), rt::PropertyValue::Kind::ByteBlock);
  EXPECT_EQ(std::vector<std::uint8_t>(pic->AsBytes().begin(), pic->AsBytes().end()), p.pic);
  // The tools are built from the stored values.
  ASSERT_TRUE(f.box->drawingTools().has_value());
  const animbox::DrawingTools& t = *f.box->drawingTools();
  EXPECT_EQ(t.pen.style, 4);
  EXPECT_EQ(t.pen.width, 7);
  EXPECT_EQ(t.pen.color, 0x102030u);
  EXPECT_EQ(t.brush.style, 9);
  EXPECT_EQ(t.brush.color, 0x405060u);
  EXPECT_FALSE(t.font.has_value());  // no record: the default font
  EXPECT_TRUE(f.box->timerRunning());
}

TEST(BoxCreation, ARefusedStoredFormFailsTheForm) {
  rt::Bytes stored = animbox::WriteBoxProperties({});
  stored[0] = 3;  // a newer version
  BoxForm f(stored);
  EXPECT_EQ(f.window, nullptr);
}

TEST(BoxCreation, NoStoredBytesGiveTheDefaults) {
  BoxForm f({});
  ASSERT_NE(f.box, nullptr);
  EXPECT_EQ(f.box->properties(), BoxProperties{});
}

TEST(BoxCreation, DesignModeBuildsNoToolsAndRunsNoTimer) {
  BoxForm host({});
  ASSERT_NE(host.window, nullptr);
  rt::ControlInit init;
  init.window = host.window;
  init.unit = {kWindowId, 0x16010099};
  init.bounds = rt::Rect::FromSize(0, 0, 50, 40);
  const rt::Bytes stored = animbox::WriteBoxProperties(Coloured(0x00FF00));
  init.storedData = stored;
  init.designMode = true;
  std::unique_ptr<CartoonBox> box =
      CartoonBox::Create(init, std::make_shared<animbox::RepaintThrottle>());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->timerRunning());
  EXPECT_FALSE(box->drawingTools().has_value());
  // The properties still behave as stored, and the background exists for the designer.
  EXPECT_EQ(box->properties().BackColor, 0x00FF00u);
  EXPECT_EQ(box->background().width(), 50);
  box->SetOwnProperty(animbox::kBoxPenColor, rt::PropertyValue::Int(5));
  EXPECT_EQ(box->properties().PenColor, 5u);
  EXPECT_FALSE(box->drawingTools().has_value());
  box->OnDestroy();
}

// Each border style insets the client area by its thickness and draws a frame there, ring by
// ring from the outside in, each ring in its top-left and its bottom-right colour (a sunken
// edge dark above and left, a raised one light); objects are placed from the client area's
// corner.
TEST(BoxBorder, InsetsTheClientAreaAndDrawsAFrame) {
  struct Ring {
    std::uint32_t topLeft, bottomRight;
  };
  constexpr std::uint32_t kShadow = 0xA0A0A0, kDark = 0x696969, kLight = 0xE3E3E3,
                          kWhite = 0xFFFFFF, kFace = rt::kButtonFaceColor, kLine = 0x646464;
  const std::vector<Ring> sunken = {{kShadow, kWhite}, {kDark, kLight}};
  const std::vector<Ring> raised = {{kLight, kDark}, {kWhite, kShadow}, {kFace, kFace}};
  std::vector<Ring> framed = raised;
  framed.insert(framed.end(), sunken.begin(), sunken.end());
  struct Case {
    std::int32_t border;
    std::vector<Ring> rings;
  };
  const Case cases[] = {{0, {}},
                        {1, sunken},
                        {2, raised},
                        {3, {{kShadow, kWhite}}},
                        {4, framed},
                        {5, {{kLine, kLine}}},
                        {9, {{kLine, kLine}}} /* clamped to 5 */,
                        {-2, {}} /* clamped to 0 */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    const int thickness = static_cast<int>(c.rings.size());
    BoxProperties p = Coloured(0x00FF00);  // green field
    BoxForm f(animbox::WriteBoxProperties(p));
    ASSERT_NE(f.box, nullptr);
    f.runtime.SetProperty(kBox, Own(animbox::kBoxBorder), rt::PropertyValue::Int(c.border));
    EXPECT_EQ(animbox::BorderThickness(f.box->properties().border), thickness);
    EXPECT_EQ(f.box->clientRect(), rt::Rect::FromSize(thickness, thickness, 100 - 2 * thickness,
                                                      80 - 2 * thickness));
    EXPECT_EQ(f.box->background().width(), 100 - 2 * thickness);
    const animbox::ObjectId id = f.box->CreateObject(nullptr, 0, 0, true, {});
    f.box->store().AddObjectPicture(id, boxtest::SolidPng(4, 4, 0xFFFF0000), -1, 10);  // red
    f.window->UpdateNow();
    // The box sits at (20, 10); its client corner at (20 + t, 10 + t) shows the object.
    EXPECT_EQ(f.Pixel(20 + thickness, 10 + thickness), 0xFF0000u);
    EXPECT_EQ(f.Pixel(20 + thickness + 4, 10 + thickness + 4), 0x00FF00u);
    for (int i = 0; i < thickness; ++i) {
      const Ring& ring = c.rings[static_cast<std::size_t>(i)];
      EXPECT_EQ(f.Pixel(20 + i, 50), ring.topLeft) << "left side of ring " << i;
      EXPECT_EQ(f.Pixel(60, 10 + i), ring.topLeft) << "top side of ring " << i;
      EXPECT_EQ(f.Pixel(119 - i, 50), ring.bottomRight) << "right side of ring " << i;
      EXPECT_EQ(f.Pixel(60, 89 - i), ring.bottomRight) << "bottom side of ring " << i;
    }
    EXPECT_EQ(f.Pixel(19, 50), 0x0000FFu);  // nothing drawn outside the control
  }
}

TEST(BoxProperties, WritesAreClampedAndTheToolsFollowThem) {
  BoxForm f({});
  ASSERT_NE(f.box, nullptr);
  ASSERT_TRUE(f.box->drawingTools().has_value());
  const animbox::DrawingTools& t = *f.box->drawingTools();
  f.runtime.SetProperty(kBox, Own(animbox::kBoxPenColor), rt::PropertyValue::Int(0x123456));
  f.runtime.SetProperty(kBox, Own(animbox::kBoxPenColor), rt::PropertyValue::Int(0x123456));
  EXPECT_EQ(t.pen.color, 0x123456u);
  f.runtime.SetProperty(kBox, Own(animbox::kBoxPenWidth), rt::PropertyValue::Int(40000));
  EXPECT_EQ(f.runtime.GetProperty(kBox, Own(animbox::kBoxPenWidth))->AsInt(), 32767);
  EXPECT_EQ(t.pen.width, 32767);
  f.runtime.SetProperty(kBox, Own(animbox::kBoxBrushColor), rt::PropertyValue::Int(0x00FF00));
  EXPECT_EQ(t.brush.color, 0x00FF00u);
  f.runtime.SetProperty(kBox, Own(animbox::kBoxPicDrawMode), rt::PropertyValue::Int(7));
  EXPECT_EQ(f.runtime.GetProperty(kBox, Own(animbox::kBoxPicDrawMode))->AsInt(), 3);

  rt::FontRecord record;
  record.height = -12;
  record.faceName = "Sans";
  const auto bytes = record.Serialize();
  f.runtime.SetProperty(kBox, Own(animbox::kBoxFont), rt::PropertyValue::FromBytes(bytes));
  ASSERT_TRUE(t.font.has_value());
  EXPECT_EQ(*t.font, record);
}

TEST(BoxProperties, PicDrawModeIsOfferedOnlyWithAPicture) {
  BoxForm f({});
  ASSERT_NE(f.box, nullptr);
  EXPECT_FALSE(f.box->PropertyEnabled(animbox::kBoxPicDrawMode));
  EXPECT_TRUE(f.box->PropertyEnabled(animbox::kBoxBackColor));
  f.runtime.SetProperty(kBox, Own(animbox::kBoxPic), rt::PropertyValue::FromBytes(rt::Bytes{7}));
  EXPECT_TRUE(f.box->PropertyEnabled(animbox::kBoxPicDrawMode));
}

// A background setting redraws the layer and the whole client area; the objects stay.
TEST(BoxProperties, ABackgroundWriteRepaintsTheWholeClientArea) {
  BoxForm f(animbox::WriteBoxProperties(Coloured(0x00FF00)));
  ASSERT_NE(f.box, nullptr);
  f.window->UpdateNow();
  EXPECT_EQ(f.Pixel(70, 50), 0x00FF00u);
  f.runtime.SetProperty(kBox, Own(animbox::kBoxBackColor), rt::PropertyValue::Int(0x0000FF));
  ASSERT_EQ(f.window->invalidAreas().size(), 1u);
  EXPECT_EQ(f.window->invalidAreas()[0], rt::Rect::FromSize(20, 10, 100, 80));
  f.window->UpdateNow();
  EXPECT_EQ(f.Pixel(70, 50), 0xFF0000u);  // colour value red = 0x00RRGGBB 0xFF0000
  EXPECT_EQ(f.Pixel(20, 10), 0xFF0000u);
  EXPECT_EQ(f.Pixel(119, 89), 0xFF0000u);
}

TEST(BoxSize, AResizedBoxGetsALayerOfItsNewSize) {
  BoxForm f(animbox::WriteBoxProperties(Coloured(0x00FF00)));
  ASSERT_NE(f.box, nullptr);
  f.runtime.SetProperty(kBox, rt::kPropWidth, rt::PropertyValue::Int(150));
  EXPECT_EQ(f.box->background().width(), 150);
  EXPECT_EQ(f.box->background().height(), 80);
  f.window->UpdateNow();
  EXPECT_EQ(f.Pixel(169, 50), 0x00FF00u);
}

// A client area of 0 x 0 has no layer and paints nothing, and objects in it are outside.
TEST(BoxSize, AnEmptyClientAreaPaintsNothingAndBreaksNothing) {
  for (const rt::Rect bounds : {rt::Rect::FromSize(20, 10, 0, 0), rt::Rect{20, 10, 15, 5}}) {
    BoxForm f(animbox::WriteBoxProperties(Coloured(0x00FF00)), bounds);
    ASSERT_NE(f.box, nullptr);
    EXPECT_TRUE(f.box->background().empty());
    EXPECT_EQ(f.box->clientSize(), (rt::Size{0, 0}));
    const animbox::ObjectId id = f.box->CreateObject(nullptr, 0, 0, true, {});
    f.box->store().AddObjectPicture(id, boxtest::SolidPng(4, 4, 0xFFFF0000), -1, 10);
    f.window->UpdateNow();
    f.runtime.Delay(100);  // the timer runs over it
    EXPECT_EQ(f.Pixel(20, 10), 0x0000FFu);
  }
  // A frame thicker than the box leaves no client area either.
  BoxProperties p = Coloured(0x00FF00);
  p.border = 4;
  BoxForm thin(animbox::WriteBoxProperties(p), rt::Rect::FromSize(20, 10, 6, 6));
  ASSERT_NE(thin.box, nullptr);
  EXPECT_EQ(thin.box->clientSize(), (rt::Size{0, 0}));
  thin.window->UpdateNow();
}

// Destroying the box frees its objects without events or sounds and stops its timer.
TEST(BoxDestruction, FreesObjectsSilently) {
  sprite::CartoonObjectData d;
  d.picture = boxtest::SolidPng(5, 5, 0xFF00FF00);
  d.DestroySound = {1, 2, 3};
  boxtest::BoxWindow w({d});
  ASSERT_NE(w.box, nullptr);
  int destroying = 0;
  w.OnBoxEvent(animbox::kObjectDestroyingEvent, [&](rt::EventRecord&) { ++destroying; });
  w.box->CreateObject(w.Template(0), 1, 1, true, {});
  w.box->CreateObject(w.Template(0), 9, 9, true, {});
  ASSERT_EQ(w.box->store().pool().entryCount(), 2u);  // the picture and the sound
  CartoonBox* box = w.box;
  w.runtime.DestroyControl(kBox);
  EXPECT_EQ(destroying, 0);
  EXPECT_TRUE(w.plays().empty());
  EXPECT_EQ(animbox::FindCartoonBox(w.runtime, kBox), nullptr);
  // Until the loop runs again the record is still there to read.
  EXPECT_FALSE(box->timerRunning());
  EXPECT_TRUE(box->store().objects().empty());
  EXPECT_EQ(box->store().pool().entryCount(), 0u);
  EXPECT_EQ(box->store().nextId(), 1);
  w.runtime.Delay(50);
}

}  // namespace
