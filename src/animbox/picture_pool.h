// PicturePool: the animation box's shared, reference-counted pictures and sound blocks, and
// PoolRef, the handle through which an object holds one of them.
//
// Objects never own pictures or sounds; each holds PoolRefs. Interning looks for an entry of the
// same kind that is the very same resource or equal in content (pictures through
// SpritePicture::SameAs, blocks by their bytes), searching the entries in the order they were
// added; a match gains a reference, otherwise a new entry with one reference is appended. The
// reference is handed out as a PoolRef: move-only, it drops its reference when it is destroyed,
// reset or assigned over, and the entry is freed when its last reference goes. Nothing outside
// the pool releases by hand, so a picture can neither leak nor be released twice.
//
//   PicturePool pool;
//   PoolRef<sprite::SpritePicture> a = pool.Intern(picture);   // a new entry, count 1
//   PoolRef<sprite::SpritePicture> b = a.Share();              // the same picture, count 2
//   b = pool.Intern(other);                                    // count 1 again, b holds other
//
// Every PoolRef must be gone before its pool is destroyed (the box's store keeps its objects,
// and with them every reference, in a member declared after the pool). Not thread-safe: the
// box's thread owns the pool and its references.
//
// Budget: the entries together hold at most byteBudget() bytes of pixels and blocks (by
// default kMaxPoolBytes, box_limits.h). A new entry that would go beyond it is not made and
// the interning yields an empty PoolRef, as it does when memory for the entry cannot be had; a
// match is shared whatever the budget.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "animbox/box_limits.h"
#include "sprite/sprite_picture.h"

namespace animbox {

using SoundBlock = std::vector<std::uint8_t>;

class PicturePool;

// One reference to a pooled picture or sound block (T is sprite::SpritePicture or SoundBlock).
// Empty when default-made, moved from, reset, or when interning refused the resource.
template <typename T>
class PoolRef {
 public:
  PoolRef() = default;
  PoolRef(PoolRef&& other) noexcept
      : pool_(std::exchange(other.pool_, nullptr)), resource_(std::exchange(other.resource_, nullptr)) {}
  PoolRef& operator=(PoolRef&& other) noexcept {
    if (this != &other) {
      reset();
      pool_ = std::exchange(other.pool_, nullptr);
      resource_ = std::exchange(other.resource_, nullptr);
    }
    return *this;
  }
  PoolRef(const PoolRef&) = delete;
  PoolRef& operator=(const PoolRef&) = delete;
  // Drops the reference.
  ~PoolRef() { reset(); }

  // The pooled resource, or null. It stays valid while this reference (or another) holds it.
  T* get() const { return resource_; }
  T& operator*() const { return *resource_; }
  T* operator->() const { return resource_; }
  explicit operator bool() const { return resource_ != nullptr; }
  // Whether two references (or a reference and a pointer) name the very same pooled resource.
  friend bool operator==(const PoolRef& a, const PoolRef& b) { return a.resource_ == b.resource_; }
  friend bool operator==(const PoolRef& a, const T* p) { return a.resource_ == p; }
  friend bool operator==(const PoolRef& a, std::nullptr_t) { return a.resource_ == nullptr; }

  // A second reference to the same resource (the entry's count goes up by one); empty for an
  // empty reference.
  PoolRef Share() const;
  // Drops the reference now; the reference is empty afterwards.
  void reset();

 private:
  friend class PicturePool;
  PoolRef(PicturePool* pool, T* resource) : pool_(pool), resource_(resource) {}

  PicturePool* pool_ = nullptr;
  T* resource_ = nullptr;
};

using PictureRef = PoolRef<sprite::SpritePicture>;
using SoundRef = PoolRef<const SoundBlock>;

class PicturePool {
 public:
  explicit PicturePool(std::size_t byteBudget = kMaxPoolBytes) : budget_(byteBudget) {}
  PicturePool(const PicturePool&) = delete;
  PicturePool& operator=(const PicturePool&) = delete;
  // Every reference must already be gone (see the top of this header); a debug build checks.
  ~PicturePool() { assert(entries_.empty() && "a PoolRef outlives its pool"); }

  // Interns without taking: a new entry holds a copy. An empty picture, or a new entry beyond
  // the budget, yields an empty reference.
  PictureRef Intern(const sprite::SpritePicture& picture);
  // Interns taking ownership: on a match the given picture is freed and the pooled one shared;
  // otherwise the pool keeps it. An empty (or null) picture, or one that would take the pool
  // beyond its budget, is freed and yields an empty reference.
  PictureRef Intern(std::unique_ptr<sprite::SpritePicture> picture);
  // Interns a copy of a sound block; an empty block, or a new one beyond the budget, yields an
  // empty reference.
  SoundRef InternBytes(std::span<const std::uint8_t> bytes);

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
  template <typename T>
  friend class PoolRef;

  struct Entry {
    std::unique_ptr<sprite::SpritePicture> picture;  // kind 0
    std::unique_ptr<SoundBlock> block;               // kind 1
    int count = 0;
    std::size_t bytes = 0;  // what the entry counts against the budget
  };
  // The entry holding that resource, or entries_.end().
  std::vector<Entry>::iterator Find(const void* resource);
  // Appends a new entry with one reference; false (nothing kept) beyond the budget or when
  // memory for it cannot be had.
  bool AddEntry(Entry entry);
  // One more reference to the entry `e`, handed out.
  PictureRef PictureOf(Entry& e);
  SoundRef BlockOf(Entry& e);
  // PoolRef's side: one more, or one fewer, reference of the entry holding the resource; at 0
  // the entry is freed.
  void AddReference(const void* resource);
  void Release(const void* resource);

  std::vector<Entry> entries_;
  std::size_t budget_;
  std::size_t held_ = 0;
};

template <typename T>
PoolRef<T> PoolRef<T>::Share() const {
  if (resource_ == nullptr) return {};
  pool_->AddReference(resource_);
  return PoolRef(pool_, resource_);
}

template <typename T>
void PoolRef<T>::reset() {
  if (resource_ != nullptr) pool_->Release(resource_);
  pool_ = nullptr;
  resource_ = nullptr;
}

}  // namespace animbox
