// CartoonObject: the object template control from which an animation box clones live objects.
//
// At run time a template is a hidden control that draws nothing: it keeps its settings
// (CartoonObjectData) and one decoded, untransformed picture, which the box copies when it
// clones. In design mode it previews the object: the picture with flip, turn, zoom, trend colour
// and light applied, animated on a 10 ms timer when PlayGIF is set and it has several frames,
// over a dotted white canvas with a red outline.
//
// Register the type with RegisterCartoonObjectType; the window loader then makes templates from
// their stored forms (cartoon_object_data.h). A stored form that is refused makes creation fail.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/control.h"
#include "runtime/core/units.h"
#include "sprite/cartoon_object_data.h"
#include "sprite/sprite_picture.h"

namespace sprite {

inline constexpr const char* kCartoonObjectTypeName = "CartoonObject";

class CartoonObject;

// Adds the "CartoonObject" type (request 1 create, request 9 convert texts) to the registry.
void RegisterCartoonObjectType(rt::ControlRegistry& registry);

// The template a UnitRef names, or null when that control is missing or of another type.
CartoonObject* FindCartoonObject(const rt::Runtime& runtime, rt::UnitRef unit);

class CartoonObject : public rt::Control {
 public:
  // Builds the template from already-read data (the factory reads the stored form first).
  CartoonObject(const rt::ControlInit& init, CartoonObjectData data);
  ~CartoonObject() override;

  // The settings as stored.
  const CartoonObjectData& data() const { return data_; }
  // The decoded picture (the rendered text when `text` is set); empty when nothing decodes. At
  // run time it is untransformed; in design mode the preview transforms are applied to it.
  const SpritePicture& picture() const { return picture_; }

  // Requests 2 to 6. EditCustomData asks the backend for a picture file (a platform without a
  // file chooser chooses nothing); a confirmed file's whole content becomes `picture` (an
  // unreadable one empties it) and the result says whether a file was confirmed. SetOwnProperty
  // stores the value with its limit and rebuilds the picture when the property shapes it (text,
  // TextColor, picture, AutoGetTransColor, TransparentColor, a 60-byte font; in design mode also
  // TrendColor while TrendDepth > 0, TrendDepth, light, zoom, angle, RotateFollow and TurnType).
  bool PropertyEnabled(int ownIndex) const override;
  bool EditCustomData() override;
  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;

  // Design mode: the dotted white canvas, the current frame blended in the middle with `alpha`
  // and a red 2-pixel frame just outside the picture. Nothing at run time.
  void Paint(const rt::PaintContext& ctx) override;
  // The preview timer (id 1, design mode): moves to the next frame once the current one has
  // been shown its delay (plus GIFDelay on frame 0).
  void OnTimer(int timerId) override;
  // Stops the preview timer.
  void OnDestroy() override;

  // --- Preview state (design mode) -----------------------------------------------------------
  // The frame the preview shows now (0 after every rebuild).
  std::int32_t previewFrame() const { return frameIndex_; }
  // Whether the preview timer runs.
  bool previewRunning() const { return timerRunning_; }
  // Runs the rebuild on content that is already decoded, as if LoadContent had produced
  // `decoded`: the design-mode transforms, the preview timer and frame index follow. The next
  // rebuild decodes the stored settings again. For content no decoder here makes (and tests).
  void RebuildFromDecoded(SpritePicture decoded);

  // The id of the preview timer and its period in ms.
  static constexpr int kPreviewTimerId = 1;
  static constexpr std::uint32_t kPreviewPeriodMs = 10;
  // The texts of request 3's file dialog.
  static constexpr const char* kChooseTitle = "请输入图片文件的名称:";
  static constexpr const char* kChooseFilter =
      "所有图片文件 (*.JPG;*.PNG;*.BMP;*.GIF;*.ICO;*.CUR)|*.JPG;*.PNG;*.BMP;*.GIF;*.ICO;*.CUR|"
      "JPG图片 (*.JPG)|*.JPG|PNG图片 (*.PNG)|*.PNG|BMP图片 (*.BMP)|*.BMP|GIF图片 (*.GIF)|*.GIF|"
      "图标 (*.ICO)|*.ICO|鼠标指针 (*.CUR)|*.CUR|所有文件 (*.*)|*.*||";

 private:
  // Decodes the settings into picture_ and finishes the rebuild.
  void Rebuild();
  // Makes font_ from `font` when it is a 60-byte record, else drops it (the default GUI font).
  void MakeFont();
  // Starts the preview timer when it should run (design mode, several frames, PlayGIF), else
  // stops it.
  void UpdatePreviewTimer();

  CartoonObjectData data_;
  SpritePicture picture_;
  std::shared_ptr<const rt::Font> font_;  // null: the default GUI font
  bool timerRunning_ = false;
  std::int32_t frameIndex_ = 0;
  std::uint32_t frameStart_ = 0;  // tick at which the current preview frame began
};

}  // namespace sprite
