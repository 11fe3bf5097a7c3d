// Fuzzes the stored-form readers of the picture button and the transparent label with the same
// input. Whatever either accepts must hold only values in range, write back to a stream that
// reads as the same settings and writes the same bytes again, and take every property read
// back as a write unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ui/pic_btn_data.h"
#include "ui/trans_label_data.h"

namespace {

void CheckButton(std::span<const std::uint8_t> bytes) {
  const auto read = ui::ReadPicBtnData(bytes);
  if (!read) return;
  if (read->toggleMode < 0 || read->toggleMode > 1 || read->latched < 0 || read->latched > 1)
    std::abort();
  const rt::Bytes written = ui::WritePicBtnData(*read);
  const auto again = ui::ReadPicBtnData(written);
  if (!again || *again != *read || ui::WritePicBtnData(*again) != written) std::abort();

  ui::PicBtnData copy = *read;
  for (int i = 0; i < ui::kPicBtnPropertyCount; ++i) {
    const auto value = ui::GetPicBtnProperty(*read, i);
    if (!value || ui::SetPicBtnProperty(copy, i, *value)) std::abort();  // nothing changes
  }
  if (copy != *read) std::abort();
}

void CheckLabel(std::span<const std::uint8_t> bytes) {
  const auto read = ui::ReadTransLabelData(bytes);
  if (!read) return;
  const auto inside = [](std::int32_t v, std::int32_t most) { return v >= 0 && v <= most; };
  if (!inside(read->horizontalAlign, 2) || !inside(read->verticalAlign, 2) ||
      !inside(read->wordWrap, 1) || read->caption.find('\0') != std::string::npos)
    std::abort();
  const rt::Bytes written = ui::WriteTransLabelData(*read);
  const auto again = ui::ReadTransLabelData(written);
  if (!again || *again != *read || ui::WriteTransLabelData(*again) != written) std::abort();

  ui::TransLabelData copy = *read;
  for (int i = 0; i < ui::kTransLabelPropertyCount; ++i) {
    const auto value = ui::GetTransLabelProperty(*read, i);
    if (!value) std::abort();
    ui::SetTransLabelProperty(copy, i, *value);
  }
  if (copy != *read) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  CheckButton(bytes);
  CheckLabel(bytes);
  return 0;
}
