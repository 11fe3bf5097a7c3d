// The gun sight cursors, 32 x 32 each.
#include <cmath>

#include "media/pictures.h"

namespace media {
namespace {

constexpr double kCentre = 15.5;  // the middle of pixel (15, 15), the hot spot
const Rgb kGreen = Hex(0x3CF05A);
const Rgb kDarkGreen = Hex(0x0B4A16);
const Rgb kRed = Hex(0xE8201C);
const Rgb kDarkRed = Hex(0x5A0606);

// The green ring with ticks; a dark edge keeps it readable over the bright sky.
void DrawSight(cairo_t* cr) {
  auto ringAndTicks = [cr] {
    cairo_new_path(cr);
    cairo_arc(cr, kCentre, kCentre, 10.5, 0, 2 * M_PI);
    for (int i = 0; i < 4; ++i) {
      const double a = i * M_PI / 2;
      cairo_move_to(cr, kCentre + std::cos(a) * 7.5, kCentre + std::sin(a) * 7.5);
      cairo_line_to(cr, kCentre + std::cos(a) * 15.0, kCentre + std::sin(a) * 15.0);
    }
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  ringAndTicks();
  SetColor(cr, kDarkGreen, 0.85);
  cairo_set_line_width(cr, 3.6);
  cairo_stroke(cr);
  ringAndTicks();
  SetColor(cr, kGreen);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
}

// A small four-headed arrow cross in red.
void DrawArrowCross(cairo_t* cr) {
  cairo_new_path(cr);
  const double c = kCentre;
  // One arm, rotated four times: shaft then a head.
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, i * M_PI / 2);
    cairo_move_to(cr, -0.9, 0);
    cairo_line_to(cr, -0.9, -3.2);
    cairo_line_to(cr, -2.6, -3.2);
    cairo_line_to(cr, 0, -6.2);
    cairo_line_to(cr, 2.6, -3.2);
    cairo_line_to(cr, 0.9, -3.2);
    cairo_line_to(cr, 0.9, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
  }
  cairo_rectangle(cr, c - 0.9, c - 0.9, 1.8, 1.8);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  SetColor(cr, kDarkRed, 0.9);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke_preserve(cr);
  SetColor(cr, kRed);
  cairo_fill(cr);
}

// A red square of 13 x 13 pixels holding a 4 x 4 grid of 2 x 2 white cells.
void DrawFireGrid(cairo_t* cr) {
  const int left = 9, top = 9;
  cairo_rectangle(cr, left - 1, top - 1, 15, 15);
  SetColor(cr, kDarkRed, 0.9);
  cairo_fill(cr);
  cairo_rectangle(cr, left, top, 13, 13);
  SetColor(cr, kRed);
  cairo_fill(cr);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) cairo_rectangle(cr, left + 1 + col * 3, top + 1 + row * 3, 2, 2);
  }
  SetColor(cr, Hex(0xFFFFFF));
  cairo_fill(cr);
}

}  // namespace

Image DrawAimCursor() {
  Canvas canvas(32, 32);
  DrawSight(canvas.cr());
  DrawArrowCross(canvas.cr());
  return canvas.ToImage();
}

Image DrawFireCursor() {
  Canvas canvas(32, 32);
  DrawSight(canvas.cr());
  DrawFireGrid(canvas.cr());
  return canvas.ToImage();
}

}  // namespace media
