// PLACEHOLDER: being written.
#include "runtime/image/jpeg_decoder.h"
namespace rt {
bool LooksLikeJpeg(std::span<const std::uint8_t>) { return false; }
std::optional<Bitmap> DecodeJpeg(std::span<const std::uint8_t>) { return std::nullopt; }
}  // namespace rt
