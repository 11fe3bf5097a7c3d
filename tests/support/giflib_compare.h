// Checks a decoded GIF against giflib's composition of the same bytes (giflib_frames.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "sprite/sprite_picture.h"
#include "support/giflib_frames.h"
#include "support/pixel_compare.h"

namespace giflib_ref {

// One frame: delay, key, then pixels, each difference explained.
inline ::testing::AssertionResult SameFrame(const sprite::SpriteFrame& expected,
                                            const sprite::SpriteFrame& actual, int width) {
  if (expected.delayMs != actual.delayMs) {
    return ::testing::AssertionFailure()
           << "delay " << actual.delayMs << " ms, expected " << expected.delayMs;
  }
  if (expected.colorKey != actual.colorKey) {
    return ::testing::AssertionFailure()
           << "key 0x" << std::hex << actual.colorKey << ", expected 0x" << expected.colorKey;
  }
  return testing_support::SamePixels(expected.pixels, actual.pixels, width);
}

// Exact reference: the same picture (or none when it has no frames). Otherwise the settled
// frames must come first in the decoded picture; what follows them is not judged.
inline ::testing::AssertionResult MatchesGiflib(const ComposedGif& ref,
                                                const std::optional<sprite::SpritePicture>& ours) {
  if (ref.settledFrames == 0) {
    if (ref.exact && ours.has_value()) {
      return ::testing::AssertionFailure()
             << "decoded " << ours->frameCount() << " frames where the rules give no picture";
    }
    return ::testing::AssertionSuccess();
  }
  if (!ours.has_value()) {
    return ::testing::AssertionFailure()
           << "no picture; giflib settles " << ref.settledFrames << " frames";
  }
  if (ours->width() != ref.picture.width() || ours->height() != ref.picture.height()) {
    return ::testing::AssertionFailure()
           << "size " << ours->width() << " x " << ours->height() << ", expected "
           << ref.picture.width() << " x " << ref.picture.height();
  }
  if (ref.exact ? ours->frameCount() != ref.settledFrames
                : ours->frameCount() < ref.settledFrames) {
    return ::testing::AssertionFailure()
           << ours->frameCount() << " frames, expected " << (ref.exact ? "" : "at least ")
           << ref.settledFrames << (ref.exact ? "" : " (" + ref.note + ")");
  }
  for (int i = 0; i < ref.settledFrames; ++i) {
    const ::testing::AssertionResult same =
        SameFrame(ref.picture.frame(i), ours->frame(i), ref.picture.width());
    if (!same) return ::testing::AssertionFailure() << "frame " << i << ": " << same.message();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace giflib_ref
