// PLACEHOLDER: being written.
#include "runtime/image/bmp_decoder.h"
namespace rt {
bool LooksLikeBmp(std::span<const std::uint8_t>) { return false; }
std::optional<Bitmap> DecodeBmp(std::span<const std::uint8_t>) { return std::nullopt; }
}  // namespace rt
