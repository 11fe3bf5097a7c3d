// JPEG decoding through libjpeg: baseline and progressive, YCbCr, RGB, grey, CMYK and YCCK.
//
// Errors return through libjpeg's error manager and give a refusal; library messages are never
// shown. Data that ends before the image is complete (libjpeg's premature-end warning, or a
// scan cut short by the next marker) counts as a failure (kJpegDataEnded), not a partial
// picture, and so does a file that ends before its end-of-image marker. The header's size is
// checked against limits.h before decompression starts, a file may hold at most kMaxJpegScans
// scans (kJpegTooManyScans), and libjpeg's working memory is bounded (kJpegWorkMemory); any
// other complaint of libjpeg's is kJpegLibraryError.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"
#include "runtime/image/bitmap.h"

namespace rt {

// Most scans one file may hold. A legitimate progressive file has about ten; a file of
// thousands of tiny scans costs a full pass over the picture for each one.
inline constexpr int kMaxJpegScans = 1000;

// True when the bytes start with FF D8 FF: the start-of-image marker and the next marker's
// first byte.
[[nodiscard]] bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);

// The picture as 0xAARRGGBB with alpha 255 everywhere, top row first; the reason when the bytes
// are not a complete JPEG this reader accepts. Grey files give three equal colours. CMYK and
// YCCK files are read as inverted inks (255 = no ink) when they carry Adobe's APP14 segment,
// as Adobe's applications write them, and as plain ink amounts otherwise; each colour is then
// (255 - ink) * (255 - black) / 255.
[[nodiscard]] Decoded<Bitmap> DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace rt
