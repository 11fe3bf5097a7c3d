// The game's icon: a violet badge with a white bird in flight, and from 48 pixels up a small
// gold seal at the badge's lower right edge bearing the lettering "鸟" whole. Designed on a
// 32-unit grid and drawn afresh for every size, always inside a clear margin, so nothing is
// cut at an edge. Small sizes keep only what stays readable (no inner ring, lines at least a
// pixel wide, a larger bird); large sizes add a gloss on the badge and a soft shadow under
// the bird.
#include <algorithm>
#include <cmath>

#include "media/lettering.h"
#include "media/pictures.h"

namespace media {
namespace {

constexpr double kGrid = 32.0;
constexpr double kCx = 16.0, kCy = 16.0, kRadius = 14.5;

void BirdPath(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 6, 14);
  cairo_curve_to(cr, 10, 10, 13, 12, 15, 17);
  cairo_curve_to(cr, 17, 12, 20, 9, 24, 11);
  cairo_curve_to(cr, 20, 12, 18, 15, 16, 20);
  cairo_line_to(cr, 14.5, 20);
  cairo_curve_to(cr, 12, 15, 10, 13, 6, 14);
  cairo_close_path(cr);
}

void Badge(cairo_t* cr, double pixel, bool small, bool large) {
  // At 16 pixels the rim is two units wide: the badge shrinks so that it stays off the edges.
  cairo_arc(cr, kCx, kCy, small ? kRadius - 0.8 : kRadius, 0, 2 * M_PI);
  PatternPtr body = Radial(kCx - 5, kCy - 6, 1, kRadius + 6);
  AddStop(body.get(), 0, Hex(0xD9B8FF));
  AddStop(body.get(), 0.35, Hex(0x8A3FD8));
  AddStop(body.get(), 1, Hex(0x2E0A5C));
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, std::max(1.5, pixel));
  SetColor(cr, Hex(0xF0DDFF), 0.9);
  cairo_stroke(cr);
  if (small) return;  // at 16 pixels the inner ring would only blur the badge
  cairo_arc(cr, kCx, kCy, kRadius - 3, 0, 2 * M_PI);
  cairo_set_line_width(cr, 0.8);
  SetColor(cr, Hex(0xE8C9FF), 0.55);
  cairo_stroke(cr);
  if (!large) return;
  // A gloss over the upper left of the badge, fading out towards its middle.
  cairo_save(cr);
  cairo_translate(cr, kCx - 3.5, kCy - 7);
  cairo_scale(cr, 1.0, 0.55);
  cairo_arc(cr, 0, 0, 8, 0, 2 * M_PI);
  cairo_restore(cr);
  PatternPtr gloss = Linear(kCx - 3.5, kCy - 11.4, kCx - 3.5, kCy - 2.6);
  AddStop(gloss.get(), 0, Hex(0xFFFFFF), 0.45);
  AddStop(gloss.get(), 1, Hex(0xFFFFFF), 0.0);
  cairo_set_source(cr, gloss.get());
  cairo_fill(cr);
}

void Bird(cairo_t* cr, double pixel, bool small, bool large) {
  cairo_save(cr);
  cairo_translate(cr, kCx - 15.0, 0);  // the path is drawn round x = 15
  if (small) {
    // Without the lettering the bird may fill more of the badge.
    cairo_translate(cr, kCx, kCy);
    cairo_scale(cr, 1.15, 1.15);
    cairo_translate(cr, -kCx, -kCy);
  }
  if (large) {
    cairo_save(cr);
    cairo_translate(cr, 0.35, 0.6);
    BirdPath(cr);
    SetColor(cr, Hex(0x1A0438), 0.35);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  BirdPath(cr);
  SetColor(cr, Hex(0xFFFFFF), 0.95);
  if (small) {
    // Thin wing tips vanish at 16 pixels: a pixel-wide outline keeps them.
    cairo_set_line_width(cr, pixel);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

// The seal: a rounded gold square over the badge's lower right edge, the glyph whole on it.
void Seal(cairo_t* cr, double pixel) {
  const double cx = 25.2, cy = 25.0, half = 5.0, r = 1.6;
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + half - r, cy - half + r, r, -M_PI / 2, 0);
  cairo_arc(cr, cx + half - r, cy + half - r, r, 0, M_PI / 2);
  cairo_arc(cr, cx - half + r, cy + half - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, cx - half + r, cy - half + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  PatternPtr gold = Linear(0, cy - half, 0, cy + half);
  AddStop(gold.get(), 0, Hex(0xFFE9A0));
  AddStop(gold.get(), 0.55, Hex(0xE8B040));
  AddStop(gold.get(), 1, Hex(0xB07A18));
  cairo_set_source(cr, gold.get());
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x2A0650));
  cairo_set_line_width(cr, std::max(0.6, pixel));
  cairo_stroke(cr);
  FontFacePtr face = ChineseFace(true);
  CenteredTextPath(cr, face.get(), 8.2, "鸟", cx, cy + 3.0);
  SetColor(cr, Hex(0x3A0A66));
  cairo_fill(cr);
}

}  // namespace

Image DrawIcon(int size) {
  Canvas canvas(size, size);
  cairo_t* cr = canvas.cr();
  const double scale = size / kGrid;
  if (size != static_cast<int>(kGrid)) cairo_scale(cr, scale, scale);
  const double pixel = 1.0 / scale;  // one pixel of this size in grid units
  const bool small = size < 24;
  const bool large = size >= 64;
  Badge(cr, pixel, small, large);
  Bird(cr, pixel, small, large);
  if (size >= 48) Seal(cr, pixel);
  return canvas.ToImage();
}

Image DrawWindowIcon() { return DrawIcon(32); }

}  // namespace media
