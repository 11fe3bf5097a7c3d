#include "sprite/png_decoder.h"

namespace sprite {
// PLACEHOLDER: being written.
bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= 8 && std::equal(kSig, kSig + 8, bytes.begin());
}
std::optional<SpritePicture> DecodePng(std::span<const std::uint8_t>, std::uint32_t, bool) {
  return std::nullopt;
}
}  // namespace sprite
