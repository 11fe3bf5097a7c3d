#include "runtime/image/picture_decoder.h"

#include <new>

#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/jpeg_decoder.h"

namespace rt {

std::optional<Bitmap> DecodePicture(std::span<const std::uint8_t> bytes) {
  try {
    if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes);
    if (LooksLikeBmp(bytes)) return DecodeBmp(bytes);
    if (LooksLikeIconFile(bytes)) {
      if (std::optional<IconImage> icon = ReadBestIconImage(bytes)) return std::move(icon->image);
    }
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory left is a picture that does not decode.
  }
  return std::nullopt;
}

}  // namespace rt
