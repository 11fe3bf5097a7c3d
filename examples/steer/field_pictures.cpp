#include "field_pictures.h"

#include <functional>

namespace steer {

namespace {

constexpr std::uint32_t kKeyRgb = 0xFF00FF;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A top-down 24-bit BMP of w x h pixels coloured by rgb(x, y).
std::vector<std::uint8_t> Bmp(int w, int h, const std::function<std::uint32_t(int, int)>& rgb) {
  const auto row = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4);
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, 54 + pixels);
  Put32(out, 0);
  Put32(out, 54);  // the rows follow the headers
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(w));
  Put32(out, static_cast<std::uint32_t>(-h));  // top row first
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb(x, y);
      out.push_back(static_cast<std::uint8_t>(c));        // blue
      out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
      out.push_back(static_cast<std::uint8_t>(c >> 16));  // red
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> SpriteBmp(int frame) {
  const std::uint32_t nose = frame == 0 ? 0xC03020 : 0xE07020;
  return Bmp(24, 24, [nose](int x, int y) -> std::uint32_t {
    const double dx = x - 11.5, dy = y - 11.5;
    if (dx * dx + dy * dy > 144) return kKeyRgb;
    // The nose: a small wedge at the top, so that a turn shows.
    if (y < 8 && (x - 11.5) * (x - 11.5) < (8 - y) * (8 - y) / 4.0) return nose;
    return kBodyRgb;
  });
}

std::vector<std::uint8_t> RockBmp(int side) {
  return Bmp(side, side, [side](int x, int y) -> std::uint32_t {
    const bool rim = x < 3 || y < 3 || x >= side - 3 || y >= side - 3;
    return rim ? 0x5A5A64 : kRockRgb;
  });
}

}  // namespace steer
