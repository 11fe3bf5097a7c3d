// The design-time look of a template: canvas, centred picture and outline.
#include <algorithm>
#include <vector>

#include "sprite/blend.h"
#include "sprite/cartoon_object.h"
#include "sprite/pixel.h"

namespace sprite {
namespace {

constexpr std::uint32_t kCanvasColor = 0xFFFFFF;   // white
constexpr std::uint32_t kDotColor = 0xC0C0C0;      // silver
constexpr std::uint32_t kOutlineColor = 0x0000FF;  // red, as a colour value
constexpr int kOutlineWidth = 2;

// Framebuffer pixels are 0x00RRGGBB: a sprite pixel read as 0xTTRRGGBB without its T byte.
constexpr std::uint32_t ToFramebuffer(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }

}  // namespace

void CartoonObject::Paint(const rt::PaintContext& ctx) {
  if (!designMode()) return;
  const rt::Rect clip = ctx.LocalClip();
  const int w = clip.width();
  const int h = clip.height();
  if (w <= 0 || h <= 0) return;

  // Only the clip is composed: its pixels come out exactly as in a buffer of the whole client.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const SpriteView canvas(pixels, w, h);
  for (int y = 0; y < h; ++y) {
    const bool dotRow = (clip.top + y) % 4 == 3;
    for (int x = 0; x < w; ++x) {
      const bool dot = dotRow && (clip.left + x) % 4 == 3;
      canvas.at(x, y) = ColorToPixel(dot ? kDotColor : kCanvasColor);
    }
  }

  if (!picture_.empty()) {
    const int pw = picture_.width();
    const int ph = picture_.height();
    const int shown = frameIndex_ >= 0 && frameIndex_ < picture_.frameCount() ? frameIndex_ : 0;
    const ConstSpriteView frame = picture_.view(shown);
    const int left = (bounds().width() - pw) / 2;
    const int top = (bounds().height() - ph) / 2;
    BlendPixels(canvas, {left - clip.left, top - clip.top}, frame, frame.bounds(),
                {data_.alpha, picture_.frame(shown).colorKey});

    // The outline of (left - 1, top - 1)-(left + pw + 2, top + ph + 2) with a 2-pixel pen on its
    // edges: the two rings of pixels just outside the picture.
    const int outerLeft = left - kOutlineWidth, outerTop = top - kOutlineWidth;
    const int outerRight = left + pw + kOutlineWidth, outerBottom = top + ph + kOutlineWidth;
    const std::uint32_t red = ColorToPixel(kOutlineColor);
    const int y0 = std::max(outerTop, clip.top), y1 = std::min(outerBottom, clip.bottom);
    const int x0 = std::max(outerLeft, clip.left), x1 = std::min(outerRight, clip.right);
    for (int y = y0; y < y1; ++y) {
      const bool edgeRow = y < top || y >= top + ph;
      for (int x = x0; x < x1; ++x) {
        if (edgeRow || x < left || x >= left + pw)
          canvas.at(x - clip.left, y - clip.top) = red;
      }
    }
  }

  const rt::XrgbView target = ctx.View(clip);
  for (int y = 0; y < h; ++y) {
    const std::span<std::uint32_t> row = target.Row(y);
    for (int x = 0; x < w; ++x) row[static_cast<std::size_t>(x)] = ToFramebuffer(canvas.at(x, y));
  }
}

}  // namespace sprite
