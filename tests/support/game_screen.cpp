/*
 * Builds expected window pictures in memory and rescales them by whole factors for comparison with
 * a screen image. The background render gives the full field; the label render crops the label's
 * rectangle from the image it is handed and draws on that copy, so its backdrop is whatever the
 * caller passed. The two scaling functions depend on their input alone and return an empty image
 * when it is empty or the factor is below 1.
 */
#include "support/game_screen.h"

#include "animbox/box_background.h"
#include "animbox/box_properties.h"
#include "runtime/text/font.h"
#include "runtime/text/font_record.h"
#include "ui/embedded_media.h"

namespace testing_support {

ScreenImage FieldBackgroundRender() {
  const animbox::BackgroundLayer layer =
      animbox::BuildBackground(kFieldWidth, kFieldHeight, animbox::kDefaultColorValue,
                               ui::media::FieldBackground(), animbox::kPicStretched);
  return ScreenImage{layer.width(), layer.height(), layer.pixels()};
}

ScreenImage LabelRender(const ScreenImage& background, const std::string& caption) {
  ScreenImage out = background.Crop(kLabel);
  rt::FontRecord record;
  record.height = -12;
  record.weight = 400;
  const auto font = rt::Font::Create(record);
  // A caption 101 pixels wide starts at (280 - 101) / 2 = 89, the odd pixel falling on the right.
  const int x = (kLabel.width - font->MeasureWidth(caption)) / 2;
  const int top = (kLabel.height - font->LineHeight()) / 2;
  font->DrawLine(rt::XrgbView(out.pixels, out.width, out.height), {x, top}, caption,
                 0x00FFFFFFu);
  return out;
}

ScreenImage Enlarged(const ScreenImage& image, int factor) {
  ScreenImage out;
  if (image.empty() || factor < 1) return out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.at(x / factor, y / factor));
  return out;
}

ScreenImage Reduced(const ScreenImage& image, int factor) {
  ScreenImage out;
  if (image.empty() || factor < 1) return out;
  out.width = image.width / factor;
  out.height = image.height / factor;
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.at(x * factor, y * factor));
  return out;
}

}  // namespace testing_support
