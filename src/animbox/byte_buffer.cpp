#include "animbox/byte_buffer.h"

#include <algorithm>
#include <cstring>

#include "runtime/base/le_bytes.h"

namespace animbox {

namespace {

// Room added to every growth so that a run of small appends does not reallocate each time.
constexpr std::size_t kGrowthSlack = 128;
// A shrink keeps its block unless it would free more than this many bytes.
constexpr std::size_t kShrinkThreshold = 256;

}  // namespace

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

void ByteBuffer::Assign(std::span<const std::uint8_t> bytes) {
  // A copy first: the span may point into this very buffer.
  const std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  Resize(copy.size());
  if (!copy.empty()) std::memcpy(bytes_.data(), copy.data(), copy.size());
}

void ByteBuffer::Append(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::size_t oldSize = bytes_.size();
  const std::size_t newSize = oldSize + bytes.size();
  if (newSize > bytes_.capacity()) {
    // The old block stays alive until the copy is done, so a span into it stays valid.
    std::vector<std::uint8_t> grown;
    grown.reserve(std::max(newSize + kGrowthSlack, bytes_.capacity() + bytes_.capacity() / 2));
    grown.insert(grown.end(), bytes_.begin(), bytes_.end());
    grown.insert(grown.end(), bytes.begin(), bytes.end());
    bytes_ = std::move(grown);
    return;
  }
  // Within capacity nothing moves: the source (even inside this buffer) lies before oldSize.
  const std::uint8_t* source = bytes.data();
  bytes_.resize(newSize);
  std::memmove(bytes_.data() + oldSize, source, bytes.size());
}

void ByteBuffer::AppendI32(std::int32_t value) {
  Append(rt::Le32Bytes(static_cast<std::uint32_t>(value)));
}

std::int32_t ByteBuffer::I32At(std::size_t offset) const {
  if (offset > bytes_.size() || bytes_.size() - offset < 4) return 0;
  return rt::LoadLe32Signed(bytes_, offset);
}

void ByteBuffer::Resize(std::size_t length) {
  if (length > bytes_.capacity()) {
    std::vector<std::uint8_t> grown;
    grown.reserve(length + kGrowthSlack);
    grown.insert(grown.end(), bytes_.begin(), bytes_.end());
    grown.resize(length, 0);
    bytes_ = std::move(grown);
    return;
  }
  if (length < bytes_.size() && bytes_.capacity() - length > kShrinkThreshold) {
    // A fresh block of exactly the new length gives the memory back.
    std::vector<std::uint8_t> shrunk;
    shrunk.reserve(length);
    shrunk.insert(shrunk.end(), bytes_.begin(),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    bytes_ = std::move(shrunk);
    return;
  }
  bytes_.resize(length, 0);
}

void ByteBuffer::Clear() { std::vector<std::uint8_t>().swap(bytes_); }

}  // namespace animbox
