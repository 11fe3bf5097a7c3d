// How the game's PNG pictures are stored: the chunk layouts their users expect. The generator
// writes with these, and the media tests draw a picture again and compare it with the file.
#pragma once

#include "media/icc_profile.h"
#include "media/png_writer.h"

namespace media {

// The shot bird: IHDR, four IDAT, IEND.
inline PngLayout ShotBirdLayout() {
  return PngLayout{.idatCount = 4, .dotsPerMetre = std::nullopt, .iccProfile = {}, .srgbChromaticities = false};
}

// The restart banners: 96 dpi, a display profile and the sRGB chromaticities.
inline PngLayout BannerLayout() {
  return PngLayout{.idatCount = 1,
                   .dotsPerMetre = 3780,  // 96 dpi
                   .iccProfile = MakeDisplayProfile(),
                   .srgbChromaticities = true};
}

// The flight frames and the desktop icons: the plain layout.
inline PngLayout PlainLayout() { return PngLayout{}; }

}  // namespace media
