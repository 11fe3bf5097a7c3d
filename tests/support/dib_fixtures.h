// BMP, ICO and CUR files written byte by byte, for tests, benchmarks and fuzz seeds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fixtures {

struct BmpOptions {
  int bitCount = 24;        // 1, 4, 8, 16, 24 or 32
  bool topDown = false;     // negative height
  bool bitFields = false;   // BI_BITFIELDS masks (16 bits: 5-6-5; 32 bits: 8-8-8-8)
  int headerSize = 40;      // 12, 40, 108 or 124
};

// From pixels 0xAARRGGBB. Depths up to 8 get a palette built from the colours present (the
// picture must then hold at most 2^bitCount colours).
std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const std::uint32_t> argb,
                                    const BmpOptions& options = {});

struct IconEntry {
  int width = 32;
  int height = 32;
  std::vector<std::uint32_t> argb;  // width * height pixels 0xAARRGGBB
  int bitCount = 32;                // 32 (alpha), 24, 8, 4 or 1 (AND mask from alpha < 128)
  bool png = false;                 // store the entry as a PNG stream
  int hotspotX = 0;                 // cursors only
  int hotspotY = 0;
};

// An ICO (cursor = false) or CUR file with the given entries, in order.
std::vector<std::uint8_t> EncodeIconFile(std::span<const IconEntry> entries, bool cursor);

}  // namespace fixtures
