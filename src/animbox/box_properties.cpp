// PLACEHOLDER: being written.
#include "animbox/box_properties.h"
namespace animbox {
std::string_view BoxPropertyDisplayName(int) { return {}; }
std::span<const std::string_view> BoxChoiceNames(int) { return {}; }
std::int32_t BoxPropertyMaximum(int) { return 0; }
std::int32_t ClampBoxProperty(int, std::int32_t v) { return v; }
BoxPropertyEffect SetBoxProperty(BoxProperties&, int, const rt::PropertyValue&) {
  return BoxPropertyEffect::kNone;
}
std::optional<rt::PropertyValue> GetBoxProperty(const BoxProperties&, int) { return {}; }
bool BoxPropertyEnabled(const BoxProperties&, int) { return true; }
std::optional<BoxProperties> ReadBoxProperties(std::span<const std::uint8_t>) {
  return BoxProperties{};
}
rt::Bytes WriteBoxProperties(const BoxProperties&) { return {}; }
}  // namespace animbox
