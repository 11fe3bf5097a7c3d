// Frame files that claim far more than they hold, or hold one huge frame: what a player might
// drop beside the game in place of its flight frames. Each is made in code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// 44 bytes: the PNG signature, a valid IHDR for a 4096 x 8192 RGBA picture (128 MiB decoded)
// and the start of a tEXt chunk whose length claims 2^31 - 1 bytes.
std::vector<std::uint8_t> HugeClaimPng();

// About 200 bytes: a GIF with a 4000 x 4000 logical screen and eight 1 x 1 images, each behind
// its own graphic control extension. Every frame decodes to the whole screen.
std::vector<std::uint8_t> HugeScreenGif();

// A valid opaque PNG of side x side pixels of one colour speckled with a pseudo-random pixel in
// every 61: a large picture whose file (about 1:50) is well inside what deflate can expand to.
std::vector<std::uint8_t> LargeSpeckledPng(int side);

// The hostile frame sets, by name: "claims" (n1.png HugeScreenGif, n3.png HugeClaimPng) and
// "one_huge" (n5.png a 2000 x 2000 LargeSpeckledPng). The others are left as they are.
struct HostileFrame {
  int number = 0;  // 1 to 8
  std::vector<std::uint8_t> bytes;
};
std::vector<HostileFrame> HostileFrameSet(const std::string& name);

}  // namespace fixtures
