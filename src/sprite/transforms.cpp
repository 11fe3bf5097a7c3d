/*
 * Mirrors, turns, scales and recolours whole pictures, frame by frame. Flip and the two colour
 * operations write into the existing pixels, Rotated leaves its source alone and returns a new
 * picture, and Zoom replaces the picture it was given. Empty pictures are turned away at each
 * entry point, so the helpers can count on real frames. A result that is too large gives nullopt
 * from a sampled turn but clears the picture in a zoom. Changed pictures lose their drawing spans,
 * so MakeSpans belongs after the last transform.
 */
#include "sprite/transforms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "runtime/base/degrees.h"
#include "runtime/base/limits.h"
#include "sprite/mul_div.h"

namespace sprite {
namespace {

using Lut = std::array<std::uint8_t, 256>;

// Runs one 256-entry table per colour channel over every non-key pixel; T stays.
void MapChannels(SpritePicture& picture, const Lut& blue, const Lut& green, const Lut& red) {
  for (std::int32_t f = 0; f < picture.frameCount(); ++f) {
    SpriteFrame& frame = picture.frame(f);
    const bool keyed = frame.colorKey != kNoColorKey;
    const std::uint32_t keyPixel = ColorToPixel(frame.colorKey);
    for (std::uint32_t& p : frame.pixels) {
      // The whole 32-bit value is compared, so a pixel with the key's colour but a different T is
      // still recoloured.
      if (keyed && p == keyPixel) continue;
      p = (p & 0xFF000000u) | (std::uint32_t{red[(p >> 16) & 0xFF]} << 16) |
          (std::uint32_t{green[(p >> 8) & 0xFF]} << 8) | blue[p & 0xFF];
    }
  }
}

// The exact quarter and half turns: every new pixel is one old pixel.
SpritePicture TurnedExactly(const SpritePicture& picture, int a) {
  const std::int32_t w = picture.width();
  const std::int32_t h = picture.height();
  // Quarter turns swap the sides: 3 x 2 becomes 2 x 3.
  const std::int32_t newW = a == 180 ? w : h;
  const std::int32_t newH = a == 180 ? h : w;
  std::vector<SpriteFrame> frames;
  frames.reserve(picture.frames().size());
  for (std::int32_t f = 0; f < picture.frameCount(); ++f) {
    const SpriteFrame& old = picture.frame(f);
    SpriteFrame out{old.colorKey, old.delayMs, {}};
    if (a == 180) {
      // Reading the row-major pixels backwards is a half turn: in a 3 x 2 frame the first new
      // pixel is old pixel 5, the bottom right one.
      out.pixels.assign(old.pixels.rbegin(), old.pixels.rend());
    } else {
      out.pixels.resize(old.pixels.size());
      const ConstSpriteView from = picture.view(f);
      const SpriteView to(out.pixels, newW, newH);
      for (std::int32_t r = 0; r < to.height(); ++r) {
        const std::span<std::uint32_t> row = to.Row(r);
        for (std::int32_t c = 0; c < to.width(); ++c) {
          // Seen from the new pixel in column c, row r. At 90 the old top-left pixel lands at c =
          // h - 1, r = 0, the top right, so the turn is clockwise; 270 puts the old top-right
          // pixel at the top left.
          row[static_cast<std::size_t>(c)] =
              a == 90 ? from.at(r, h - 1 - c) : from.at(w - 1 - r, c);
        }
      }
    }
    frames.push_back(std::move(out));
  }
  return SpritePicture(newW, newH, std::move(frames));
}

// Turns by any other angle: the rotated corners give the bounding box, then each new pixel is
// rotated back to find its source. Going backwards leaves no holes, as every target pixel is
// written once, with kEmptyPixel where the source falls outside.
std::optional<SpritePicture> TurnedBySampling(const SpritePicture& picture, int a) {
  const double rad = a * rt::kRadiansPerDegree;
  const double s = std::sin(rad);
  const double co = std::cos(rad);
  const double w = picture.width();
  const double h = picture.height();
  // The four corners turned about the top-left one. For 10 x 10 at 45 degrees x runs from -7.07 to
  // 7.07 and y from 0 to 14.14, so the new size is 15 x 15.
  const double xs[] = {0.0, w * co, -h * s, w * co - h * s};
  const double ys[] = {0.0, w * s, h * co, w * s + h * co};
  const double minX = *std::min_element(std::begin(xs), std::end(xs));
  const double maxX = *std::max_element(std::begin(xs), std::end(xs));
  const double minY = *std::min_element(std::begin(ys), std::end(ys));
  const double maxY = *std::max_element(std::begin(ys), std::end(ys));
  // The corners never reach beyond the diagonal, so these fit comfortably in 64 bits.
  const auto newW = static_cast<std::int64_t>(std::ceil(maxX - minX));
  const auto newH = static_cast<std::int64_t>(std::ceil(maxY - minY));
  if (!rt::PictureSizeAllowed(newW, newH)) return std::nullopt;

  std::vector<SpriteFrame> frames;
  frames.reserve(picture.frames().size());
  for (std::int32_t f = 0; f < picture.frameCount(); ++f) {
    const SpriteFrame& old = picture.frame(f);
    const ConstSpriteView from = picture.view(f);
    SpriteFrame out{old.colorKey, old.delayMs,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(newW * newH))};
    std::uint32_t* dst = out.pixels.data();
    for (std::int64_t j = 0; j < newH; ++j) {
      // Adding minX and minY moves from the new picture's corner back to the turning point. In the
      // 45 degree example, column 7 of row 0 has x = -0.07, which turns back to about (-0.05,
      // 0.05) and samples old pixel (0, 0).
      const double y = static_cast<double>(j) + minY;
      const double yS = y * s;  // the same products as X*co + Y*s and Y*co - X*s, hoisted
      const double yCo = y * co;
      for (std::int64_t k = 0; k < newW; ++k) {
        const double x = static_cast<double>(k) + minX;
        // Truncation towards zero: a source position just left of 0 still samples column 0.
        const auto sx = static_cast<std::int32_t>(x * co + yS);
        const auto sy = static_cast<std::int32_t>(yCo - x * s);
        *dst++ = (sx >= 0 && sx < from.width() && sy >= 0 && sy < from.height()) ? from.at(sx, sy)
                                                                               : kEmptyPixel;
      }
    }
    frames.push_back(std::move(out));
  }
  return SpritePicture(static_cast<std::int32_t>(newW), static_cast<std::int32_t>(newH),
                       std::move(frames));
}

// One nearest-neighbour pass; false when the picture had to be cleared.
bool ZoomPass(SpritePicture& picture, int px, int py) {
  const std::int32_t w = picture.width();
  const std::int32_t h = picture.height();
  const std::int32_t newW = MulDiv(w, px, 1000);  // -1 on overflow, refused below
  const std::int32_t newH = MulDiv(h, py, 1000);
  // This also refuses a side of 0, which keeps the divisions by newW and newH below valid.
  if (!rt::PictureSizeAllowed(newW, newH)) {
    picture.Clear();
    return false;
  }
  // Steps are source pixels per new pixel in 1/256 units. Widening 3 to 6 gives 128, hence columns
  // 0, 0, 1, 1, 2, 2. The integer division rounds down, so a column index stays below w without a
  // clamp.
  const std::int64_t stepX = std::int64_t{256} * w / newW;
  const float ratioY = static_cast<float>(h) / static_cast<float>(newH);
  const auto stepY = static_cast<std::int64_t>(256.0f * ratioY);

  std::vector<std::int32_t> columns(static_cast<std::size_t>(newW));
  for (std::int32_t x = 0; x < newW; ++x) {
    columns[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(x * stepX / 256);
  }
  std::vector<SpriteFrame> frames;
  frames.reserve(picture.frames().size());
  for (std::int32_t f = 0; f < picture.frameCount(); ++f) {
    const ConstSpriteView from = picture.view(f);
    // The delay carries over but the colour key does not, unlike in the turns above.
    SpriteFrame out{kNoColorKey, picture.frame(f).delayMs,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(newW) *
                                               static_cast<std::size_t>(newH))};
    std::uint32_t* dst = out.pixels.data();
    for (std::int32_t y = 0; y < newH; ++y) {
      // The single-precision ratio may round up; never step past the last row.
      const auto sy = static_cast<std::int32_t>(std::min<std::int64_t>(y * stepY / 256, h - 1));
      const std::span<const std::uint32_t> row = from.Row(sy);
      for (const std::int32_t sx : columns) *dst++ = row[static_cast<std::size_t>(sx)];
    }
    frames.push_back(std::move(out));
  }
  // Assigned only once all frames are built, because the views above read the old pixels.
  picture = SpritePicture(newW, newH, std::move(frames));
  return true;
}

}  // namespace

void Flip(SpritePicture& picture, int turnType) {
  // 1 mirrors left to right, 2 top to bottom, 3 does both; other values change nothing.
  if (picture.empty() || turnType < 1 || turnType > 3) return;
  for (std::int32_t f = 0; f < picture.frameCount(); ++f) {
    const SpriteView pixels = picture.view(f);
    const std::int32_t h = pixels.height();
    if (turnType == 1 || turnType == 3) {
      for (std::int32_t y = 0; y < h; ++y) std::ranges::reverse(pixels.Row(y));
    }
    if (turnType == 2 || turnType == 3) {
      // Stops at half the height, since going on would swap the rows back. With an odd height the
      // middle row stays in place.
      for (std::int32_t y = 0; y < h / 2; ++y) {
        std::ranges::swap_ranges(pixels.Row(y), pixels.Row(h - 1 - y));
      }
    }
  }
}

std::optional<SpritePicture> Rotated(const SpritePicture& picture, int angle) {
  if (picture.empty()) return std::nullopt;
  // For example -450 leaves -90, which becomes 270.
  int a = angle % 360;  // C++ keeps the sign of the dividend
  if (a < 0) a += 360;
  if (a == 0) return picture.Clone();
  // Sampling would spoil these: at 90 degrees new column 0 would read source row h, just outside,
  // and old row 0 would be lost.
  if (a == 90 || a == 180 || a == 270) return TurnedExactly(picture, a);
  return TurnedBySampling(picture, a);
}

void Zoom(SpritePicture& picture, int xPerMille, int yPerMille) {
  if (picture.empty()) return;
  if (xPerMille == 1000 && yPerMille == 1000) return;
  if (xPerMille <= 0 || yPerMille <= 0) return;
  const bool mixed = (xPerMille > 1000 && yPerMille < 1000) ||
                     (xPerMille < 1000 && yPerMille > 1000);
  if (mixed) {
    // An axis at 1000 has step 256 and is copied straight across. The size between the passes must
    // be allowed too, and a refused first pass has already cleared the picture, so the second is
    // skipped.
    if (ZoomPass(picture, xPerMille, 1000)) ZoomPass(picture, 1000, yPerMille);
  } else {
    ZoomPass(picture, xPerMille, yPerMille);
  }
}

void ApplyTrendColor(SpritePicture& picture, std::uint32_t color, int depth) {
  if (picture.empty() || depth <= 0) return;
  depth = std::min(depth, 100);
  auto table = [depth](int target) {
    Lut lut{};
    for (int v = 0; v < 256; ++v) {
      // Moves v by depth percent of its distance to the target: 100 towards 200 at depth 50 gives
      // 150. With depth capped at 100 the result stays between the two and fits a byte.
      lut[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v + MulDiv(target - v, depth, 100));
    }
    return lut;
  };
  // Colour values hold red in the low byte, whereas pixels hold blue there, so the tables are
  // picked apart here and passed on by channel.
  const Lut red = table(static_cast<int>(color & 0xFF));
  const Lut green = table(static_cast<int>((color >> 8) & 0xFF));
  const Lut blue = table(static_cast<int>((color >> 16) & 0xFF));
  MapChannels(picture, blue, green, red);
}

void ApplyLight(SpritePicture& picture, int percent) {
  if (picture.empty() || percent == 0) return;
  // Beyond these bounds every channel is already 0 or 255; clamping keeps MulDiv from overflowing.
  percent = std::clamp(percent, -100, 25600);
  Lut lut{};
  for (int v = 0; v < 256; ++v) {
    lut[static_cast<std::size_t>(v)] =
        static_cast<std::uint8_t>(std::clamp(v + MulDiv(v, percent, 100), 0, 255));
  }
  MapChannels(picture, lut, lut, lut);
}

}  // namespace sprite
