// The restart button's banner: a gold frame on dark red and purple with large lettering.
#include <cmath>
#include <stdexcept>

#include "media/lettering.h"
#include "media/pictures.h"

namespace media {
namespace {

constexpr int kW = 239;
constexpr int kH = 125;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Polished gold running top to bottom: bright, deep, bright again.
PatternPtr Gold(double y0, double y1) {
  PatternPtr p = Linear(0, y0, 0, y1);
  AddStop(p.get(), 0.0, Hex(0xFFF3B0));
  AddStop(p.get(), 0.3, Hex(0xE2B03C));
  AddStop(p.get(), 0.55, Hex(0x8A5A12));
  AddStop(p.get(), 0.75, Hex(0xD9A23A));
  AddStop(p.get(), 1.0, Hex(0xFFE08A));
  return p;
}

void Background(cairo_t* cr, const Image& beneath) {
  // The surround, outside the rounded frame, is the field the button stands on: opaque, but
  // seen as the landscape going on behind the banner.
  Canvas land(beneath.width, beneath.height);
  land.FromImage(beneath);
  cairo_set_source_surface(cr, land.surface(), 0, 0);
  cairo_paint(cr);
  RoundedRect(cr, 3, 3, kW - 6, kH - 6, 12);
  PatternPtr field = Radial(kW / 2.0, kH / 2.0, 8, kW * 0.62);
  AddStop(field.get(), 0.0, Hex(0x9A1A2E));
  AddStop(field.get(), 0.45, Hex(0x5E0C2E));
  AddStop(field.get(), 1.0, Hex(0x24083C));
  cairo_set_source(cr, field.get());
  cairo_fill(cr);
  // A faint damask of diagonal lattice lines.
  cairo_save(cr);
  RoundedRect(cr, 10, 10, kW - 20, kH - 20, 8);
  cairo_clip(cr);
  cairo_set_line_width(cr, 0.7);
  SetColor(cr, Hex(0xF0C060), 0.07);
  for (int i = -kH; i < kW; i += 12) {
    cairo_move_to(cr, i, 0);
    cairo_line_to(cr, i + kH, kH);
    cairo_move_to(cr, i + kH, 0);
    cairo_line_to(cr, i, kH);
  }
  cairo_stroke(cr);
  // Light from the middle, shade at the edges.
  PatternPtr vignette = Radial(kW / 2.0, kH / 2.0, 20, kW * 0.6);
  AddStop(vignette.get(), 0, Hex(0xFF6A50), 0.18);
  AddStop(vignette.get(), 0.6, Hex(0x000000), 0.0);
  AddStop(vignette.get(), 1, Hex(0x000000), 0.45);
  cairo_set_source(cr, vignette.get());
  cairo_paint(cr);
  cairo_restore(cr);
}

void Frame(cairo_t* cr) {
  PatternPtr gold = Gold(0, kH);
  // Outer thick bar with a dark inner edge, then a thin inner line.
  RoundedRect(cr, 4.5, 4.5, kW - 9, kH - 9, 11);
  cairo_set_line_width(cr, 5);
  cairo_set_source(cr, gold.get());
  cairo_stroke(cr);
  RoundedRect(cr, 7.5, 7.5, kW - 15, kH - 15, 9);
  cairo_set_line_width(cr, 1);
  SetColor(cr, Hex(0x2A0608), 0.8);
  cairo_stroke(cr);
  RoundedRect(cr, 11.5, 11.5, kW - 23, kH - 23, 6);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source(cr, gold.get());
  cairo_stroke(cr);
  // Corner ornaments: a jewel and two little scrolls in each corner.
  const double cx[2] = {18, kW - 18.0};
  const double cy[2] = {18, kH - 18.0};
  for (double x : cx) {
    for (double y : cy) {
      Diamond(cr, x, y, 6, 6);
      cairo_set_source(cr, gold.get());
      cairo_fill_preserve(cr);
      SetColor(cr, Hex(0x3A1004), 0.9);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
      cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
      PatternPtr gem = Radial(x - 0.7, y - 0.7, 0.2, 2.4);
      AddStop(gem.get(), 0, Hex(0xFFD0E0));
      AddStop(gem.get(), 1, Hex(0xB0102A));
      cairo_set_source(cr, gem.get());
      cairo_fill(cr);
    }
  }
  // Middle ornaments on the long sides.
  for (double y : {6.5, kH - 6.5}) {
    Diamond(cr, kW / 2.0, y, 9, 4.5);
    cairo_set_source(cr, gold.get());
    cairo_fill(cr);
  }
}

// A small rule with a diamond in the middle, between lettering lines.
void Flourish(cairo_t* cr, double y, double halfWidth, double gap) {
  PatternPtr gold = Linear(kW / 2.0 - halfWidth, 0, kW / 2.0 + halfWidth, 0);
  AddStop(gold.get(), 0, Hex(0xE8B850), 0);
  AddStop(gold.get(), 0.5, Hex(0xFFE9A0), 1);
  AddStop(gold.get(), 1, Hex(0xE8B850), 0);
  cairo_set_source(cr, gold.get());
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, kW / 2.0 - halfWidth, y);
  cairo_line_to(cr, kW / 2.0 - gap, y);
  cairo_move_to(cr, kW / 2.0 + gap, y);
  cairo_line_to(cr, kW / 2.0 + halfWidth, y);
  cairo_stroke(cr);
}

void Lettering(cairo_t* cr, bool hover) {
  FontFacePtr bold = ChineseFace(true);
  FontFacePtr regular = ChineseFace(false);
  // Small title above.
  CenteredTextPath(cr, regular.get(), 12, "飞鸟猎场", kW / 2.0, 31);
  SetColor(cr, Hex(0xFFE3A0), 0.95);
  cairo_fill(cr);
  Flourish(cr, 27, 70, 31);

  // The large word: shadow, dark outline, gold edge, then the fill.
  const double size = 42, base = 77;
  cairo_save(cr);
  cairo_translate(cr, 2, 3);
  CenteredTextPath(cr, bold.get(), size, "重新开始", kW / 2.0, base);
  SetColor(cr, Hex(0x000000), 0.55);
  cairo_set_line_width(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_restore(cr);
  CenteredTextPath(cr, bold.get(), size, "重新开始", kW / 2.0, base);
  if (hover) GlowStroke(cr, Hex(0xFFC040), 14, 0.6, 7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 4.5);
  SetColor(cr, Hex(0x3A0610));
  cairo_stroke_preserve(cr);
  PatternPtr edge = Gold(base - size, base + 6);
  cairo_set_line_width(cr, 2.2);
  cairo_set_source(cr, edge.get());
  cairo_stroke_preserve(cr);
  if (hover) {
    PatternPtr fill = Linear(0, base - size * 0.85, 0, base + 4);
    AddStop(fill.get(), 0.0, Hex(0xFFFBD8));
    AddStop(fill.get(), 0.35, Hex(0xFFD45A));
    AddStop(fill.get(), 0.7, Hex(0xD89420));
    AddStop(fill.get(), 1.0, Hex(0xFFE27A));
    cairo_set_source(cr, fill.get());
  } else {
    PatternPtr fill = Linear(0, base - size * 0.85, 0, base + 4);
    AddStop(fill.get(), 0.0, Hex(0xFFFFFF));
    AddStop(fill.get(), 0.6, Hex(0xFFFFFF));
    AddStop(fill.get(), 1.0, Hex(0xE8E0F0));
    cairo_set_source(cr, fill.get());
  }
  cairo_fill(cr);

  // Line of small text below.
  Flourish(cr, 88, 90, 0);
  CenteredTextPath(cr, regular.get(), 10.5, "五十只飞鸟  五秒后再次起飞", kW / 2.0, 103);
  SetColor(cr, Hex(0xF3D9A8), 0.92);
  cairo_fill(cr);
}

}  // namespace

Image DrawRestartBanner(bool hover, const Image& beneath) {
  if (beneath.width != kW || beneath.height != kH) throw std::invalid_argument("the field beneath the banner is not 239 x 125");
  Canvas canvas(kW, kH);
  Background(canvas.cr(), beneath);
  Frame(canvas.cr());
  Lettering(canvas.cr(), hover);
  Image image = canvas.ToImage();
  AddGrain(image, hover ? 0x5EED2u : 0x5EED1u, 3);
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // fully opaque
  return image;
}

}  // namespace media
