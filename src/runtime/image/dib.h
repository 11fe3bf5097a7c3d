// Device-independent bitmaps: the pixel data shared by BMP files and ICO/CUR entries.
//
// A DIB is an info header (BITMAPCOREHEADER of 12 bytes, BITMAPINFOHEADER of 40, or the
// 52, 56, 108 and 124-byte versions), an optional colour table, optional bit-field masks, and
// the rows, each padded to a multiple of 4 bytes. A positive height stores the bottom row
// first, a negative one the top row first. Supported: 1, 4 and 8 bits with a palette; 16 and
// 32 bits plain (5-5-5 and 8-8-8-x) or with bit-field masks; 24 bits plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/image/bitmap.h"

namespace rt {

struct DibOptions {
  // Where the rows start, counted from the start of the info header; 0 means right after the
  // colour table (and masks). BMP files give it through their file header.
  std::size_t pixelOffset = 0;
  // ICO/CUR entries: the header's height counts the colour rows and the 1-bit AND mask
  // together; the mask follows the colour rows and its set bits are transparent.
  bool iconMask = false;
};

std::optional<Bitmap> DecodeDib(std::span<const std::uint8_t> dib, const DibOptions& options);

}  // namespace rt
