// LoadFromBytes and LoadContent: the format is told from the first bytes of the block.
#include <algorithm>
#include <new>

#include "runtime/base/straight_alpha.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/gif_decoder.h"
#include "sprite/png_decoder.h"
#include "sprite/sprite_picture.h"

namespace sprite {
namespace {

// The platform decoder's bitmap as a one-frame opaque picture. Alpha that the bitmap carries
// (icons and cursors) is composed onto black, as drawing the bitmap onto a cleared canvas would.
std::optional<SpritePicture> FromPlatformBitmap(const rt::Bitmap& bitmap, std::uint32_t keyColor,
                                                bool autoKey) {
  if (bitmap.empty()) return std::nullopt;
  SpriteFrame frame;
  frame.pixels.resize(bitmap.pixels.size());
  std::transform(bitmap.pixels.begin(), bitmap.pixels.end(), frame.pixels.begin(),
                 [](std::uint32_t argb) { return rt::PixelOver(argb, 0); });
  frame.colorKey = autoKey ? PixelToColor(frame.pixels[0]) : keyColor;
  std::vector<SpriteFrame> frames;
  frames.push_back(std::move(frame));
  return SpritePicture(bitmap.width, bitmap.height, std::move(frames));
}

}  // namespace

bool SpritePicture::LoadFromBytes(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                  bool autoKey) {
  Clear();
  if (bytes.empty()) return false;
  std::optional<SpritePicture> decoded;
  try {
    if (LooksLikeGif(bytes)) {
      decoded = DecodeGif(bytes, keyColor, autoKey);
    } else if (LooksLikePng(bytes)) {
      decoded = DecodePng(bytes, keyColor, autoKey);
    } else if (std::optional<rt::Bitmap> bitmap = rt::DecodePicture(bytes)) {
      decoded = FromPlatformBitmap(*bitmap, keyColor, autoKey);
    }
  } catch (const std::bad_alloc&) {
    return false;  // the picture is still empty: nothing was taken over yet
  }
  if (decoded && !decoded->empty()) TakeFrom(&*decoded);
  return !empty();
}

bool SpritePicture::LoadContent(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                bool autoKey, std::string_view text, const rt::Font* font,
                                std::uint32_t textColor) {
  if (!text.empty()) return RenderText(text, font, textColor);
  return LoadFromBytes(bytes, keyColor, autoKey);
}

}  // namespace sprite
