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
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/image/bitmap.h"

namespace rt {

// Most entries a directory may list; real files hold a handful.
inline constexpr int kMaxIconEntries = 256;

struct IconImage {
  Bitmap image;      // straight alpha, as decoded
  int hotspotX = 0;  // cursors: from the directory entry; icons: 0
  int hotspotY = 0;
  int bitCount = 0;  // bits per pixel of the entry's data (32 for PNG entries)
};

struct IconFile {
  bool isCursor = false;
  std::vector<IconImage> images;  // the entries that decoded, in directory order
};

bool LooksLikeIconFile(std::span<const std::uint8_t> bytes);

// Every entry that decodes; entries that fail are left out. Nothing when the directory itself
// is broken or no entry decodes.
std::optional<IconFile> ReadIconFile(std::span<const std::uint8_t> bytes);

// The entry the platform shows: the largest area, then the most bits per pixel, then the first.
const IconImage* PickIconImage(const IconFile& file);

// ReadIconFile then PickIconImage: the image for a cursor or the window icon.
std::optional<IconImage> ReadBestIconImage(std::span<const std::uint8_t> bytes);

}  // namespace rt
