// JPEG decoding through libjpeg: baseline and progressive, YCbCr, grey, CMYK and YCCK.
//
// Errors return through libjpeg's error manager and give nothing. Data that ends before the
// image is complete (libjpeg's premature-end warning) counts as a failure, not a partial
// picture. The header's size is checked against limits.h before decompression starts, and a
// progressive file may hold at most kMaxJpegScans scans.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/image/bitmap.h"

namespace rt {

inline constexpr int kMaxJpegScans = 1000;

bool LooksLikeJpeg(std::span<const std::uint8_t> bytes);
std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace rt
