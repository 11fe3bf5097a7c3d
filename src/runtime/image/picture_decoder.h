// The platform's picture decoder: every picture format the sprite engine does not decode itself.
//
// The format is told from the first bytes alone; a file name never plays a part:
//   FF D8 FF          JPEG (baseline and progressive; colour, grey, CMYK)
//   "BM"              BMP (1, 4, 8, 16, 24, 32 bits; plain and bit-field forms; either row order)
//   00 00 01 00       ICO  \ the entry the platform would show: the largest image,
//   00 00 02 00       CUR  / and of equal sizes the one with the most bits per pixel
// Anything else, and any file that fails to decode or claims a size beyond limits.h, gives
// nothing, and so does a failed allocation. Decoding never reads outside the given bytes.
//
// DecodePicture is what the rest of the program sees (the box's background, pictures of other
// formats): silent, nothing or a bitmap. ReadPlatformPicture is the same decode with the reason
// of a refusal (kEmptyInput, kUnknownFormat, kOutOfMemory, or the format reader's own).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/base/refusal.h"
#include "runtime/image/bitmap.h"

namespace rt {

// The picture of a JPEG, BMP, ICO or CUR file, or why it was refused.
[[nodiscard]] Decoded<Bitmap> ReadPlatformPicture(std::span<const std::uint8_t> bytes);

// ReadPlatformPicture without the reason.
[[nodiscard]] std::optional<Bitmap> DecodePicture(std::span<const std::uint8_t> bytes);

}  // namespace rt
