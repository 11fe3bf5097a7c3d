// The flying bird's eight frames: one wing-beat, body and head fixed in place so the loop
// does not jitter; only the wings move.
#include <cmath>

#include "media/pictures.h"

namespace media {
namespace {

const Rgb kOutline = Hex(0x101A2C);
constexpr double kShoulderX = 56, kShoulderY = 46;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }

// One wing; elevation +1 is the top of the beat, -1 the bottom; fold shortens it on the way up.
// The wing is laid out along its span u (shoulder to tip) and its chord v (towards the tail).
void Wing(cairo_t* cr, double elevation, double fold, bool far) {
  const Vec shoulder{kShoulderX + (far ? 5 : 0), kShoulderY - (far ? 3 : 0)};
  const double reach = (far ? 26 : 31) * fold;
  const Vec tip{shoulder.x - 12 - 20 * (1 - std::fabs(elevation)) * fold, shoulder.y - reach * elevation};
  const Vec span = tip - shoulder;
  const double length = std::hypot(span.x, span.y) + 1e-9;
  const Vec u = span * (1.0 / length);
  Vec v{u.y, -u.x};
  if (v.x > 0) v = v * -1.0;  // the chord always points back, towards the tail
  auto at = [&](double s, double c) { return shoulder + u * (s * length) + v * c; };

  const Rgb light = far ? Hex(0x2E4C78) : Hex(0x4F86C6);
  const Rgb base = far ? Hex(0x233A5E) : Hex(0x35609A);
  const Rgb deep = far ? Hex(0x141F34) : Hex(0x1C2F52);
  // Primaries: long fingers from the outer wing, fanning back from the span.
  const double spanAngle = std::atan2(u.y, u.x);
  const double towardsChord = (u.x * v.y - u.y * v.x) > 0 ? 1 : -1;
  for (int k = 0; k < 5; ++k) {
    const Vec from = at(0.5 + 0.1 * k, 2.0 + 2.5 * (4 - k));
    const double back = (0.10 + 0.09 * (4 - k)) * towardsChord;
    const double flen = length * (0.34 + 0.03 * k);
    cairo_save(cr);
    cairo_translate(cr, from.x, from.y);
    cairo_rotate(cr, spanAngle + back);
    cairo_move_to(cr, 0, -3.6);
    cairo_curve_to(cr, flen * 0.5, -4.6, flen * 0.9, -2.6, flen, 0);
    cairo_curve_to(cr, flen * 0.9, 2.6, flen * 0.5, 4.4, 0, 3.6);
    cairo_close_path(cr);
    cairo_restore(cr);
    PatternPtr g = Linear(from.x, from.y, from.x + u.x * flen, from.y + u.y * flen);
    AddStop(g.get(), 0, base);
    AddStop(g.get(), 1, deep);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    SetColor(cr, kOutline, 0.9);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  // The inner wing: a curved leading edge, and secondaries as scallops along the trailing edge.
  const Vec lead0 = at(0, -3), lead1 = at(0.45, -5), lead2 = at(0.85, -2);
  cairo_move_to(cr, lead0.x, lead0.y);
  cairo_curve_to(cr, lead1.x, lead1.y, lead1.x, lead1.y, lead2.x, lead2.y);
  const double trail[][2] = {{0.82, 6}, {0.64, 13}, {0.46, 18}, {0.28, 21}, {0.1, 22}, {-0.08, 20}};
  for (std::size_t k = 1; k < std::size(trail); ++k) {
    const Vec a = at(trail[k][0], trail[k][1]);
    const Vec c = at((trail[k][0] + trail[k - 1][0]) / 2, (trail[k][1] + trail[k - 1][1]) / 2 + 3.5);
    cairo_curve_to(cr, c.x, c.y, c.x, c.y, a.x, a.y);
  }
  cairo_close_path(cr);
  const Vec g0 = at(0, 0), g1 = at(0.9, 0);
  PatternPtr g = Linear(g0.x, g0.y, g1.x, g1.y);
  AddStop(g.get(), 0, light);
  AddStop(g.get(), 1, base);
  cairo_set_source(cr, g.get());
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Covert feathers: a light band along the leading edge and a darker row behind it.
  const Vec c0 = at(0.05, 1), c1 = at(0.45, -1.5), c2 = at(0.78, 1);
  cairo_move_to(cr, c0.x, c0.y);
  cairo_curve_to(cr, c1.x, c1.y, c1.x, c1.y, c2.x, c2.y);
  SetColor(cr, far ? Hex(0x6A86B0) : Hex(0xA9C8EE), far ? 0.5 : 0.85);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  for (int k = 0; k < 4; ++k) {
    const Vec a = at(0.12 + 0.16 * k, 8 + (k % 2));
    const Vec b = at(0.12 + 0.16 * k + 0.08, 14 - k);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  }
  SetColor(cr, deep, 0.55);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void Tail(cairo_t* cr) {
  for (int k = 0; k < 3; ++k) {
    const double a = (k - 1) * 0.22;
    cairo_save(cr);
    cairo_translate(cr, 36, 49);
    cairo_rotate(cr, M_PI + a);
    cairo_move_to(cr, 0, -3.5);
    cairo_curve_to(cr, 12, -5, 22, -5, 27, -1);
    cairo_line_to(cr, 24, 1.5);
    cairo_line_to(cr, 27, 4);
    cairo_curve_to(cr, 20, 5, 10, 5, 0, 3.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    PatternPtr g = Linear(36, 0, 8, 0);
    AddStop(g.get(), 0, Hex(0x35609A));
    AddStop(g.get(), 1, Hex(0x182848));
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    SetColor(cr, kOutline);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  }
}

void BodyAndHead(cairo_t* cr) {
  // Body: a teardrop from the tail root to the breast.
  cairo_move_to(cr, 32, 48);
  cairo_curve_to(cr, 42, 35, 66, 33, 78, 40);
  cairo_curve_to(cr, 86, 46, 82, 60, 70, 62);
  cairo_curve_to(cr, 56, 65, 40, 60, 32, 51);
  cairo_close_path(cr);
  PatternPtr body = Linear(0, 34, 0, 64);
  AddStop(body.get(), 0.0, Hex(0x2E5488));
  AddStop(body.get(), 0.45, Hex(0x4A78B0));
  AddStop(body.get(), 0.62, Hex(0xF0A050));
  AddStop(body.get(), 1.0, Hex(0xFFE2B0));
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
  // Head.
  cairo_arc(cr, 84, 40, 10.5, 0, 2 * M_PI);
  PatternPtr head = Radial(81, 36, 1, 12);
  AddStop(head.get(), 0, Hex(0x5A8CCC));
  AddStop(head.get(), 1, Hex(0x1E3A66));
  cairo_set_source(cr, head.get());
  cairo_fill_preserve(cr);
  SetColor(cr, kOutline);
  cairo_stroke(cr);
  // Orange throat patch.
  cairo_move_to(cr, 80, 50);
  cairo_curve_to(cr, 86, 52, 92, 48, 93, 44);
  cairo_curve_to(cr, 90, 47, 85, 47, 80, 50);
  SetColor(cr, Hex(0xF7A94A));
  cairo_fill(cr);
  // Beak: upper and lower mandible, pointing right.
  cairo_move_to(cr, 92, 37);
  cairo_curve_to(cr, 97, 37, 102, 39, 105, 42);
  cairo_line_to(cr, 93, 43);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xFFC22E));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x5A3A08));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, 93, 43);
  cairo_line_to(cr, 104, 42.5);
  cairo_curve_to(cr, 100, 45, 96, 46, 92, 46);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xE09A1C));
  cairo_fill_preserve(cr);
  SetColor(cr, Hex(0x5A3A08));
  cairo_stroke(cr);
  // Eye with a highlight.
  cairo_arc(cr, 87, 38, 3.0, 0, 2 * M_PI);
  SetColor(cr, Hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_arc(cr, 87.8, 38, 1.8, 0, 2 * M_PI);
  SetColor(cr, Hex(0x080808));
  cairo_fill(cr);
  cairo_arc(cr, 88.4, 37.3, 0.6, 0, 2 * M_PI);
  SetColor(cr, Hex(0xFFFFFF));
  cairo_fill(cr);
}

}  // namespace

std::array<Image, kFrameCount> DrawBirdFrames() {
  std::array<Image, kFrameCount> frames;
  for (int i = 0; i < kFrameCount; ++i) {
    const double theta = 2 * M_PI * i / kFrameCount;
    const double elevation = std::cos(theta);                  // frame 1 at the top of the beat
    const double fold = 1.0 - 0.3 * std::max(0.0, -std::sin(theta));  // tucked on the way up
    Canvas canvas(kFrameWidth, kFrameHeight);
    cairo_t* cr = canvas.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Wing(cr, elevation, fold, true);
    Tail(cr);
    BodyAndHead(cr);
    Wing(cr, elevation, fold, false);
    frames[static_cast<std::size_t>(i)] = canvas.ToImage();
  }
  return frames;
}

}  // namespace media
