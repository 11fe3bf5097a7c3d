// Any bytes through the ICO/CUR reader and the BMP decoder: no crash, no out-of-bounds read, no
// leak, and every result a well-formed bitmap within the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/base/limits.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckBitmap(const rt::Bitmap& b) {
  Check(rt::PictureSizeAllowed(b.width, b.height));
  Check(b.pixels.size() == static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  if (const rt::Decoded<rt::IconDirectory> directory = rt::ReadIconDirectory(bytes)) {
    Check(!directory->entries.empty() && directory->entries.size() <= rt::kMaxIconEntries);
    for (const rt::IconEntry& entry : directory->entries) {
      Check(rt::PictureSizeAllowed(entry.width, entry.height));
      Check(entry.bitCount > 0 && entry.bitCount <= 32);
      Check(entry.data.data() >= data && entry.data.data() + entry.data.size() <= data + size);
      if (!directory->isCursor) Check(entry.hotspotX == 0 && entry.hotspotY == 0);
    }
    const rt::IconEntry* best = rt::PickIconEntry(*directory);
    Check(best != nullptr);
    const rt::Decoded<rt::IconImage> decoded = rt::DecodeIconEntry(*best);
    const std::optional<rt::IconImage> read = rt::ReadBestIconImage(bytes);
    Check(decoded.has_value() == read.has_value());
    // The reader with the reason refuses for the entry's own reason.
    Check(rt::ReadIconImage(bytes).reason() == decoded.reason());
    if (read) {
      CheckBitmap(read->image);
      // The header told the size: the decode gives exactly that picture.
      Check(read->image.width == best->width && read->image.height == best->height);
      Check(read->image.pixels == decoded->image.pixels && read->bitCount == best->bitCount);
      Check(read->hotspotX == best->hotspotX && read->hotspotY == best->hotspotY);
    }
  } else {
    Check(!rt::ReadBestIconImage(bytes));
    Check(rt::ReadIconImage(bytes).reason() == directory.reason());
  }

  if (const rt::Decoded<rt::Bitmap> bmp = rt::DecodeBmp(bytes)) CheckBitmap(*bmp);
  return 0;
}
