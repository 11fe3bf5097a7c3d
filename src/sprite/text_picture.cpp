// RenderText: lines of text drawn with a font into a one-frame, colour-keyed picture.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/text/font.h"
#include "sprite/sprite_picture.h"

namespace sprite {
namespace {

constexpr std::int64_t kLineGap = 2;  // pixels between two lines
constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kBlack = 0x000000u;

// The lines of text: split at every line feed, a carriage return just before one dropped, and
// no line after a final line feed.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace

bool SpritePicture::RenderText(std::string_view text, const rt::Font* font,
                               std::uint32_t textColor) {
  Clear();
  if (text.empty()) return false;
  std::shared_ptr<const rt::Font> defaultFont;
  if (!font) {
    defaultFont = rt::Font::DefaultGui();
    font = defaultFont.get();
  }

  const std::vector<std::string_view> lines = SplitLines(text);
  const std::int64_t lineHeight = std::max(0, font->LineHeight());
  std::int64_t width = 0;
  for (std::string_view line : lines) width = std::max<std::int64_t>(width, font->MeasureWidth(line));
  const auto count = static_cast<std::int64_t>(lines.size());
  const std::int64_t height = lineHeight * count + kLineGap * (count - 1);
  if (!rt::PictureSizeAllowed(width, height)) return false;  // also a side of 0
  const std::optional<std::size_t> pixelCount =
      rt::CheckedMul(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  if (!pixelCount) return false;

  const std::uint32_t background = textColor == kWhite ? kBlack : kWhite;
  const std::uint32_t backgroundPixel = ColorToPixel(background);
  const std::uint32_t textPixel = ColorToPixel(textColor);
  SpriteFrame frame;
  frame.colorKey = background;
  frame.delayMs = 0;
  frame.pixels.assign(*pixelCount, backgroundPixel);

  // Text is drawn as framebuffer pixels (top byte 0), which read as opaque sprite pixels.
  const rt::XrgbView surface(frame.pixels, static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(height));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t top = i * (lineHeight + kLineGap);
    font->DrawLine(surface, {0, static_cast<std::int32_t>(top)},
                   lines[static_cast<std::size_t>(i)], textPixel);
  }
  // Smoothed glyph edges become solid text colour, so the key cuts the text out cleanly.
  for (std::uint32_t& px : frame.pixels) {
    if (px != backgroundPixel) px = textPixel;
  }

  std::vector<SpriteFrame> frames;
  frames.push_back(std::move(frame));
  SpritePicture picture(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                        std::move(frames));
  TakeFrom(&picture);
  return !empty();
}

}  // namespace sprite
