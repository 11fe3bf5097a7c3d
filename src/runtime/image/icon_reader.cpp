// PLACEHOLDER: being written.
#include "runtime/image/icon_reader.h"
namespace rt {
bool LooksLikeIconFile(std::span<const std::uint8_t>) { return false; }
std::optional<IconFile> ReadIconFile(std::span<const std::uint8_t>) { return std::nullopt; }
const IconImage* PickIconImage(const IconFile&) { return nullptr; }
std::optional<IconImage> ReadBestIconImage(std::span<const std::uint8_t>) { return std::nullopt; }
}  // namespace rt
