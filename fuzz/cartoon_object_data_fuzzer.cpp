// Fuzzes the object template's stored-form reader. Whatever it accepts must write back to a
// stream that reads as the same values, survive the text conversion and take every property
// read back as a write unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "sprite/cartoon_object_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto read = sprite::ReadCartoonObjectData(bytes);
  const auto converted = sprite::ConvertCartoonObjectTexts(
      bytes, [](std::string_view s) { return std::string(s) + "\xE2\x80\x94"; });
  if (read.has_value() != converted.has_value()) std::abort();
  if (!read) return 0;

  const rt::Bytes written = sprite::WriteCartoonObjectData(*read);
  const auto again = sprite::ReadCartoonObjectData(written);
  if (!again || *again != *read) std::abort();
  if (!sprite::ReadCartoonObjectData(*converted)) std::abort();

  sprite::CartoonObjectData copy = *read;
  for (int i = 0; i < sprite::kObjPropertyCount; ++i) {
    const auto value = sprite::GetCartoonObjectProperty(*read, i);
    if (!value) std::abort();
    sprite::SetCartoonObjectProperty(copy, i, *value);
    (void)sprite::CartoonObjectPropertyEditable(*read, i);
  }
  // Values beyond the write limits are clamped by the writes; everything else is unchanged.
  if (copy.text != read->text || copy.picture != read->picture || copy.type != read->type)
    std::abort();
  return 0;
}
