// BMP, ICO and CUR files written byte by byte, for tests, benchmarks and fuzz seeds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fixtures {

struct BmpOptions {
  int bitCount = 24;       // 1, 4, 8, 16, 24 or 32
  bool topDown = false;    // negative height
  bool bitFields = false;  // BI_BITFIELDS masks (16 bits: 5-6-5; 32 bits: 8-8-8-8)
  int headerSize = 40;     // 12, 40, 108 or 124 (also 52 and 56)
  // BI_ALPHABITFIELDS (6): like bitFields, with an alpha mask stored after a 40-byte header.
  bool alphaBitFields = false;
  // Red, green, blue and alpha masks in place of the bit-field defaults; each channel is
  // scaled from 8 bits to its mask's width, rounded. Needs bitFields or alphaBitFields.
  std::optional<std::array<std::uint32_t, 4>> masks = std::nullopt;
  // Palette depths: store only the colours used (biClrUsed = their count) instead of all 2^n.
  bool shortPalette = false;
};

// The byte offset of the rows in a file from EncodeBmp (its bfOffBits).
std::size_t BmpPixelOffset(std::span<const std::uint8_t> bmp);

// From pixels 0xAARRGGBB. Depths up to 8 get a palette built from the colours present (the
// picture must then hold at most 2^bitCount colours).
std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const std::uint32_t> argb,
                                    const BmpOptions& options = {});

struct IconEntry {
  int width = 32;
  int height = 32;
  std::vector<std::uint32_t> argb = {};  // width * height pixels 0xAARRGGBB
  int bitCount = 32;                     // 32 (alpha), 24, 8, 4 or 1 (AND mask from alpha < 128)
  bool png = false;                      // store the entry as a PNG stream
  int hotspotX = 0;                      // cursors only
  int hotspotY = 0;
  bool zeroAlpha = false;   // 32 bits: every alpha byte written 0, the AND mask alone gives shape
  bool omitMask = false;    // leave the AND mask out (a 32-bit entry with alpha may)
  bool pngPalette = false;  // PNG entries: a palette image whose alpha lies in tRNS
};

// An ICO (cursor = false) or CUR file with the given entries, in order: the 6-byte header, the
// 16-byte entries, then each entry's data. One 32 x 32 32-bit entry gives the game's layout:
// 40 header + 4,096 pixel + 128 mask bytes = 4,264 at offset 22, 4,286 bytes in all.
// Entries of 8, 4 and 1 bits get a palette of the colours present (at most 2^bitCount).
std::vector<std::uint8_t> EncodeIconFile(std::span<const IconEntry> entries, bool cursor);

}  // namespace fixtures
