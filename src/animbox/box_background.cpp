// PLACEHOLDER: being written.
#include "animbox/box_background.h"
#include "animbox/cartoon_box.h"
namespace animbox {
std::uint32_t BackgroundFill(std::uint32_t backColor) { return backColor; }
std::vector<std::uint32_t> StretchSmooth(const rt::Bitmap&, int, int, std::uint32_t) { return {}; }
BackgroundLayer BuildBackground(int width, int height, std::uint32_t, std::span<const std::uint8_t>,
                                std::int32_t) {
  BackgroundLayer l;
  if (width <= 0 || height <= 0) return l;
  l.width = width;
  l.height = height;
  l.pixels.assign(static_cast<std::size_t>(width) * height, 0xF0F0F0);
  return l;
}
void ComposeArea(const ComposeTarget&, const rt::Rect&, const BackgroundLayer&,
                 std::span<const std::unique_ptr<SpriteObject>>) {}
void CartoonBox::RebuildBackground() {
  const rt::Size s = clientSize();
  background_ = BuildBackground(s.width, s.height, properties_.BackColor, properties_.pic,
                                properties_.PicDrawMode);
}
void CartoonBox::EnsureBackground() {
  const rt::Size s = clientSize();
  if (background_.empty() || background_.width != s.width || background_.height != s.height)
    RebuildBackground();
}
}  // namespace animbox
