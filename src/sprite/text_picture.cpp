#include "sprite/sprite_picture.h"
// PLACEHOLDER: being written.
namespace sprite {
bool SpritePicture::RenderText(std::string_view, const rt::Font*, std::uint32_t) {
  Clear();
  return false;
}
}  // namespace sprite
