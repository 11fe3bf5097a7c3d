#include "runtime/image/icon_reader.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#include "runtime/image/dib.h"
#include "runtime/base/le_bytes.h"
#include "runtime/base/limits.h"
#include "runtime/image/png_chunks.h"

namespace rt {
namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

// Owns what libpng's simplified reader allocates; png_image_free is safe to repeat.
class PngImageReader {
 public:
  PngImageReader() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImageReader() { png_image_free(&image_); }
  PngImageReader(const PngImageReader&) = delete;
  PngImageReader& operator=(const PngImageReader&) = delete;

  png_image& image() { return image_; }

 private:
  png_image image_{};
};

DibOptions IconDibOptions() {
  DibOptions options;
  options.iconMask = true;
  return options;
}

// What libpng's simplified reader said when it failed.
Refusal LibraryRefusal(const png_image& image) { return PngLibraryRefusal(image.message); }

// A PNG entry, alpha kept (tRNS included), straight alpha as the 8-bit simplified API gives it.
Decoded<Bitmap> DecodePngEntry(std::span<const std::uint8_t> data) {
  PngImageReader reader;
  png_image& image = reader.image();
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    return LibraryRefusal(image);
  }
  if (const auto refused = PictureSizeRefusal(image.width, image.height)) return *refused;
  image.format = PNG_FORMAT_BGRA;
  std::optional<std::size_t> rowBytes = CheckedMul(image.width, 4);
  std::optional<std::size_t> total = rowBytes ? CheckedMul(*rowBytes, image.height) : std::nullopt;
  if (!total) return Refusal::kPictureTooLarge;
  Bitmap bitmap;
  bitmap.width = static_cast<int>(image.width);
  bitmap.height = static_cast<int>(image.height);
  bitmap.pixels.resize(*total / 4);
  // B, G, R, A bytes are 0xAARRGGBB words on a little-endian machine; elsewhere they are packed.
  if constexpr (std::endian::native == std::endian::little) {
    if (!png_image_finish_read(&image, nullptr, bitmap.pixels.data(), 0, nullptr))
      return LibraryRefusal(image);
  } else {
    std::vector<std::uint8_t> bgra(*total);
    if (!png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr)) {
      return LibraryRefusal(image);
    }
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
      const std::uint8_t* p = bgra.data() + i * 4;
      bitmap.pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                         (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  return bitmap;
}

// The entry the directory describes at entryAt, when its data and its header pass.
Decoded<IconEntry> ReadEntry(std::span<const std::uint8_t> file, std::size_t entryAt,
                             bool isCursor, std::size_t directoryEnd) {
  const std::uint32_t size = LoadLe32(file, entryAt + 8);
  const std::uint32_t offset = LoadLe32(file, entryAt + 12);
  // The data must lie after the directory and end inside the file.
  if (size == 0 || offset < directoryEnd || !RangeInside(offset, size, file.size())) {
    return Refusal::kIconEntryOutside;
  }
  IconEntry entry;
  entry.data = file.subspan(offset, size);
  if (isCursor) {
    entry.hotspotX = LoadLe16(file, entryAt + 4);
    entry.hotspotY = LoadLe16(file, entryAt + 6);
  }
  if (LooksLikePng(entry.data)) {
    // The chunks must fit the entry and the image data must be able to fill the size claimed.
    const Decoded<PngOutline> outline = CheckPngStream(entry.data);
    if (!outline) return outline.refusal();
    entry.png = true;
    entry.width = static_cast<int>(outline->width);
    entry.height = static_cast<int>(outline->height);
    entry.bitCount = 32;
    return entry;
  }
  // The DIB header, not the directory entry, says how large the image is: writers often get the
  // entry's width and height wrong (and 256 does not fit its byte), while the rows follow the
  // header. The entry's byte count does matter: the DIB and its mask must fit inside it.
  const Decoded<DibShape> shape = CheckDib(entry.data, IconDibOptions());
  if (!shape) return shape.refusal();
  entry.width = shape->width;
  entry.height = shape->height;
  entry.bitCount = shape->bitCount;
  return entry;
}

Decoded<IconImage> DecodeCheckedEntry(const IconEntry& entry) {
  Decoded<Bitmap> bitmap =
      entry.png ? DecodePngEntry(entry.data) : DecodeDib(entry.data, IconDibOptions());
  if (!bitmap) return bitmap.refusal();
  IconImage icon;
  icon.image = std::move(*bitmap);
  icon.hotspotX = entry.hotspotX;
  icon.hotspotY = entry.hotspotY;
  icon.bitCount = entry.bitCount;
  return icon;
}

}  // namespace

bool LooksLikeIconFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) &&
         bytes[3] == 0;
}

Decoded<IconDirectory> ReadIconDirectory(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDirectoryHeaderSize) return Refusal::kIconHeaderCut;
  const std::uint16_t reserved = LoadLe16(bytes, 0);
  const std::uint16_t type = LoadLe16(bytes, 2);
  const std::uint16_t count = LoadLe16(bytes, 4);
  if (reserved != 0 || (type != 1 && type != 2)) return Refusal::kIconType;
  if (count == 0 || count > kMaxIconEntries) return Refusal::kIconEntryCount;
  const std::size_t directoryEnd = kDirectoryHeaderSize + std::size_t{count} * kEntrySize;
  if (bytes.size() < directoryEnd) return Refusal::kIconHeaderCut;

  IconDirectory directory;
  directory.isCursor = type == 2;
  directory.entries.reserve(count);
  std::optional<Refusal> firstRefusal;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entryAt = kDirectoryHeaderSize + i * kEntrySize;
    const Decoded<IconEntry> entry = ReadEntry(bytes, entryAt, directory.isCursor, directoryEnd);
    if (entry) {
      directory.entries.push_back(*entry);
    } else if (!firstRefusal) {
      firstRefusal = entry.refusal();
    }
  }
  if (directory.entries.empty()) return *firstRefusal;
  return directory;
}

const IconEntry* PickIconEntry(const IconDirectory& directory) {
  const IconEntry* best = nullptr;
  std::int64_t bestArea = -1;
  for (const IconEntry& entry : directory.entries) {
    const std::int64_t area = std::int64_t{entry.width} * entry.height;
    if (area > bestArea || (area == bestArea && entry.bitCount > best->bitCount)) {
      best = &entry;
      bestArea = area;
    }
  }
  return best;
}

Decoded<IconImage> DecodeIconEntry(const IconEntry& entry) {
  try {
    return DecodeCheckedEntry(entry);
  } catch (const std::bad_alloc&) {
    return Refusal::kOutOfMemory;
  }
}

Decoded<IconImage> ReadIconImage(std::span<const std::uint8_t> bytes) {
  try {
    const Decoded<IconDirectory> directory = ReadIconDirectory(bytes);
    if (!directory) return directory.refusal();
    const IconEntry* best = PickIconEntry(*directory);
    if (best == nullptr) return Refusal::kIconEntryCount;
    return DecodeCheckedEntry(*best);
  } catch (const std::bad_alloc&) {
    return Refusal::kOutOfMemory;
  }
}

std::optional<IconImage> ReadBestIconImage(std::span<const std::uint8_t> bytes) {
  return ReadIconImage(bytes).ToOptional();
}

}  // namespace rt
