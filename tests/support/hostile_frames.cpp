/*
 * Builds files whose headers promise far more than their bytes hold, and one PNG that is truly
 * large. HugeClaimPng is put together byte by byte and carries a correct IHDR checksum, so a
 * reader gets past the header to the oversized chunk length. The other two go through the fixture
 * encoders. HostileFrameSet pairs the results with frame numbers, and an unknown name gives an
 * empty set.
 */
#include "support/hostile_frames.h"

#include <span>
#include <string_view>

#include "support/gif_encoder.h"
#include "support/png_fixtures.h"

namespace fixtures {

namespace {

// Reflected CRC-32, one bit at a time: 0u - (crc & 1u) is all ones when the low bit is set, else
// zero, so no branch is needed.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::vector<std::uint8_t> HugeClaimPng() {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr{'I', 'H', 'D', 'R'};
  PutU32(ihdr, 4096);
  PutU32(ihdr, 8192);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) ihdr.push_back(b);  // 8-bit RGBA, not interlaced
  PutU32(out, 13);
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  // A PNG chunk's CRC covers type and data but not the length, hence the type letters inside ihdr.
  PutU32(out, Crc32(ihdr));
  PutU32(out, 0x7FFFFFFFu);
  for (std::uint8_t b : std::string_view("tEXtab")) out.push_back(b);
  out.push_back(0);
  return out;
}

std::vector<std::uint8_t> HugeScreenGif() {
  testgif::GifWriter gif(4000, 4000, {{0, 0, 0}, {200, 40, 40}});
  for (int i = 0; i < 8; ++i) {
    testgif::GraphicControl control;
    control.delay = 5;
    gif.Control(control).Image(testgif::ImageAt(i, i, 1, 1, {1}));
  }
  gif.Trailer();
  return gif.bytes();
}

std::vector<std::uint8_t> LargeSpeckledPng(int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side, 0xFF3060A0u);
  std::uint32_t h = 0x9E3779B9u;
  for (std::size_t i = 0; i < pixels.size(); i += 61) {
    h = h * 1664525u + 1013904223u;
    pixels[i] = 0xFF000000u | (h >> 8);
  }
  return EncodePngRgba(side, side, pixels);
}

std::vector<HostileFrame> HostileFrameSet(const std::string& name) {
  if (name == "claims") return {{1, HugeScreenGif()}, {3, HugeClaimPng()}};
  if (name == "one_huge") return {{5, LargeSpeckledPng(2000)}};
  return {};
}

}  // namespace fixtures
