/*
 * Keeps the state of a multi-frame picture consistent while it is viewed, copied, taken over,
 * extended or compared. Size, frames and spans belong together and change together. Spans are
 * derived from the pixels, so a writable view or a new frame list drops them, and MakeSpans has to
 * run again to bring them back. Spans and appended frames are built in locals and moved in at the
 * end, so a failed allocation leaves no half-built list behind.
 */
#include "sprite/sprite_picture.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

#include "sprite/blend.h"

namespace sprite {

SpritePicture::SpritePicture(std::int32_t width, std::int32_t height,
                             std::vector<SpriteFrame> frames)
    : width_(width), height_(height), frames_(std::move(frames)) {
  for ([[maybe_unused]] const SpriteFrame& f : frames_) {
    // Checked in debug builds only. A negative side counts as 0, since casting it to size_t would
    // give a huge number.
    assert(f.pixels.size() == static_cast<std::size_t>(std::max(width_, 0)) *
                                  static_cast<std::size_t>(std::max(height_, 0)));
  }
}

ConstSpriteView SpritePicture::view(std::int32_t index) const {
  if (index < 0 || index >= frameCount()) return {};
  return {frames_[static_cast<std::size_t>(index)].pixels, width_, height_};
}

SpriteView SpritePicture::view(std::int32_t index) {
  // The caller may write through the returned view, so the spans go first, even when the index
  // turns out to be invalid.
  spans_.clear();
  if (index < 0 || index >= frameCount()) return {};
  return {frames_[static_cast<std::size_t>(index)].pixels, width_, height_};
}

void SpritePicture::Clear() {
  width_ = 0;
  height_ = 0;
  frames_.clear();
  // clear() alone keeps the capacity; this asks for the memory back.
  frames_.shrink_to_fit();
  spans_.clear();
  spans_.shrink_to_fit();
}

void SpritePicture::MakeSpans() noexcept {
  if (!spans_.empty() || empty()) return;
  try {
    std::vector<RowSpans> made;
    made.reserve(frames_.size());
    // as_const picks the read-only overload; the other one clears spans_ and hands out a writable
    // view.
    for (std::int32_t i = 0; i < frameCount(); ++i) made.emplace_back(std::as_const(*this).view(i));
    spans_ = std::move(made);
  } catch (const std::bad_alloc&) {
    spans_.clear();  // drawn from whole rows, as without spans
  }
}

std::optional<SpritePicture> SpritePicture::Clone() const {
  if (empty()) return std::nullopt;
  return *this;
}

void SpritePicture::TakeFrom(SpritePicture* other) {
  // Without the self test, Clear would destroy the very frames that are to be taken.
  if (other == nullptr || other == this) return;
  Clear();
  width_ = std::exchange(other->width_, 0);
  height_ = std::exchange(other->height_, 0);
  frames_ = std::exchange(other->frames_, {});
  spans_ = std::exchange(other->spans_, {});
}

void SpritePicture::AppendFrames(const SpritePicture* other) {
  if (other == nullptr || other->empty()) return;
  // An empty picture may still carry stale sizes of 0 x N; only real frames count.
  const std::int32_t oldW = empty() ? 0 : width_;
  const std::int32_t oldH = empty() ? 0 : height_;
  // Each side grows on its own: 4 x 2 joined with 3 x 5 gives 4 x 5, so both pictures' frames are
  // padded to 20 pixels.
  const std::int32_t newW = std::max(oldW, other->width_);
  const std::int32_t newH = std::max(oldH, other->height_);
  const std::size_t newCount = static_cast<std::size_t>(newW) * static_cast<std::size_t>(newH);

  auto padded = [&](const SpriteFrame& f, std::int32_t w, std::int32_t h) {
    SpriteFrame out{f.colorKey, f.delayMs, {}};
    out.pixels.assign(newCount, kEmptyPixel);
    const ConstSpriteView from(f.pixels, w, h);
    CopyPixels({out.pixels, newW, newH}, {0, 0}, from, from.bounds());
    return out;
  };
  // Everything that may fail to allocate happens before this picture's frames are touched.
  std::vector<SpriteFrame> added;
  added.reserve(other->frames_.size());
  for (const SpriteFrame& f : other->frames_) {
    if (other->width_ == newW && other->height_ == newH) added.push_back(f);
    else added.push_back(padded(f, other->width_, other->height_));
  }
  std::vector<SpriteFrame> result;
  // Reserved in full, so the moves below cannot reallocate and throw with frames_ half emptied.
  // Appending a picture to itself works too, because added already holds copies.
  result.reserve((empty() ? 0 : frames_.size()) + added.size());
  if (!empty()) {
    if (oldW == newW && oldH == newH) {
      // The size stays: the frames move over as they are, without a copy of their pixels.
      for (SpriteFrame& f : frames_) result.push_back(std::move(f));
    } else {
      for (const SpriteFrame& f : frames_) result.push_back(padded(f, oldW, oldH));
    }
  }
  for (SpriteFrame& f : added) result.push_back(std::move(f));

  width_ = newW;
  height_ = newH;
  frames_ = std::move(result);
  spans_.clear();
}

bool SpritePicture::SameAs(const SpritePicture* other) const {
  if (other == nullptr) return false;
  if (width_ != other->width_ || height_ != other->height_ || frameCount() != other->frameCount())
    return false;
  // Widened to 64 bits because two large sides can overflow 32. Pictures without area match here
  // even if their keys or delays differ.
  if (static_cast<std::int64_t>(width_) * height_ == 0) return true;
  return frames_ == other->frames_;
}

}  // namespace sprite
