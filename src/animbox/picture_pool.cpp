/*
 * Pictures and sound blocks share one vector of entries, searched linearly by address or by
 * content. A PoolRef carries the bare address of the heap resource, which stays put when the
 * vector grows or closes a gap, and calls back with it through AddReference and Release. AddEntry
 * already counts the first reference, so PictureOf and BlockOf merely wrap one that has been
 * counted. The byte total changes only in AddEntry and Release.
 */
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
  // The size test comes first so that memcmp never reads past the shorter range.
  return block.size() == bytes.size() &&
         (block.data() == bytes.data() ||
          std::memcmp(block.data(), bytes.data(), bytes.size()) == 0);
}

// Pixels count at four bytes each over all frames: 8 frames of 100 pixels make 3200 bytes.
std::size_t PixelBytes(const sprite::SpritePicture& picture) {
  std::size_t total = 0;
  for (const sprite::SpriteFrame& frame : picture.frames())
    total += frame.pixels.size() * sizeof(std::uint32_t);
  return total;
}

}  // namespace

std::vector<PicturePool::Entry>::iterator PicturePool::Find(const void* resource) {
  // Every entry leaves one of its two pointers null, so a null resource would otherwise match the
  // first entry.
  if (resource == nullptr) return entries_.end();
  return std::find_if(entries_.begin(), entries_.end(), [resource](const Entry& e) {
    return static_cast<const void*>(e.picture.get()) == resource ||
           static_cast<const void*>(e.block.get()) == resource;
  });
}

bool PicturePool::AddEntry(Entry entry) {
  if (!Fits(entry.bytes)) return false;
  try {
    entries_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Count and total are set only once the append has succeeded, so a refused entry leaves the
  // budget untouched.
  entries_.back().count = 1;
  held_ += entries_.back().bytes;
  return true;
}

PictureRef PicturePool::PictureOf(Entry& e) { return PictureRef(this, e.picture.get()); }

SoundRef PicturePool::BlockOf(Entry& e) { return SoundRef(this, e.block.get()); }

void PicturePool::AddReference(const void* resource) {
  auto it = Find(resource);
  if (it != entries_.end()) ++it->count;
}

void PicturePool::Release(const void* resource) {
  auto it = Find(resource);
  // The decrement is part of the test: a count of 2 becomes 1 and returns, a count of 1 becomes 0
  // and goes on to free the entry.
  if (it == entries_.end() || --it->count > 0) return;
  // The entry's size must be read before erase destroys it.
  held_ -= it->bytes;
  entries_.erase(it);
}

PictureRef PicturePool::Intern(const sprite::SpritePicture& picture) {
  if (picture.empty()) return {};
  for (Entry& entry : entries_) {
    if (!entry.picture) continue;
    // The address test spares the pixel comparison when the caller passes a picture the pool
    // itself owns.
    if (entry.picture.get() == &picture || SameContent(*entry.picture, picture)) {
      ++entry.count;
      return PictureOf(entry);
    }
  }
  Entry entry;
  entry.bytes = PixelBytes(picture);
  if (!Fits(entry.bytes)) return {};  // before the copy is made
  try {
    std::optional<sprite::SpritePicture> copy = picture.Clone();
    if (!copy) return {};
    entry.picture = std::make_unique<sprite::SpritePicture>(std::move(*copy));
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!AddEntry(std::move(entry))) return {};
  return PictureOf(entries_.back());
}

PictureRef PicturePool::Intern(std::unique_ptr<sprite::SpritePicture> picture) {
  if (!picture || picture->empty()) return {};  // freed on return
  // A picture the pool already holds is never freed here, even when an earlier entry matches.
  if (Find(picture.get()) != entries_.end()) {
    // An entry already owns this picture, so the second owner lets go of it first. The copying
    // overload then finds a match at that entry at the latest, and no copy is made.
    sprite::SpritePicture* given = picture.release();
    return Intern(*given);
  }
  for (Entry& entry : entries_) {
    if (entry.picture && SameContent(*entry.picture, *picture)) {
      ++entry.count;
      return PictureOf(entry);  // the given picture is freed on return
    }
  }
  Entry entry;
  // Measured before the move below, which leaves the pointer null.
  entry.bytes = PixelBytes(*picture);
  entry.picture = std::move(picture);
  if (!AddEntry(std::move(entry))) return {};  // the picture is freed with the entry
  return PictureOf(entries_.back());
}

SoundRef PicturePool::InternBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  for (Entry& entry : entries_) {
    if (entry.block && SameBytes(*entry.block, bytes)) {
      ++entry.count;
      return BlockOf(entry);
    }
  }
  Entry entry;
  entry.bytes = bytes.size();
  if (!Fits(entry.bytes)) return {};
  try {
    entry.block = std::make_unique<SoundBlock>(bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!AddEntry(std::move(entry))) return {};
  return BlockOf(entries_.back());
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
