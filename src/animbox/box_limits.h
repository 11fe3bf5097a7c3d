// The animation box's byte budgets for the pictures its objects show.
//
// Frames added to an object are padded to the largest frame (SpritePicture::AppendFrames), so a
// few small files and one large one would otherwise cost the large size once per frame, and
// once more for every object that shows it. Two budgets bound that:
//   kMaxObjectPictureBytes  one object's source picture: width x height x 4 bytes x frames.
//                           A picture that would take an object's source beyond it is refused
//                           as if it did not decode (the object keeps what it had).
//   kMaxPoolBytes           every picture and sound block a box's pool holds at once. An entry
//                           that would take the pool beyond it is not made; sharing an entry
//                           that is already there is always allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace animbox {

inline constexpr std::size_t kMaxObjectPictureBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxPoolBytes = std::size_t{256} << 20;

// The bytes a picture of `frames` frames of width x height pixels takes; nothing for a
// negative side or a product that does not fit a size_t.
constexpr std::optional<std::size_t> PictureBytes(std::int64_t width, std::int64_t height,
                                                   std::size_t frames) {
  if (width < 0 || height < 0) return std::nullopt;
  std::size_t r = 0;
  if (__builtin_mul_overflow(static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                             &r) ||
      __builtin_mul_overflow(r, frames, &r) || __builtin_mul_overflow(r, sizeof(std::uint32_t), &r))
    return std::nullopt;
  return r;
}

}  // namespace animbox
