// The chunk framing of a PNG stream, walked in memory before a PNG library sees the bytes.
//
// A stream is the 8-byte signature, then chunks: a 4-byte big-endian length, a 4-byte type,
// that many data bytes and a 4-byte checksum, from IHDR to IEND. Libraries trust a chunk's
// stated length and allocate it before they find the data cut short, so both PNG readers walk
// the framing first and refuse a stream whose chunks do not fit. The walk reads lengths, types
// and the IHDR fields only; checksums and chunk contents are left to the library.
//
// This is also the one home of the PNG signature (LooksLikePng) and of the reading of libpng's
// error messages as refusals (PngLibraryRefusal), for both readers.
//
//   rt::Decoded<rt::PngOutline> outline = rt::CheckPngStream(bytes);
//   if (!outline) return outline.refusal();   // refused before libpng allocates anything
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/base/refusal.h"

namespace rt {

// The 8 bytes every PNG stream starts with.
inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};

// True for a block of at least 8 bytes starting with kPngSignature.
[[nodiscard]] bool LooksLikePng(std::span<const std::uint8_t> bytes);

// Largest factor by which deflate can expand its input (zlib's own figure is 1032:1).
inline constexpr std::size_t kMaxDeflateRatio = 1032;

// What the framing and the IHDR chunk say about a stream.
struct PngOutline {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 0;
  int colorType = 0;
  bool interlaced = false;
  std::size_t idatBytes = 0;  // the data bytes of every IDAT chunk together
};

// The outline of a PNG stream, or why not: kPngSignature when the signature is missing,
// kPngNoIhdr when the first chunk is not a 13-byte IHDR, kPngChunkPastEnd when a chunk's
// length is above 2^31 - 1 or runs past the end of the bytes, kPngNoIend when the bytes end
// before an IEND chunk. Bytes after IEND are not looked at.
[[nodiscard]] Decoded<PngOutline> ReadPngOutline(std::span<const std::uint8_t> bytes);

// The bytes of filtered rows the image data must inflate to (a filter byte before each row of
// each interlace pass); nothing for a bit depth or colour type PNG does not have.
[[nodiscard]] std::optional<std::size_t> PngFilteredBytes(const PngOutline& outline);

// True when the IDAT data can inflate to the image's filtered rows at all. A file claiming a
// size its compressed data cannot fill fails in the library anyway, but only after the rows
// have been allocated; this refuses it first, so a picture costs at most about kMaxDeflateRatio
// times its IDAT bytes.
[[nodiscard]] bool PngDataCanFill(const PngOutline& outline);

// ReadPngOutline, then the size the outline claims: PictureSizeRefusal's reasons, kPngBadHeader
// for a bit depth or colour type PNG does not have, kPngDataCannotFill when PngDataCanFill is
// false. What both readers check before libpng sees a stream.
[[nodiscard]] Decoded<PngOutline> CheckPngStream(std::span<const std::uint8_t> bytes);

// The refusal an error message of libpng's stands for ("IDAT: CRC error" is kPngChunkCrc):
// kPngChunkCrc, kPngDataEnded (the data or the image data ran out), kPngBadHeader (an IHDR
// complaint), kOutOfMemory, kPngBadImageData (zlib's and the row filters' complaints about
// IDAT), and kPngLibraryError for anything else.
[[nodiscard]] Refusal PngLibraryRefusal(std::string_view message);

}  // namespace rt
