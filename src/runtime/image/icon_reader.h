// ICO and CUR files: the window icon, cursors, and icon files loaded as pictures.
//
// A file is a 6-byte directory header (reserved 0, type 1 icon or 2 cursor, entry count), then
// 16-byte entries (width, height, colour count, reserved, planes or hot-spot x, bit count or
// hot-spot y, data size, data offset). Each entry's data is either a PNG stream or a DIB whose
// height counts the colour rows and the AND mask together (dib.h). 32-bit entries use their
// alpha bytes; when every alpha byte is 0, and for all lower depths, the AND mask decides
// (set bit = transparent). PNG entries keep their own alpha, tRNS included.
//
// An entry's data must lie after the directory and inside the file, and its DIB (with the AND
// mask it needs) inside the entry's byte count. The image's size is the DIB header's (or the
// PNG's): the directory's width and height bytes are often wrong and do not count.
//
// Reading is in two steps so that a file costs one picture at most: the directory and every
// entry's own header are read first (no pixel is decoded), the entry to show is chosen from
// them, and only that entry is decoded. An entry whose header fails its checks (a DIB that does
// not fit, a PNG whose chunks run past the entry or whose image data cannot fill its size) is
// left out of the choice; a chosen entry that then fails to decode gives nothing, and no other
// entry is tried in its place. A failed allocation gives nothing as well.
//
// The readers say why they refused (runtime/base/refusal.h): the directory's own reasons
// (kIconHeaderCut, kIconType, kIconEntryCount), and when no entry passes the first entry's
// (kIconEntryOutside, or its PNG's or DIB's). ReadBestIconImage is the silent form the window
// icon and cursors use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/base/refusal.h"
#include "runtime/image/bitmap.h"

namespace rt {

// Most entries a directory may list; real files hold a handful.
inline constexpr int kMaxIconEntries = 256;

// One entry as the directory and the entry's own header describe it.
struct IconEntry {
  std::span<const std::uint8_t> data;  // the entry's bytes, inside the file read
  bool png = false;
  int width = 0;     // from the DIB header or the PNG's IHDR
  int height = 0;    // picture rows (a DIB's mask rows not counted)
  int bitCount = 0;  // bits per pixel of the entry's data (32 for PNG entries)
  int hotspotX = 0;  // cursors: from the directory entry; icons: 0
  int hotspotY = 0;
};

struct IconDirectory {
  bool isCursor = false;
  std::vector<IconEntry> entries;  // the entries whose headers pass, in directory order
};

struct IconImage {
  Bitmap image;      // straight alpha, as decoded
  int hotspotX = 0;  // as the entry's
  int hotspotY = 0;
  int bitCount = 0;
};

// True for a block of at least 4 bytes starting 00 00 01 00 (icon) or 00 00 02 00 (cursor).
[[nodiscard]] bool LooksLikeIconFile(std::span<const std::uint8_t> bytes);

// The directory with every entry whose header passes; the reason when the directory itself is
// broken, or the first entry's when no entry passes. The entries' spans point into bytes.
[[nodiscard]] Decoded<IconDirectory> ReadIconDirectory(std::span<const std::uint8_t> bytes);

// The entry the platform shows: the largest area, then the most bits per pixel, then the first;
// null for a directory without entries.
[[nodiscard]] const IconEntry* PickIconEntry(const IconDirectory& directory);

// The entry's picture, or why it fails to decode.
[[nodiscard]] Decoded<IconImage> DecodeIconEntry(const IconEntry& entry);

// ReadIconDirectory, PickIconEntry, then DecodeIconEntry of that entry alone.
[[nodiscard]] Decoded<IconImage> ReadIconImage(std::span<const std::uint8_t> bytes);

// ReadIconImage without the reason: the image for a cursor or the window icon, or nothing.
[[nodiscard]] std::optional<IconImage> ReadBestIconImage(std::span<const std::uint8_t> bytes);

}  // namespace rt
