// PNG decoding of sprite pictures through libpng's row interface.
//
// The result is always one frame with delayMs 0, at the file's width and height:
//   - 8-bit RGBA (and 16-bit, reduced to 8 bits a channel) keeps its alpha as transparency;
//   - grey with alpha keeps its alpha too, its grey copied into all three colours;
//   - RGB, palette and grey files are opaque; a tRNS chunk is not applied;
//   - 2-bit palette and grey files decode like the other depths (grey 1, 2, 4 -> 0..255 ramp);
//   - a bKGD chunk makes libpng compose the image onto that colour, which removes the alpha
//     (this composition does use a tRNS chunk) and gives opaque 24-bit or palette rows.
// The colour key is keyColor, or with autoKey the colour of the top-left pixel whatever its
// transparency. Any library error (bad signature, chunk or checksum, truncated data) ends the
// decode through libpng's long jump with everything freed and the refusal libpng's message
// stands for (rt::PngLibraryRefusal: kPngChunkCrc, kPngDataEnded, ...); a size beyond limits.h
// is refused before the pixel buffers are allocated, and so is a row of more than
// kMaxPngRowBytes at the file's own depth (libpng keeps two such rows while it reads): one side
// may be as long as the pixel limit allows where its rows fit, so 2^25 x 1 one-bit grey decodes
// while 16-bit RGBA rows end at 2,097,152 pixels.
//
// Before libpng sees the bytes their chunk framing is walked (runtime/image/png_chunks.h): a
// chunk whose stated length runs past the end of the data, a file without IEND, and a header
// claiming more rows than its IDAT bytes can inflate to (at most 1032 bytes a byte) give
// nothing (rt::CheckPngStream's reasons), so a picture costs at most about a thousand times
// its compressed data. Ancillary chunks libpng buffers or inflates are capped at 8 MiB each. A
// failed allocation gives kOutOfMemory. The PNG signature lives in png_chunks.h
// (rt::LooksLikePng).
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"
#include "sprite/sprite_picture.h"

namespace sprite {

// Longest row libpng may read for us, in the file's own bytes (width x bits a pixel / 8).
inline constexpr std::uint64_t kMaxPngRowBytes = std::uint64_t{16} << 20;

// The picture of a whole PNG file held in bytes, or why it does not decode completely.
[[nodiscard]] rt::Decoded<SpritePicture> DecodePng(std::span<const std::uint8_t> bytes,
                                                   std::uint32_t keyColor, bool autoKey);

}  // namespace sprite
