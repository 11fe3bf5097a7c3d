// Pixel comparisons for decoder tests that say how many pixels differ and where the first is.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "runtime/image/bitmap.h"

namespace testing_support {

inline std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Success when `actual` is width x height and holds exactly `expected`, row by row.
inline ::testing::AssertionResult SamePixels(const rt::Bitmap& actual, int width, int height,
                                             std::span<const std::uint32_t> expected) {
  if (actual.width != width || actual.height != height) {
    return ::testing::AssertionFailure() << "size " << actual.width << " x " << actual.height
                                         << ", expected " << width << " x " << height;
  }
  if (actual.pixels.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.pixels.size() << " pixels, expected " << expected.size();
  }
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (actual.pixels[i] != expected[i] && differ++ == 0) first = i;
  }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " of " << expected.size() << " pixels differ; first at (" << first % width
         << ", " << first / width << "): " << Hex(actual.pixels[first]) << ", expected "
         << Hex(expected[first]);
}

}  // namespace testing_support
