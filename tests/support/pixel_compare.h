// Pixel comparisons for tests that explain themselves: how many pixels differ and the first one.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "runtime/image/bitmap.h"

namespace testing_support {

// Success when both buffers hold the same pixels; rows are `width` pixels wide.
inline ::testing::AssertionResult SamePixels(std::span<const std::uint32_t> expected,
                                             std::span<const std::uint32_t> actual, int width) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "pixel counts differ: expected " << expected.size() << ", got " << actual.size();
  }
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] != actual[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  char line[128];
  std::snprintf(line, sizeof line, "first at (%zu, %zu): expected 0x%08X, got 0x%08X",
                first % static_cast<std::size_t>(width), first / static_cast<std::size_t>(width),
                expected[first], actual[first]);
  return ::testing::AssertionFailure()
         << differing << " of " << expected.size() << " pixels differ; " << line;
}

// Success when the view holds the same pixels as `expected`, row by row (its rows must follow
// each other without gaps).
inline ::testing::AssertionResult SamePixels(std::span<const std::uint32_t> expected,
                                             const rt::ConstXrgbView& actual, int width) {
  if (!actual.contiguous()) return ::testing::AssertionFailure() << "a view with gaps";
  return SamePixels(expected,
                    {actual.data(), static_cast<std::size_t>(actual.width()) *
                                        static_cast<std::size_t>(actual.height())},
                    width);
}

// Success when `actual` is width x height and holds exactly `expected`, row by row.
inline ::testing::AssertionResult SamePixels(const rt::Bitmap& actual, int width, int height,
                                             std::span<const std::uint32_t> expected) {
  if (actual.width != width || actual.height != height) {
    return ::testing::AssertionFailure() << "size " << actual.width << " x " << actual.height
                                         << ", expected " << width << " x " << height;
  }
  return SamePixels(expected, actual.pixels, width);
}

}  // namespace testing_support
