// PicturePool: the animation box's shared, reference-counted pictures and sound blocks.
//
// Objects never own pictures or sounds; they hold pointers into the pool. Interning looks for an
// entry of the same kind that is the very same resource or equal in content (pictures through
// SpritePicture::SameAs, blocks by their bytes), searching the entries in the order they were
// added; a match gains a reference, otherwise a new entry with one reference is appended.
// Release drops one reference and frees the entry at zero. Pointers stay valid until their
// entry is freed. Not thread-safe: the box's thread owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sprite/sprite_picture.h"

namespace animbox {

using SoundBlock = std::vector<std::uint8_t>;

class PicturePool {
 public:
  PicturePool() = default;
  PicturePool(const PicturePool&) = delete;
  PicturePool& operator=(const PicturePool&) = delete;

  // Interns without taking: a new entry holds a copy. An empty picture yields null.
  sprite::SpritePicture* Intern(const sprite::SpritePicture& picture);
  // Interns taking ownership: on a match the given picture is freed and the pooled one returned;
  // otherwise the pool keeps it. An empty (or null) picture is freed and yields null. A picture
  // the pool already holds is never freed: it counts as interning that pooled picture.
  sprite::SpritePicture* Intern(std::unique_ptr<sprite::SpritePicture> picture);
  // Interns a copy of a sound block; an empty block yields null.
  const SoundBlock* InternBytes(std::span<const std::uint8_t> bytes);

  // Drops one reference of the entry holding that resource; at 0 the resource is freed. A
  // resource that is not in the pool (null included): nothing.
  void Release(const sprite::SpritePicture* picture);
  void Release(const SoundBlock* block);
  // Frees every entry at once, whatever its count (the box's destruction).
  void Clear();

  // Statistics for tests and benchmarks.
  std::size_t entryCount() const { return entries_.size(); }
  // The reference count of the entry holding the resource, 0 when none holds it.
  int RefCount(const void* resource) const;
  // Pixel and block bytes held by all entries.
  std::size_t heldBytes() const;

 private:
  struct Entry {
    std::unique_ptr<sprite::SpritePicture> picture;  // kind 0
    std::unique_ptr<SoundBlock> block;               // kind 1
    int count = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace animbox
