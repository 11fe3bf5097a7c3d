/*
 * Walks a GIF byte stream with bounds checks, either skipping a run of sub-blocks or joining its
 * data into one buffer.
 */
#include "sprite/gif_blocks.h"

#include <algorithm>

#include "runtime/base/le_bytes.h"

namespace sprite::gif {

std::optional<std::span<const std::uint8_t>> StreamReader::Take(std::size_t n) {
  // Seek may leave pos_ past the end, where the subtraction would wrap, so that is tested first.
  // Adding n to pos_ instead could overflow.
  if (pos_ > bytes_.size() || bytes_.size() - pos_ < n) return std::nullopt;
  const auto taken = bytes_.subspan(pos_, n);
  pos_ += n;
  return taken;
}

std::optional<std::uint8_t> StreamReader::Byte() {
  if (AtEnd()) return std::nullopt;
  return bytes_[pos_++];
}

std::optional<int> StreamReader::U16() {
  const auto two = Take(2);
  if (!two) return std::nullopt;
  return rt::LoadLe16(*two, 0);
}

bool StreamReader::SkipSubBlocks() {
  for (;;) {
    const std::optional<std::uint8_t> size = Byte();
    if (!size) return false;
    if (*size == 0) return true;
    if (!Take(*size)) {
      // A failed Take leaves the position just after the size byte, so it is moved to the end
      // here.
      pos_ = bytes_.size();
      return false;
    }
  }
}

void GatherSubBlocks(const StreamReader& reader, ImageData& data) {
  const std::span<const std::uint8_t> stream = reader.bytes();
  // First the run's extent, so the codes are copied once into a buffer of the right size.
  std::size_t total = 0;
  std::size_t pos = reader.pos();
  data.cut = true;
  data.pastEnd = false;
  while (pos < stream.size()) {
    const std::size_t size = stream[pos++];
    if (size == 0) {
      data.cut = false;
      break;
    }
    // With size 255 and 10 bytes left, 10 are counted, pastEnd is set and the loop ends with cut
    // still true.
    const std::size_t available = std::min(size, stream.size() - pos);
    data.pastEnd = available < size;
    total += available;
    pos += available;
  }
  data.after = data.cut ? stream.size() : pos;
  data.codes.resize(total);
  std::uint8_t* out = data.codes.data();
  pos = reader.pos();
  while (total > 0) {
    // The limit by total trims a last sub-block that was cut short.
    const std::size_t n = std::min<std::size_t>(stream[pos], total);
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(pos + 1), n, out);
    out += n;
    total -= n;
    pos += 1 + n;
  }
}

}  // namespace sprite::gif
