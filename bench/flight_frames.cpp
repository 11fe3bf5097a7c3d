/*
 * Loads the frame set on the first call and hands every later caller the same cached object, so
 * file reads and PNG encoding happen once.
 */
#include "flight_frames.h"

#include <cstdio>
#include <string>

#include "runtime/core/files.h"
#include "support/patterns.h"
#include "support/png_fixtures.h"

#ifndef BIRDSHOOT_FRAME_DIR
// Must stay a string literal, because the printf below joins it to its neighbours at compile time.
#define BIRDSHOOT_FRAME_DIR "."
#endif

namespace benchframes {

const FlightFrameFiles& FlightFrames() {
  static const FlightFrameFiles frames = [] {
    FlightFrameFiles f;
    f.real = true;
    for (int n = 1; n <= kFlightFrames; ++n) {
      f.files.push_back(
          rt::ReadFileBytes(std::string(BIRDSHOOT_FRAME_DIR) + "/n" + std::to_string(n) + ".png"));
      if (f.files.back().empty()) f.real = false;
    }
    if (!f.real) {
      // Drops any frames that did load, so the set is never mixed and still holds exactly eight.
      f.files.clear();
      for (int n = 0; n < kFlightFrames; ++n) {
        std::vector<std::uint32_t> argb = fixtures::GradientArgb(110, 90);
        // Frame 0 keeps the plain gradient; n = 7 flips bits 0x00234669. The top byte stays zero,
        // so alpha is untouched.
        for (std::uint32_t& p : argb) p ^= static_cast<std::uint32_t>(n) * 0x00050A0Fu;
        f.files.push_back(fixtures::EncodePngRgba(110, 90, argb));
      }
    }
    std::printf("frames: %s\n",
                f.real ? "the game's n1.png .. n8.png from " BIRDSHOOT_FRAME_DIR
                       : "eight generated 110 x 90 RGBA PNGs (no n1.png .. n8.png found)");
    return f;
  }();
  return frames;
}

}  // namespace benchframes
