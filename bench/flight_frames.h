// The game's eight flight frames for the benchmarks: n1.png .. n8.png from the build folder
// (BIRDSHOOT_FRAME_DIR) when all eight are there, else eight generated 110 x 90 RGBA PNGs, each
// different, so that a benchmark still runs. Which ones were used is printed once.
#pragma once

#include <cstdint>
#include <vector>

namespace benchframes {

inline constexpr int kFlightFrames = 8;

struct FlightFrameFiles {
  std::vector<std::vector<std::uint8_t>> files;  // PNG bytes, frame 1 first
  bool real = false;                             // the game's own files
};

const FlightFrameFiles& FlightFrames();

}  // namespace benchframes
