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

  // Requests 2 to 6.
  bool PropertyEnabled(int ownIndex) const override;
  bool EditCustomData() override;
  void SetOwnProperty(int ownIndex, const rt::PropertyValue& value) override;
  rt::Bytes AllData() const override;
  std::optional<rt::PropertyValue> GetOwnProperty(int ownIndex) const override;

  void Paint(const rt::PaintContext& ctx) override;
  void OnTimer(int timerId) override;
  void OnDestroy() override;

 private:
  // PLACEHOLDER: the template's owner adds its private members and helpers here.
  CartoonObjectData data_;
  SpritePicture picture_;
};

}  // namespace sprite
