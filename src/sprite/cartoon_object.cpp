/*
 * Turns an object template's settings into a decoded picture and keeps the two in step as
 * properties change. Creation and edits share one path: MakeFont, then Rebuild decodes data_,
 * RebuildFromDecoded applies the design-mode look, and UpdatePreviewTimer decides whether frames
 * advance. picture_ is derived from data_, so a changed setting is applied to a fresh decode and
 * effects never pile up. OnTimer then steps frameIndex_, measuring from frameStart_.
 */
#include "sprite/cartoon_object.h"

#include <utility>

#include "runtime/core/files.h"
#include "runtime/core/runtime.h"
#include "runtime/platform/clock.h"
#include "runtime/text/font_record.h"
#include "sprite/transforms.h"

namespace sprite {

void RegisterCartoonObjectType(rt::ControlRegistry& registry) {
  rt::ControlType type;
  type.name = kCartoonObjectTypeName;
  type.create = [](const rt::ControlInit& init) -> std::unique_ptr<rt::Control> {
    std::optional<CartoonObjectData> data = ReadCartoonObjectData(init.storedData);
    // Empty stored data still makes a template, with default settings; null comes only from a
    // stream the reader refuses.
    if (!data) return nullptr;
    return std::make_unique<CartoonObject>(init, std::move(*data));
  };
  type.convertTexts = [](std::span<const std::uint8_t> stored, const rt::TextConverter& convert) {
    return ConvertCartoonObjectTexts(stored, convert);
  };
  registry.Register(std::move(type));
}

CartoonObject* FindCartoonObject(const rt::Runtime& runtime, rt::UnitRef unit) {
  return dynamic_cast<CartoonObject*>(runtime.FindControl(unit));
}

CartoonObject::CartoonObject(const rt::ControlInit& init, CartoonObjectData data)
    : Control(init), data_(std::move(data)) {
  // The font has to exist before Rebuild, which hands font_ to the decoder for rendering text.
  MakeFont();
  Rebuild();
}

CartoonObject::~CartoonObject() = default;

void CartoonObject::MakeFont() {
  std::optional<rt::FontRecord> record = rt::FontRecord::Parse(data_.font);
  font_ = record ? rt::Font::Create(*record) : nullptr;
}

void CartoonObject::Rebuild() {
  SpritePicture decoded;
  // Content that does not load leaves the picture empty, and an empty picture is then what the
  // template holds: the answer changes nothing here.
  static_cast<void>(decoded.LoadContent(data_.picture, data_.TransparentColor,
                                        data_.AutoGetTransColor != 0, data_.text, font_.get(),
                                        static_cast<std::uint32_t>(data_.TextColor)));
  RebuildFromDecoded(std::move(decoded));
}

void CartoonObject::RebuildFromDecoded(SpritePicture decoded) {
  picture_ = std::move(decoded);
  if (designMode()) {
    // The flip comes before the turn because the two do not commute: mirroring after a 30 degree
    // turn would look like a turn the other way.
    Flip(picture_, data_.TurnType);
    if (data_.RotateFollow != 0 && data_.angle != 0) {
      std::optional<SpritePicture> turned = Rotated(picture_, data_.angle);
      // A failed turn previews as an empty picture, not as the unturned one.
      picture_ = turned ? std::move(*turned) : SpritePicture{};
    }
    Zoom(picture_, data_.zoom, data_.zoom);
    ApplyTrendColor(picture_, static_cast<std::uint32_t>(data_.TrendColor), data_.TrendDepth);
    ApplyLight(picture_, data_.light);
  }
  UpdatePreviewTimer();
  frameIndex_ = 0;
  if (designMode()) Invalidate();
}

void CartoonObject::UpdatePreviewTimer() {
  // Only a design-mode template ever runs the timer, so a run-time one touches no window here.
  if (designMode() && picture_.frameCount() > 1 && data_.PlayGIF != 0) {
    SetTimer(kPreviewTimerId, kPreviewPeriodMs);
    timerRunning_ = true;
    // Also reached when the timer already runs, so after a rebuild frame 0 gets its full delay
    // again.
    frameStart_ = runtime().Now();
  } else {
    if (timerRunning_) KillTimer(kPreviewTimerId);
    timerRunning_ = false;
    frameStart_ = 0;
  }
}

bool CartoonObject::PropertyEnabled(int ownIndex) const {
  return CartoonObjectPropertyEditable(data_, ownIndex);
}

bool CartoonObject::EditCustomData() {
  std::optional<std::string> path = runtime().backend().ChooseFileToOpen(kChooseTitle, kChooseFilter);
  if (!path) return false;
  data_.picture = rt::ReadFileBytes(*path);
  Rebuild();
  return true;
}

void CartoonObject::SetOwnProperty(int ownIndex, const rt::PropertyValue& value) {
  // Taken before the write so the comparisons below see the value after its limit: with angle at
  // 360, writing 400 is stored as 360 and causes no rebuild.
  struct {
    std::int32_t TextColor, light, angle, RotateFollow;
  } const old{data_.TextColor, data_.light, data_.angle, data_.RotateFollow};
  SetCartoonObjectProperty(data_, ownIndex, value);
  const bool design = designMode();
  switch (ownIndex) {
    case kObjText:
    case kObjPicture:
    case kObjAutoGetTransColor:
    case kObjTransparentColor:
      Rebuild();
      break;
    case kObjTextColor:
      if (data_.TextColor != old.TextColor) Rebuild();
      break;
    case kObjFont:
      // Only a whole record makes a font (and a new picture); anything else is stored and
      // leaves text to the default GUI font from the next rebuild on.
      MakeFont();
      if (font_) Rebuild();
      break;
    case kObjTrendColor:
      // At depth 0 the colour is only stored; raising TrendDepth later rebuilds and picks it up.
      if (design && data_.TrendDepth > 0) Rebuild();
      break;
    case kObjTrendDepth:
    case kObjZoom:
    case kObjTurnType:
      if (design) Rebuild();
      break;
    case kObjLight:
      if (design && data_.light != old.light) Rebuild();
      break;
    case kObjAngle:
      if (design && data_.angle != old.angle) Rebuild();
      break;
    case kObjRotateFollow:
      if (design && data_.RotateFollow != old.RotateFollow) Rebuild();
      break;
    case kObjPlayGIF:
      // The picture and frameIndex_ stay, so switching PlayGIF off freezes the preview on its
      // current frame.
      if (design) UpdatePreviewTimer();
      break;
    case kObjAlpha:
      // Paint reads alpha when it blends, so a repaint is enough.
      if (design) Invalidate();
      break;
    default:
      break;  // stored only
  }
}

rt::Bytes CartoonObject::AllData() const { return WriteCartoonObjectData(data_); }

std::optional<rt::PropertyValue> CartoonObject::GetOwnProperty(int ownIndex) const {
  return GetCartoonObjectProperty(data_, ownIndex);
}

void CartoonObject::OnTimer(int timerId) {
  if (timerId != kPreviewTimerId || !timerRunning_ || picture_.frameCount() <= 1) return;
  if (frameIndex_ < 0 || frameIndex_ >= picture_.frameCount()) frameIndex_ = 0;
  std::int64_t wait = picture_.frame(frameIndex_).delayMs;
  // Summed in 64 bits so a large GIFDelay cannot overflow. With a delay of 100 and GIFDelay 500,
  // frame 0 stays for 600 ms.
  if (frameIndex_ == 0) wait += data_.GIFDelay;
  const std::uint32_t now = runtime().Now();
  const std::uint32_t elapsed = now - frameStart_;  // unsigned: right across the wrap
  if (static_cast<std::int64_t>(elapsed) < wait) return;
  frameIndex_ = (frameIndex_ + 1) % picture_.frameCount();
  // Counts from now, not from when the frame was due, so a late tick advances one frame and missed
  // ones are not caught up.
  frameStart_ = now;
  Invalidate();
}

void CartoonObject::OnDestroy() {
  if (timerRunning_) KillTimer(kPreviewTimerId);
  timerRunning_ = false;
}

}  // namespace sprite
