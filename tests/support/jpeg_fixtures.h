// JPEG files made with libjpeg's compressor, for tests, benchmarks and fuzz seeds, and a plain
// libjpeg decode to check decoders and fixtures against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fixtures {

struct JpegOptions {
  int quality = 90;
  bool grey = false;         // one component
  bool progressive = false;  // progressive scans instead of baseline
  // Colour files: 2 = 2x2 luminance sampling (chroma at half size both ways), 1 = 1x1.
  int lumaSampling = 2;
  // > 0: the JFIF segment gives this density in dots per inch; 0: libjpeg's 1:1 aspect ratio.
  int densityDpi = 0;
  // Three components stored as R, G, B without the YCbCr transform, behind Adobe's APP14
  // segment (transform 0) that tells readers so.
  bool rgb = false;
  // Four components made from the colours (K = 255 - the largest of R, G, B).
  bool cmyk = false;
  // With cmyk: stored as YCCK (libjpeg's transform of the inks); always Adobe-marked.
  bool ycck = false;
  // With cmyk: inverted inks (255 = no ink) behind Adobe's APP14 segment, as Adobe's
  // applications write them; false (CMYK only): plain ink amounts and no APP14 segment.
  bool adobe = true;
  // With progressive: one scan for every coefficient and bit of every component, the longest
  // script libjpeg's compressor accepts (704 scans a component).
  bool everyBitScans = false;
};

// From pixels 0xAARRGGBB (alpha ignored). Empty when libjpeg refuses the options.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint32_t> argb,
                                     const JpegOptions& options = {});

// What libjpeg's decoder, left at its defaults, reads from a file.
struct ReferenceJpeg {
  int width = 0;
  int height = 0;
  int components = 0;  // in the file: 1 grey, 3 colour, 4 CMYK or YCCK
  bool progressive = false;
  int scans = 0;       // scans read up to the end-of-image marker
  int lumaH = 0;       // sampling factors of the first component
  int lumaV = 0;
  bool jfif = false;   // a JFIF APP0 segment was seen, with the fields below
  int jfifMajor = 0;
  int jfifMinor = 0;
  int densityUnit = 0;  // 0 aspect ratio only, 1 dots per inch, 2 dots per cm
  int xDensity = 0;
  int yDensity = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes R, G, B; empty for four components
};

// Nothing when libjpeg fails or warns that the data ended early.
std::optional<ReferenceJpeg> ReferenceDecodeJpeg(std::span<const std::uint8_t> bytes);

// The file with the size fields of its frame header (SOF0 to SOF15) replaced; the file
// unchanged when it has no frame header before its first scan. Sides above 65535 do not fit.
std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> bytes, std::uint16_t width,
                                       std::uint16_t height);

}  // namespace fixtures
