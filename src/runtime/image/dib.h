// Device-independent bitmaps: the pixel data shared by BMP files and ICO/CUR entries.
//
// A DIB is an info header (BITMAPCOREHEADER of 12 bytes, BITMAPINFOHEADER of 40, or the
// 52, 56, 108 and 124-byte versions), an optional colour table, optional bit-field masks, and
// the rows, each padded to a multiple of 4 bytes. A positive height stores the bottom row
// first, a negative one the top row first. Supported: 1, 4 and 8 bits with a palette; 16 and
// 32 bits plain (5-5-5 and 8-8-8-x) or with bit-field masks; 24 bits plain.
//
// Each reader says why it refused a DIB (runtime/base/refusal.h): kDibHeaderCut, kDibPlanes,
// kDibFormat, the picture size reasons, kDibMasksCut, kDibPixelOffset, kDibTableCut, kDibRowsCut,
// kDibMaskScattered and, for icon entries, kIconMaskMissing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/base/refusal.h"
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

// The fixed fields of an info header, read without looking at the colour table or the rows.
struct DibHeader {
  std::uint32_t headerSize = 0;  // 12, 40, 52, 56, 108 or 124
  std::int64_t width = 0;
  std::int64_t height = 0;  // as stored: negative = top row first; icons: colour + mask rows
  int planes = 0;
  int bitCount = 0;
  std::uint32_t compression = 0;  // 0 BI_RGB, 3 BI_BITFIELDS, 6 BI_ALPHABITFIELDS (others refused)
  std::uint32_t colorsUsed = 0;   // colour-table entries; 0 = the full table for 1, 4 and 8 bits
};

// The header's fields, or kDibHeaderCut when the header size is not one of the known ones or
// the bytes end inside the header. The values themselves are not judged here.
[[nodiscard]] Decoded<DibHeader> ReadDibHeader(std::span<const std::uint8_t> dib);

// The picture's size as DecodeDib would give it (icons: without the mask rows), after the checks
// DecodeDib makes of the header, the tables and the rows before it decodes a pixel; the reason
// where one of them fails. DecodeDib may still fail later (a bit-field mask of scattered bits,
// a 32-bit icon entry without alpha whose mask is missing), but only at a cost its rows justify.
struct DibShape {
  int width = 0;
  int height = 0;
  int bitCount = 0;
};
[[nodiscard]] Decoded<DibShape> CheckDib(std::span<const std::uint8_t> dib,
                                         const DibOptions& options);

// The picture the DIB holds, top row first, 0xAARRGGBB with straight alpha; the reason when a
// field is unsupported or out of limits.h, or when a table, the rows or (for lower-depth icons)
// the AND mask do not fit in the given bytes. Nothing outside `dib` is ever read.
//  - Palette depths: colorsUsed entries (0 = 2^bitCount); an index past the table gives black.
//  - 16 and 32 bits: plain 5-5-5 and 8-8-8 or the header's bit-field masks; every mask must be
//    one contiguous run of bits and is scaled exactly to 8 bits (v * 255 / max, rounded).
//  - BMP alpha: only from an alpha mask (56-byte and larger headers, or BI_ALPHABITFIELDS),
//    and a picture whose alpha is 0 everywhere counts as opaque; otherwise alpha is 255.
//  - Icons (options.iconMask): 32-bit entries use their top byte as alpha unless it is 0
//    everywhere; then, and for every other depth, the AND mask decides (set bit = alpha 0).
//    A 32-bit entry with real alpha may lack its mask; any other entry without it fails.
//  - RLE4, RLE8 and embedded JPEG/PNG compressions are refused.
[[nodiscard]] Decoded<Bitmap> DecodeDib(std::span<const std::uint8_t> dib,
                                        const DibOptions& options);

}  // namespace rt
