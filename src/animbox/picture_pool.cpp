#include "animbox/picture_pool.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace animbox {

namespace {

// Content equality as SameAs defines it, with every cheap difference (sizes, count, keys,
// delays) ruled out for all frames before a single pixel is compared.
bool SameContent(const sprite::SpritePicture& a, const sprite::SpritePicture& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.frameCount() != b.frameCount())
    return false;
  const auto& fa = a.frames();
  const auto& fb = b.frames();
  for (std::size_t i = 0; i < fa.size(); ++i) {
    if (fa[i].colorKey != fb[i].colorKey || fa[i].delayMs != fb[i].delayMs ||
        fa[i].pixels.size() != fb[i].pixels.size())
      return false;
  }
  return a.SameAs(&b);
}

bool SameBytes(const SoundBlock& block, std::span<const std::uint8_t> bytes) {
  return block.size() == bytes.size() &&
         (block.data() == bytes.data() ||
          std::memcmp(block.data(), bytes.data(), bytes.size()) == 0);
}

std::size_t PixelBytes(const sprite::SpritePicture& picture) {
  std::size_t total = 0;
  for (const sprite::SpriteFrame& frame : picture.frames())
    total += frame.pixels.size() * sizeof(std::uint32_t);
  return total;
}

}  // namespace

bool PicturePool::AddEntry(Entry entry) {
  if (!Fits(entry.bytes)) return false;
  try {
    entries_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  entries_.back().count = 1;
  held_ += entries_.back().bytes;
  return true;
}

void PicturePool::Erase(std::vector<Entry>::iterator it) {
  held_ -= it->bytes;
  entries_.erase(it);
}

sprite::SpritePicture* PicturePool::Intern(const sprite::SpritePicture& picture) {
  if (picture.empty()) return nullptr;
  for (Entry& entry : entries_) {
    if (!entry.picture) continue;
    if (entry.picture.get() == &picture || SameContent(*entry.picture, picture)) {
      ++entry.count;
      return entry.picture.get();
    }
  }
  Entry entry;
  entry.bytes = PixelBytes(picture);
  if (!Fits(entry.bytes)) return nullptr;  // before the copy is made
  try {
    std::optional<sprite::SpritePicture> copy = picture.Clone();
    if (!copy) return nullptr;
    entry.picture = std::make_unique<sprite::SpritePicture>(std::move(*copy));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!AddEntry(std::move(entry))) return nullptr;
  return entries_.back().picture.get();
}

sprite::SpritePicture* PicturePool::Intern(std::unique_ptr<sprite::SpritePicture> picture) {
  if (!picture || picture->empty()) return nullptr;  // freed on return
  // A picture the pool already holds is never freed here, even when an earlier entry matches.
  const bool pooled = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.picture.get() == picture.get(); });
  if (pooled) {
    sprite::SpritePicture* given = picture.release();
    return Intern(*given);
  }
  for (Entry& entry : entries_) {
    if (entry.picture && SameContent(*entry.picture, *picture)) {
      ++entry.count;
      return entry.picture.get();  // the given picture is freed on return
    }
  }
  Entry entry;
  entry.bytes = PixelBytes(*picture);
  entry.picture = std::move(picture);
  if (!AddEntry(std::move(entry))) return nullptr;  // the picture is freed with the entry
  return entries_.back().picture.get();
}

const SoundBlock* PicturePool::InternBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  for (Entry& entry : entries_) {
    if (entry.block && SameBytes(*entry.block, bytes)) {
      ++entry.count;
      return entry.block.get();
    }
  }
  Entry entry;
  entry.bytes = bytes.size();
  if (!Fits(entry.bytes)) return nullptr;
  try {
    entry.block = std::make_unique<SoundBlock>(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!AddEntry(std::move(entry))) return nullptr;
  return entries_.back().block.get();
}

void PicturePool::Release(const sprite::SpritePicture* picture) {
  if (picture == nullptr) return;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [picture](const Entry& e) { return e.picture.get() == picture; });
  if (it == entries_.end()) return;
  if (--it->count <= 0) Erase(it);
}

void PicturePool::Release(const SoundBlock* block) {
  if (block == nullptr) return;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [block](const Entry& e) { return e.block.get() == block; });
  if (it == entries_.end()) return;
  if (--it->count <= 0) Erase(it);
}

void PicturePool::Clear() {
  entries_.clear();
  held_ = 0;
}

int PicturePool::RefCount(const void* resource) const {
  if (resource == nullptr) return 0;
  for (const Entry& entry : entries_) {
    if (static_cast<const void*>(entry.picture.get()) == resource ||
        static_cast<const void*>(entry.block.get()) == resource)
      return entry.count;
  }
  return 0;
}

}  // namespace animbox
