// BMP files: the 14-byte "BM" file header followed by a DIB (see dib.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/image/bitmap.h"

namespace rt {

bool LooksLikeBmp(std::span<const std::uint8_t> bytes);
std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t> bytes);

}  // namespace rt
