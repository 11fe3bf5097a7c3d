// LoadFromBytes and LoadContent: the format is told from the first bytes of the block.
#include "sprite/picture_loading.h"

#include <algorithm>
#include <new>

#include "runtime/base/straight_alpha.h"
#include "runtime/image/picture_decoder.h"
#include "runtime/image/png_chunks.h"
#include "sprite/gif_decoder.h"
#include "sprite/png_decoder.h"

namespace sprite {
namespace {

// The platform decoder's bitmap as a one-frame opaque picture. Alpha that the bitmap carries
// (icons and cursors) is composed onto black, as drawing the bitmap onto a cleared canvas would.
rt::Decoded<SpritePicture> FromPlatformBitmap(const rt::Bitmap& bitmap, std::uint32_t keyColor,
                                              bool autoKey) {
  const rt::ConstArgbView from = bitmap.view();
  if (from.empty()) return rt::Refusal::kPictureSideZero;
  SpriteFrame frame;
  frame.pixels.resize(static_cast<std::size_t>(from.width()) *
                      static_cast<std::size_t>(from.height()));
  const SpriteView to(frame.pixels, from.width(), from.height());
  for (std::int32_t y = 0; y < from.height(); ++y) {
    const std::span<const std::uint32_t> in = from.Row(y);
    std::transform(in.begin(), in.end(), to.Row(y).begin(),
                   [](std::uint32_t argb) { return rt::PixelOver(argb, 0); });
  }
  frame.colorKey = autoKey ? PixelToColor(frame.pixels[0]) : keyColor;
  std::vector<SpriteFrame> frames;
  frames.push_back(std::move(frame));
  return SpritePicture(from.width(), from.height(), std::move(frames));
}

}  // namespace

rt::Decoded<SpritePicture> DecodeSpritePicture(std::span<const std::uint8_t> bytes,
                                               std::uint32_t keyColor, bool autoKey,
                                               GifDecodeReport* gifReport) {
  if (bytes.empty()) return rt::Refusal::kEmptyInput;
  try {
    if (LooksLikeGif(bytes)) return DecodeGif(bytes, keyColor, autoKey, GifLimits{}, gifReport);
    if (rt::LooksLikePng(bytes)) return DecodePng(bytes, keyColor, autoKey);
    const rt::Decoded<rt::Bitmap> bitmap = rt::ReadPlatformPicture(bytes);
    if (!bitmap) return bitmap.refusal();
    return FromPlatformBitmap(*bitmap, keyColor, autoKey);
  } catch (const std::bad_alloc&) {
    return rt::Refusal::kOutOfMemory;
  }
}

bool SpritePicture::LoadFromBytes(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                  bool autoKey) {
  Clear();
  // A failure leaves the picture empty: nothing is taken over before the decode has succeeded.
  rt::Decoded<SpritePicture> decoded = DecodeSpritePicture(bytes, keyColor, autoKey);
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
