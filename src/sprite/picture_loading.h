// Decoding a whole file held in memory into a SpritePicture, with the reason of a refusal.
//
// This is SpritePicture::LoadFromBytes's own decode: the format is told from the first bytes
// (GIF87a/GIF89a -> DecodeGif, the PNG signature -> DecodePng, anything else ->
// rt::ReadPlatformPicture as one opaque frame) and the decoder's outcome stands, with no
// fallback. LoadFromBytes drops the reason and leaves the picture empty; tools and tests that
// want to know why a file was refused call DecodeSpritePicture.
//
//   rt::Decoded<sprite::SpritePicture> picture = sprite::DecodeSpritePicture(bytes, key, false);
//   if (!picture) std::printf("refused: %s\n", rt::RefusalText(picture.refusal()).data());
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"
#include "sprite/sprite_picture.h"

namespace sprite {

struct GifDecodeReport;

// The picture the bytes hold, keyed as LoadFromBytes keys it, or why it was refused
// (kEmptyInput, kOutOfMemory, or the format decoder's reason). A GIF also fills gifReport
// when one is given; it is left alone for other formats.
[[nodiscard]] rt::Decoded<SpritePicture> DecodeSpritePicture(std::span<const std::uint8_t> bytes,
                                                             std::uint32_t keyColor, bool autoKey,
                                                             GifDecodeReport* gifReport = nullptr);

}  // namespace sprite
