// GIF87a and GIF89a pictures, animated ones included: one frame per image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sprite/sprite_picture.h"

namespace sprite {

// True for a block of at least 6 bytes starting with GIF87a or GIF89a.
bool LooksLikeGif(std::span<const std::uint8_t> bytes);
std::optional<SpritePicture> DecodeGif(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                       bool autoKey);

}  // namespace sprite
