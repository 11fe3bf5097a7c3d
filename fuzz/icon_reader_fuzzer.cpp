// Any bytes through the ICO/CUR reader and the BMP decoder: no crash, no out-of-bounds read, no
// leak, and every result a well-formed bitmap within the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/limits.h"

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

  if (std::optional<rt::IconFile> file = rt::ReadIconFile(bytes)) {
    Check(!file->images.empty() && file->images.size() <= rt::kMaxIconEntries);
    for (const rt::IconImage& icon : file->images) {
      CheckBitmap(icon.image);
      Check(icon.bitCount > 0 && icon.bitCount <= 32);
      if (!file->isCursor) Check(icon.hotspotX == 0 && icon.hotspotY == 0);
    }
    const rt::IconImage* best = rt::PickIconImage(*file);
    Check(best != nullptr);
    std::optional<rt::IconImage> read = rt::ReadBestIconImage(bytes);
    Check(read && read->image.pixels == best->image.pixels);
  } else {
    Check(!rt::ReadBestIconImage(bytes));
  }

  if (std::optional<rt::Bitmap> bmp = rt::DecodeBmp(bytes)) CheckBitmap(*bmp);
  return 0;
}
