#include "runtime/image/picture_decoder.h"

#include <new>

#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/jpeg_decoder.h"

namespace rt {

Decoded<Bitmap> ReadPlatformPicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return Refusal::kEmptyInput;
  try {
    if (LooksLikeJpeg(bytes)) return DecodeJpeg(bytes);
    if (LooksLikeBmp(bytes)) return DecodeBmp(bytes);
    if (LooksLikeIconFile(bytes)) {
      Decoded<IconImage> icon = ReadIconImage(bytes);
      if (!icon) return icon.refusal();
      return std::move(icon->image);
    }
  } catch (const std::bad_alloc&) {
    // A picture too large for the memory left is a picture that does not decode.
    return Refusal::kOutOfMemory;
  }
  return Refusal::kUnknownFormat;
}

std::optional<Bitmap> DecodePicture(std::span<const std::uint8_t> bytes) {
  return ReadPlatformPicture(bytes).ToOptional();
}

}  // namespace rt
