#include "sprite/gif_decoder.h"

#include <algorithm>
#include <array>

namespace sprite {

bool LooksLikeGif(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 4> kStart{'G', 'I', 'F', '8'};
  return bytes.size() >= 6 && std::equal(kStart.begin(), kStart.end(), bytes.begin()) &&
         (bytes[4] == '7' || bytes[4] == '9') && bytes[5] == 'a';
}

// The LZW decoder and frame composition are not built yet: until they are, a GIF block is
// recognised (so that it never reaches another decoder) and decodes to an empty picture.
std::optional<SpritePicture> DecodeGif(std::span<const std::uint8_t>, std::uint32_t, bool) {
  return std::nullopt;
}

}  // namespace sprite
