// The game's two sounds, composed in code: the same bytes on every run.
//
// Both are complete WAV files: RIFF (size = file size - 8), "WAVE", a 16-byte "fmt " chunk
// (PCM, 2 channels, 44,100 Hz, 16 bits), a 26-byte "LIST" INFO chunk naming the software that
// made it, then "data".
#pragma once

#include <cstdint>
#include <vector>

namespace media {

// A gunshot: a sharp report peaking between 0.1 and 0.3 s, a weaker echo near 0.5 s, a tail
// fading to silence at 1.85 s. "data" holds exactly 327,128 bytes.
std::vector<std::uint8_t> MakeShotSound();

// The background music: a calm procedural piece with melody, harmony and rhythm, quiet only
// in its first and last seconds and seamless where it loops. "data" holds exactly
// 25,265,664 bytes (143.229 s).
std::vector<std::uint8_t> MakeBackgroundMusic();

}  // namespace media
