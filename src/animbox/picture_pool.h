// PicturePool: the animation box's shared, reference-counted pictures and sound blocks.
//
// Objects never own pictures or sounds; they hold pointers into the pool. Interning looks for an
// entry of the same kind that is the very same resource or equal in content (pictures through
// SpritePicture::SameAs, blocks by their bytes), searching the entries in the order they were
// added; a match gains a reference, otherwise a new entry with one reference is appended.
// Release drops one reference and frees the entry at zero. Pointers stay valid until their
// entry is freed. Not thread-safe: the box's thread owns it.
//
// Budget: the entries together hold at most byteBudget() bytes of pixels and blocks (by
// default kMaxPoolBytes, box_limits.h). A new entry that would go beyond it is not made and
// the interning yields null, as it does when memory for the entry cannot be had; a match
// is shared whatever the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "animbox/box_limits.h"
#include "sprite/sprite_picture.h"

namespace animbox {

using SoundBlock = std::vector<std::uint8_t>;

class PicturePool {
 public:
  explicit PicturePool(std::size_t byteBudget = kMaxPoolBytes) : budget_(byteBudget) {}
  PicturePool(const PicturePool&) = delete;
  PicturePool& operator=(const PicturePool&) = delete;

  // Interns without taking: a new entry holds a copy. An empty picture, or a new entry beyond
  // the budget, yields null.
  sprite::SpritePicture* Intern(const sprite::SpritePicture& picture);
  // Interns taking ownership: on a match the given picture is freed and the pooled one returned;
  // otherwise the pool keeps it. An empty (or null) picture, or one that would take the pool
  // beyond its budget, is freed and yields null. A picture
  // the pool already holds is never freed: it counts as interning that pooled picture.
  sprite::SpritePicture* Intern(std::unique_ptr<sprite::SpritePicture> picture);
  // Interns a copy of a sound block; an empty block, or a new one beyond the budget, yields
  // null.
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
  std::size_t heldBytes() const { return held_; }
  std::size_t byteBudget() const { return budget_; }
  // Whether a new entry of that many bytes would stay within the budget.
  bool Fits(std::size_t bytes) const { return bytes <= budget_ && held_ <= budget_ - bytes; }

 private:
  struct Entry {
    std::unique_ptr<sprite::SpritePicture> picture;  // kind 0
    std::unique_ptr<SoundBlock> block;               // kind 1
    int count = 0;
    std::size_t bytes = 0;  // what the entry counts against the budget
  };
  // Appends a new entry with one reference; false (nothing kept) beyond the budget or when
  // memory for it cannot be had.
  bool AddEntry(Entry entry);
  void Erase(std::vector<Entry>::iterator it);

  std::vector<Entry> entries_;
  std::size_t budget_;
  std::size_t held_ = 0;
};

}  // namespace animbox
