/*
 * Turns the window settings and the game's handlers into a window description, and registers the
 * control types it names. A helper per control fills that type's settings struct, serialises it to
 * stored bytes and passes them through Describe, which sets the fields they share. MainWindowForm
 * then carries over the window settings, appends the controls, gives their stacking and binds the
 * handlers that are set. The result is only data, so RegisterFormControlTypes must have run on the
 * registry before a window is built from it.
 */
#include "ui/main_window_form.h"

#include <span>

#include "animbox/box_properties.h"
#include "animbox/cartoon_box.h"
#include "runtime/base/le_bytes.h"
#include "runtime/core/cursors.h"
#include "runtime/text/font_record.h"
#include "sprite/cartoon_object.h"
#include "sprite/cartoon_object_data.h"
#include "ui/embedded_media.h"
#include "ui/pic_btn.h"
#include "ui/pic_btn_data.h"
#include "ui/trans_label.h"
#include "ui/trans_label_data.h"

namespace ui {
namespace {

rt::Bytes Copy(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// A 4-byte little-endian standard cursor id, as a MousePointer holds it.
rt::PropertyValue StandardPointer(std::int32_t id) {
  return rt::PropertyValue::FromBytes(rt::Le32Bytes(static_cast<std::uint32_t>(id)));
}

// Leaves the tab stop and mouse pointer at their defaults; a caller that needs others sets them on
// the returned description.
rt::ControlDescription Describe(const char* type, std::uint32_t id, rt::Rect bounds, bool visible,
                                rt::Bytes stored) {
  rt::ControlDescription d;
  d.typeName = type;
  d.controlId = id;
  d.bounds = bounds;
  d.visible = visible;
  d.storedData = std::move(stored);
  return d;
}

// The bounds equal the client size set in MainWindowForm, so the field covers the whole client
// area and the 1200 x 700 background is squeezed to 952 x 600.
rt::ControlDescription PlayField() {
  animbox::BoxProperties field;
  field.pic = Copy(media::FieldBackground());
  field.PicDrawMode = animbox::kPicStretched;
  rt::ControlDescription d = Describe(animbox::kCartoonBoxTypeName, kPlayFieldId,
                                      {0, 0, 952, 600}, true, animbox::WriteBoxProperties(field));
  d.tabStop = true;
  return d;
}

rt::ControlDescription LiveBirdTemplate() {
  sprite::CartoonObjectData bird;
  bird.angle = 90;  // straight to the right
  // The rectangle is left, top, right, bottom: 856 - 664 = 192 by 253 - 96 = 157, the size of
  // ShotBirdPicture, although this template stores no picture.
  return Describe(sprite::kCartoonObjectTypeName, kLiveBirdTemplateId, {664, 96, 856, 253}, false,
                  sprite::WriteCartoonObjectData(bird));
}

rt::ControlDescription ShotBirdTemplate() {
  sprite::CartoonObjectData shot;
  shot.angle = 180;  // straight down
  shot.TurnType = 2;  // upside down
  shot.picture = Copy(media::ShotBirdPicture());
  return Describe(sprite::kCartoonObjectTypeName, kShotBirdTemplateId, {664, 304, 856, 461},
                  false, sprite::WriteCartoonObjectData(shot));
}

rt::ControlDescription ScoreLabel() {
  TransLabelData label;
  label.caption = kResetCaption;
  rt::FontRecord font;
  font.height = -12;  // a 12-pixel character height
  font.weight = 400;
  const auto record = font.Serialize();
  label.font.assign(record.begin(), record.end());
  label.textColor = 0xFFFFFF;
  label.horizontalAlign = 1;
  label.verticalAlign = 1;
  return Describe(kTransLabelTypeName, kScoreLabelId, {656, 16, 936, 64}, true,
                  WriteTransLabelData(label));
}

rt::ControlDescription RestartButton() {
  PicBtnData button;
  button.normalPicture = Copy(media::RestartPictureNormal());
  button.hoverPicture = Copy(media::RestartPictureHover());
  // 597 - 358 = 239 and 581 - 456 = 125, exactly the size of both pictures. PicBtn does not scale,
  // so other bounds would crop them or leave an uncovered margin.
  rt::ControlDescription d = Describe(kPicBtnTypeName, kRestartButtonId, {358, 456, 597, 581},
                                      true, WritePicBtnData(button));
  d.mousePointer = StandardPointer(rt::kStandardHandId);
  return d;
}

}  // namespace

void RegisterFormControlTypes(rt::ControlRegistry& registry) {
  animbox::RegisterCartoonBoxType(registry);
  sprite::RegisterCartoonObjectType(registry);
  RegisterPicBtnType(registry);
  RegisterTransLabelType(registry);
}

rt::WindowDescription MainWindowForm(const FormHandlers& handlers,
                                     const MainWindowSettings& settings) {
  rt::WindowDescription w;
  w.windowId = kMainWindowId;
  w.title = settings.title;
  w.clientSize = {952, 600};
  w.outerSize = {settings.width, settings.height};
  // For any start position but 0, the default 1 included, the outer position stays unset and left
  // and top have no effect.
  if (settings.startPosition == 0) w.outerPosition = rt::Point{settings.left, settings.top};
  if (settings.hasIcon) w.icon = Copy(media::WindowIcon());
  if (settings.hasMusic) w.music = media::BackgroundMusic();  // embedded: lives for ever
  w.musicPlayCount = settings.musicPlayCount;
  w.escCloses = settings.escCloses;
  // Styles 1, 3 and 5 are the sizable frames; the buttons live in the system menu's bar.
  const int b = settings.borderStyle;
  w.resizable = b == 1 || b == 3 || b == 5;
  w.minimizeButton = settings.controlBox && settings.minimizeButton;
  w.maximizeButton = settings.controlBox && settings.maximizeButton;
  // 0xFF000000 marks the default colour, so the description's own background value is left as it
  // is.
  if (settings.backgroundColor != 0xFF000000u) {
    // A colour value holds red in its low byte; the window wants 0x00RRGGBB.
    const std::uint32_t c = settings.backgroundColor;
    // Swaps the outer bytes and keeps green in place: 0x00112233 becomes 0x00332211.
    w.backgroundColor = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }

  // Created from the last row of the layout to the first, then stacked from the top down.
  w.controls.push_back(PlayField());
  w.controls.push_back(LiveBirdTemplate());
  w.controls.push_back(ShotBirdTemplate());
  w.controls.push_back(ScoreLabel());
  w.controls.push_back(RestartButton());
  // Topmost first. The field has to come last, since it fills the client area and would otherwise
  // cover the label and the button.
  w.stacking = {kRestartButtonId, kScoreLabelId, kShotBirdTemplateId, kLiveBirdTemplateId,
                kPlayFieldId};

  // Unit 0 stands for the window itself; other values are control ids from the list above. Empty
  // handlers are skipped, so no binding ever holds a handler that cannot be called.
  auto bind = [&](std::uint32_t unit, std::int32_t index, const rt::EventHandler& handler) {
    if (handler) w.bindings.push_back({unit, index, handler});
  };
  bind(0, rt::kWindowCreatedEvent, handlers.windowCreated);
  bind(0, rt::kWindowDestroyingEvent, handlers.windowDestroying);
  bind(kRestartButtonId, kPicBtnClickedEvent, handlers.restartClicked);
  bind(kPlayFieldId, animbox::kObjectLeftButtonDownEvent, handlers.objectLeftButtonDown);
  bind(kPlayFieldId, animbox::kObjectLeftButtonUpEvent, handlers.objectLeftButtonUp);
  bind(kPlayFieldId, animbox::kObjectRightButtonUpEvent, handlers.objectRightButtonUp);
  bind(kPlayFieldId, animbox::kObjectHitBoundaryEvent, handlers.objectHitBoundary);
  return w;
}

}  // namespace ui
