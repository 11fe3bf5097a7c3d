// Fuzzes SpritePicture::LoadFromBytes over every format. The last four bytes of an input choose
// the key options (flags, then red, green, blue); the rest is the picture block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/base/limits.h"
#include "sprite/sprite_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  std::uint32_t key = sprite::kNoColorKey;
  bool autoKey = false;
  if (bytes.size() >= 4) {
    const auto options = bytes.last(4);
    autoKey = (options[0] & 1) != 0;
    if (options[0] & 2) key = options[1] | (options[2] << 8) | (options[3] << 16);
    bytes = bytes.first(bytes.size() - 4);
  }
  sprite::SpritePicture picture;
  const bool ok = picture.LoadFromBytes(bytes, key, autoKey);
  if (ok == picture.empty()) std::abort();
  if (ok) {
    if (!rt::PictureSizeAllowed(picture.width(), picture.height())) std::abort();
    const std::size_t count = static_cast<std::size_t>(picture.width()) * picture.height();
    for (const sprite::SpriteFrame& frame : picture.frames()) {
      if (frame.pixels.size() != count) std::abort();
      if (!autoKey && frame.colorKey != key) std::abort();
    }
  }
  return 0;
}
