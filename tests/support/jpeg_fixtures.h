// JPEG files made with libjpeg's compressor, for tests, benchmarks and fuzz seeds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fixtures {

struct JpegOptions {
  int quality = 90;
  bool grey = false;         // one component
  bool progressive = false;  // progressive scans instead of baseline
};

// From pixels 0xAARRGGBB (alpha ignored).
std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint32_t> argb,
                                     const JpegOptions& options = {});

}  // namespace fixtures
