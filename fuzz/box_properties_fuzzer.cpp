// Fuzzes the animation box's stored-form reader. Whatever it accepts must hold only values in
// range, write back to a stream that reads as the same properties and writes the same bytes
// again, and take every property read back as a write unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "animbox/box_properties.h"

namespace {

bool InRange(const animbox::BoxProperties& p) {
  using namespace animbox;
  const auto inside = [](int index, std::int32_t v) {
    return v >= 0 && v <= BoxPropertyMaximum(index);
  };
  return inside(kBoxBorder, p.border) && inside(kBoxPicDrawMode, p.PicDrawMode) &&
         inside(kBoxPenStyle, p.PenStyle) && inside(kBoxDrawRop2, p.DrawRop2) &&
         inside(kBoxPenWidth, p.PenWidth) && inside(kBoxBrushStyle, p.BrushStyle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = animbox::ReadBoxProperties(std::span<const std::uint8_t>(data, size));
  if (!read) return 0;
  if (!InRange(*read)) std::abort();

  const rt::Bytes written = animbox::WriteBoxProperties(*read);
  const auto again = animbox::ReadBoxProperties(written);
  if (!again || *again != *read) std::abort();
  if (animbox::WriteBoxProperties(*again) != written) std::abort();

  animbox::BoxProperties copy = *read;
  for (int i = 0; i < animbox::kBoxOwnPropertyCount; ++i) {
    const auto value = animbox::GetBoxProperty(*read, i);
    if (!value) std::abort();
    animbox::SetBoxProperty(copy, i, *value);
    (void)animbox::BoxPropertyEnabled(*read, i);
  }
  if (copy != *read) std::abort();
  return 0;
}
