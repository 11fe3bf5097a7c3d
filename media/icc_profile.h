// A small ICC version 2 display profile built in code: sRGB primaries adapted to D50, a D50
// white point and a 2.2 gamma curve for each channel. The restart pictures embed it (iCCP).
#pragma once

#include <cstdint>
#include <vector>

namespace media {

// The whole profile: 128-byte header, tag table, then the tags (desc, cprt, wtpt, rXYZ, gXYZ,
// bXYZ and one shared curve for rTRC, gTRC, bTRC). Every tag starts on a 4-byte boundary.
std::vector<std::uint8_t> MakeDisplayProfile();

}  // namespace media
