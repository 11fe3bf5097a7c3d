// ICO and CUR files of one 32 x 32 image, 32 bits with alpha, in the classic DIB form:
// a 6-byte directory, one 16-byte entry, then a BITMAPINFOHEADER (height 64: colour rows and
// AND mask together), 32 x 32 BGRA rows bottom-up and the 128-byte AND mask (a set bit where
// the pixel is fully transparent). Image data 4,264 bytes at offset 22; 4,286 bytes in all.
#pragma once

#include <cstdint>
#include <vector>

#include "media/canvas.h"

namespace media {

inline constexpr int kIconSide = 32;
inline constexpr std::size_t kIconDataOffset = 22;
inline constexpr std::size_t kIconDataBytes = 40 + 32 * 32 * 4 + 32 * 4;
inline constexpr std::size_t kIconFileBytes = kIconDataOffset + kIconDataBytes;

// The image must be 32 x 32; throws std::invalid_argument otherwise.
std::vector<std::uint8_t> WriteIcon(const Image& image);
std::vector<std::uint8_t> WriteCursor(const Image& image, int hotspotX, int hotspotY);

}  // namespace media
