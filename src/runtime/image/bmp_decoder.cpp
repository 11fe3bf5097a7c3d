#include "runtime/image/bmp_decoder.h"

#include "runtime/image/dib.h"
#include "runtime/base/le_bytes.h"

namespace rt {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

bool LooksLikeBmp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

Decoded<Bitmap> DecodeBmp(std::span<const std::uint8_t> bytes) {
  if (!LooksLikeBmp(bytes)) return Refusal::kBmpSignature;
  if (bytes.size() < kFileHeaderSize) return Refusal::kBmpHeaderCut;
  // bfSize is often wrong in the wild and plays no part; bfOffBits places the rows.
  const std::uint32_t offBits = LoadLe32(bytes, 10);
  DibOptions options;
  if (offBits != 0) {
    // Some writers leave bfOffBits 0; then the rows follow the colour table.
    if (offBits <= kFileHeaderSize) return Refusal::kBmpPixelOffset;
    options.pixelOffset = offBits - kFileHeaderSize;
  }
  return DecodeDib(bytes.subspan(kFileHeaderSize), options);
}

}  // namespace rt
