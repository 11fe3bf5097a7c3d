// The example's pictures, drawn in code as 24-bit BMP files (magenta is the colour key).
#pragma once

#include <cstdint>
#include <vector>

namespace steer {

// The colour the pictures leave transparent, as a colour value (red in the low byte).
inline constexpr std::uint32_t kKeyColor = 0xFF00FF;
// The sprite's body colour and the obstacles' colour, as 0x00RRGGBB.
inline constexpr std::uint32_t kBodyRgb = 0xF0C020;
inline constexpr std::uint32_t kRockRgb = 0x8C8C96;

// The sprite: a round 24 x 24 body with a nose pointing up; frame 0 or 1 of its walk (the
// nose's colour alternates).
std::vector<std::uint8_t> SpriteBmp(int frame);
// An obstacle: a side x side block with a darker rim.
std::vector<std::uint8_t> RockBmp(int side);

}  // namespace steer
