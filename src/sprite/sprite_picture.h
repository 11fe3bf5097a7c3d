// SpritePicture: the multi-frame picture every object of the animation box shows.
//
// One or more frames of one common size; each frame has its own colour key and display time
// and owns width x height pixels (pixel.h), row-major, top row first. A picture is empty when it
// has no frames or a side of 0; every operation treats an empty picture as nothing to do.
// Pictures are plain values: copies are deep, moves transfer the buffers, and a picture holds
// no reference to any window, file or other picture.
//
// Drawing spans: a picture that is drawn often (an animation box's display picture) keeps the
// RowSpans (blend_spans.h) of every frame, made once by MakeSpans when the picture is built.
// Every mutable access to the frames (frame(i), view(i), loads, Clear, TakeFrom, AppendFrames)
// drops them, so spans() never describes pixels other than the frame's own; make them again
// after the last change.
//
// Building a picture:
//   LoadFromBytes  decodes a file held in memory; the format is told from its first bytes:
//                  GIF87a/GIF89a -> the GIF decoder (all frames), PNG -> libpng (one frame),
//                  anything else -> the platform's picture decoder (one opaque frame).
//   RenderText     draws lines of UTF-8 text with a font into a one-frame picture.
//   LoadContent    RenderText when a text is given, else LoadFromBytes.
// Every load replaces the whole content, and every failure leaves the picture empty; callers
// test for emptiness. A picture too large for the memory left is a failure like any other: no
// decoder reached from LoadFromBytes lets an allocation failure out. Why a file was refused is
// not told here; DecodeSpritePicture (picture_loading.h) is the same decode with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sprite/blend_spans.h"
#include "sprite/pixel.h"

namespace rt {
class Font;
}

namespace sprite {

struct SpriteFrame {
  std::uint32_t colorKey = kNoColorKey;  // colour value drawn as transparent, or kNoColorKey
  std::int32_t delayMs = 0;              // display time in milliseconds; 0 = not set
  std::vector<std::uint32_t> pixels;     // width * height pixels of the owning picture

  bool operator==(const SpriteFrame&) const = default;
};

class SpritePicture {
 public:
  SpritePicture() = default;
  // A picture of the given size and frames. Each frame must hold width * height pixels.
  SpritePicture(std::int32_t width, std::int32_t height, std::vector<SpriteFrame> frames);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t frameCount() const { return static_cast<std::int32_t>(frames_.size()); }
  bool empty() const { return frames_.empty() || width_ <= 0 || height_ <= 0; }

  const std::vector<SpriteFrame>& frames() const { return frames_; }
  const SpriteFrame& frame(std::int32_t index) const { return frames_[index]; }
  // Mutable access to one frame; its pixel count must stay width * height. Drops the spans.
  SpriteFrame& frame(std::int32_t index) {
    spans_.clear();
    return frames_[index];
  }
  // The pixels of frame `index` as a width x height view; an empty view when index names no
  // frame or the frame holds fewer pixels than the size says.
  ConstSpriteView view(std::int32_t index) const;
  SpriteView view(std::int32_t index);  // drops the spans

  // Makes the drawing spans of every frame unless they are there already. When memory for
  // them cannot be had the picture simply has none. Pixels are not changed.
  void MakeSpans() noexcept;
  // The spans of frame `index`, or null when they are not made or index names no frame.
  const RowSpans* spans(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= spans_.size()) return nullptr;
    return &spans_[static_cast<std::size_t>(index)];
  }

  // Frees every frame; the picture becomes empty with all sizes 0.
  void Clear();
  // A deep copy of every frame (key, delay, pixels); nothing when this picture is empty.
  [[nodiscard]] std::optional<SpritePicture> Clone() const;
  // Clears this picture, takes over other's size and frames and leaves other empty.
  // Nothing happens when other is null (or is this picture).
  void TakeFrom(SpritePicture* other);
  // Appends other's frames after this picture's. The size grows to the larger width and the
  // larger height; every frame gets a fresh canvas of that size filled with kEmptyPixel with
  // its old pixels in the top-left corner. Nothing when other is null or empty; other is left
  // unchanged.
  void AppendFrames(const SpritePicture* other);
  // Same sizes and frame count and, frame by frame, the same key, delay and pixels. Also true
  // when sizes and counts match and width * height is 0. False when other is null.
  [[nodiscard]] bool SameAs(const SpritePicture* other) const;

  // Replaces the content with the picture decoded from bytes. keyColor (a colour value or
  // kNoColorKey) becomes each frame's colour key, or with autoKey the colour of the frame's
  // top-left pixel. Returns !empty().
  [[nodiscard]] bool LoadFromBytes(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                   bool autoKey);
  // RenderText(text, font, textColor) when text is not empty, else LoadFromBytes. Returns
  // !empty().
  [[nodiscard]] bool LoadContent(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                 bool autoKey, std::string_view text, const rt::Font* font,
                                 std::uint32_t textColor);
  // Replaces the content with one frame of the text drawn in textColor (a colour value) with
  // font, or the platform's default GUI font when font is null. Lines break at line feeds (a
  // carriage return before one is dropped; a final line feed starts no line). The background is
  // black for white text and white for any other colour, and is the frame's colour key; every
  // pixel that is not the background becomes the solid text colour. An empty text, or one that
  // measures 0 wide, leaves the picture empty. Returns !empty().
  [[nodiscard]] bool RenderText(std::string_view text, const rt::Font* font,
                                std::uint32_t textColor);


 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<SpriteFrame> frames_;
  std::vector<RowSpans> spans_;  // one per frame, or none
};

}  // namespace sprite
