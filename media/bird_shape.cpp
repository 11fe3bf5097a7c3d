#include "media/bird_shape.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace media {
namespace {

// The bird is designed in units where the shoulder is (56, 46), the beak's tip (105, 42) and
// the tail's end about (9, 49).
constexpr double kUnitShoulderX = 56, kUnitShoulderY = 46;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }

// A line width of so many canvas pixels, in bird units.
double Px(double pixels) { return pixels / kBirdScale; }

// One wing, laid out along its span u (shoulder to tip) and its chord v (towards the tail).
void Wing(cairo_t* cr, const WingPose& pose, bool far, const BirdPalette& p) {
  const Vec shoulder{kUnitShoulderX + (far ? 5 : 0), kUnitShoulderY - (far ? 3 : 0)};
  const double shrink = far ? 0.84 : 1.0;
  const Vec tip = shoulder + Vec{pose.tipX, pose.tipY} * shrink;
  const Vec span = tip - shoulder;
  const double length = std::max(std::hypot(span.x, span.y), 1e-9);
  const Vec u = span * (1.0 / length);
  // The chord points back for a wing raised or lowered, and down for one swept back: the
  // leading edge is always the upper one.
  Vec v{u.y, -u.x};
  const Vec trailing{-std::fabs(u.y), std::fabs(u.x)};
  if (v.x * trailing.x + v.y * trailing.y < 0) v = v * -1.0;
  const double chord = pose.chord * shrink;
  auto at = [&](double s, double c) { return shoulder + u * (s * length) + v * (c * chord); };

  const Rgb light = far ? p.farLight : p.nearLight;
  const Rgb base = far ? p.farBase : p.nearBase;
  const Rgb deep = far ? p.farDeep : p.nearDeep;
  // Primaries: long fingers from the outer wing, fanning back from the span. Their length
  // keeps to the wing's full size even when the span is foreshortened, so the hand always
  // shows its feathers.
  const double spanAngle = std::atan2(u.y, u.x);
  const double towardsChord = (u.x * v.y - u.y * v.x) > 0 ? 1 : -1;
  const double fingers = std::max(length, 26.0 * shrink);
  for (int k = 0; k < 5; ++k) {
    const Vec from = at(0.5 + 0.1 * k, 2.0 + 2.5 * (4 - k));
    const double back = (0.08 + 0.11 * (4 - k)) * pose.fan * towardsChord;
    const double flen = fingers * (0.36 + 0.035 * k);
    cairo_save(cr);
    cairo_translate(cr, from.x, from.y);
    cairo_rotate(cr, spanAngle + back);
    cairo_move_to(cr, 0, -3.4);
    cairo_curve_to(cr, flen * 0.5, -4.4, flen * 0.9, -2.4, flen, 0);
    cairo_curve_to(cr, flen * 0.9, 2.4, flen * 0.5, 4.2, 0, 3.4);
    cairo_close_path(cr);
    cairo_restore(cr);
    PatternPtr g = Linear(from.x, from.y, from.x + u.x * flen, from.y + u.y * flen);
    AddStop(g.get(), 0, base);
    AddStop(g.get(), 1, deep);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    SetColor(cr, p.outline, 0.9);
    cairo_set_line_width(cr, Px(p.outlineWidth * 0.8));
    cairo_stroke(cr);
  }
  // The inner wing: a curved leading edge, and secondaries as scallops along the trailing edge.
  const Vec lead0 = at(0, -3), lead1 = at(0.45, -5), lead2 = at(0.85, -2);
  cairo_move_to(cr, lead0.x, lead0.y);
  cairo_curve_to(cr, lead1.x, lead1.y, lead1.x, lead1.y, lead2.x, lead2.y);
  // Deepest a little out from the shoulder, narrowing into the body.
  const double trail[][2] = {{0.82, 6}, {0.64, 13}, {0.46, 18}, {0.28, 20}, {0.1, 18}, {-0.08, 13}};
  for (std::size_t k = 1; k < std::size(trail); ++k) {
    const Vec a = at(trail[k][0], trail[k][1]);
    const Vec c = at((trail[k][0] + trail[k - 1][0]) / 2, (trail[k][1] + trail[k - 1][1]) / 2 + 3.5);
    cairo_curve_to(cr, c.x, c.y, c.x, c.y, a.x, a.y);
  }
  cairo_close_path(cr);
  const Vec g0 = at(0, 0), g1 = at(0.9, 0);
  PatternPtr g = Linear(g0.x, g0.y, g1.x + 1e-3, g1.y);
  AddStop(g.get(), 0, light);
  AddStop(g.get(), 1, base);
  cairo_set_source(cr, g.get());
  cairo_fill_preserve(cr);
  SetColor(cr, p.outline);
  cairo_set_line_width(cr, Px(p.outlineWidth));
  cairo_stroke(cr);
  // Covert feathers: a light band along the leading edge and a darker row behind it.
  const Vec c0 = at(0.05, 0.05), c1 = at(0.45, -0.07), c2 = at(0.78, 0.05);
  cairo_move_to(cr, c0.x, c0.y);
  cairo_curve_to(cr, c1.x, c1.y, c1.x, c1.y, c2.x, c2.y);
  SetColor(cr, far ? p.farCovert : p.nearCovert, far ? 0.5 : 0.85);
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

void Tail(cairo_t* cr, const BirdPalette& p) {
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
    AddStop(g.get(), 0, p.tailRoot);
    AddStop(g.get(), 1, p.tailEnd);
    cairo_set_source(cr, g.get());
    cairo_fill_preserve(cr);
    SetColor(cr, p.outline);
    cairo_set_line_width(cr, Px(p.outlineWidth * 0.9));
    cairo_stroke(cr);
  }
}

void BodyAndHead(cairo_t* cr, const BirdPalette& p) {
  // Body: a teardrop from the tail root to the breast.
  cairo_move_to(cr, 32, 48);
  cairo_curve_to(cr, 42, 35, 66, 33, 78, 40);
  cairo_curve_to(cr, 86, 46, 82, 60, 70, 62);
  cairo_curve_to(cr, 56, 65, 40, 60, 32, 51);
  cairo_close_path(cr);
  PatternPtr body = Linear(0, 34, 0, 64);
  AddStop(body.get(), 0.0, p.backTop);
  AddStop(body.get(), 0.45, p.back);
  AddStop(body.get(), 0.62, p.breast);
  AddStop(body.get(), 1.0, p.belly);
  cairo_set_source(cr, body.get());
  cairo_fill_preserve(cr);
  SetColor(cr, p.outline);
  cairo_set_line_width(cr, Px(p.outlineWidth * 1.1));
  cairo_stroke(cr);
  // Head.
  cairo_arc(cr, 84, 40, 10.5, 0, 2 * M_PI);
  PatternPtr head = Radial(81, 36, 1, 12);
  AddStop(head.get(), 0, p.headLight);
  AddStop(head.get(), 1, p.headDark);
  cairo_set_source(cr, head.get());
  cairo_fill_preserve(cr);
  SetColor(cr, p.outline);
  cairo_stroke(cr);
  // Throat patch.
  cairo_move_to(cr, 80, 50);
  cairo_curve_to(cr, 86, 52, 92, 48, 93, 44);
  cairo_curve_to(cr, 90, 47, 85, 47, 80, 50);
  SetColor(cr, p.throat);
  cairo_fill(cr);
  // Beak: upper and lower mandible, pointing right.
  cairo_move_to(cr, 92, 37);
  cairo_curve_to(cr, 97, 37, 102, 39, 105, 42);
  cairo_line_to(cr, 93, 43);
  cairo_close_path(cr);
  SetColor(cr, p.beakUpper);
  cairo_fill_preserve(cr);
  SetColor(cr, p.beakLine);
  cairo_set_line_width(cr, Px(p.outlineWidth * 0.8));
  cairo_stroke(cr);
  cairo_move_to(cr, 93, 43);
  cairo_line_to(cr, 104, 42.5);
  cairo_curve_to(cr, 100, 45, 96, 46, 92, 46);
  cairo_close_path(cr);
  SetColor(cr, p.beakLower);
  cairo_fill_preserve(cr);
  SetColor(cr, p.beakLine);
  cairo_stroke(cr);
  // Eye with a highlight.
  cairo_arc(cr, 87, 38, 3.0, 0, 2 * M_PI);
  SetColor(cr, p.eyeWhite);
  cairo_fill(cr);
  cairo_arc(cr, 87.8, 38, 1.8, 0, 2 * M_PI);
  SetColor(cr, p.eyeDark);
  cairo_fill(cr);
  cairo_arc(cr, 88.4, 37.3, 0.6, 0, 2 * M_PI);
  SetColor(cr, p.eyeWhite);
  cairo_fill(cr);
}

}  // namespace

const BirdPalette& BluebirdPalette() {
  static const BirdPalette p{
      .outline = Hex(0x101A2C), .outlineWidth = 1.3,
      .nearLight = Hex(0x4F86C6), .nearBase = Hex(0x35609A), .nearDeep = Hex(0x1C2F52),
      .nearCovert = Hex(0xA9C8EE),
      .farLight = Hex(0x2E4C78), .farBase = Hex(0x233A5E), .farDeep = Hex(0x141F34),
      .farCovert = Hex(0x6A86B0),
      .tailRoot = Hex(0x35609A), .tailEnd = Hex(0x182848),
      .backTop = Hex(0x2E5488), .back = Hex(0x4A78B0), .breast = Hex(0xF0A050), .belly = Hex(0xFFE2B0),
      .headLight = Hex(0x5A8CCC), .headDark = Hex(0x1E3A66),
      .throat = Hex(0xF7A94A), .beakUpper = Hex(0xFFC22E), .beakLower = Hex(0xE09A1C),
      .beakLine = Hex(0x5A3A08),
      .eyeWhite = Hex(0xFFFFFF), .eyeDark = Hex(0x080808)};
  return p;
}

const BirdPalette& CharredPalette() {
  static const BirdPalette p{
      .outline = Hex(0xFF6A1A), .outlineWidth = 1.6,
      .nearLight = Hex(0x4A2418), .nearBase = Hex(0x2A140E), .nearDeep = Hex(0x140806),
      .nearCovert = Hex(0xE0642A),
      .farLight = Hex(0x341a12), .farBase = Hex(0x22100A), .farDeep = Hex(0x100604),
      .farCovert = Hex(0xB04A20),
      .tailRoot = Hex(0x3A1C12), .tailEnd = Hex(0x160806),
      .backTop = Hex(0x1E0C08), .back = Hex(0x3A1A10), .breast = Hex(0x5A2412), .belly = Hex(0x8A3A14),
      .headLight = Hex(0x4A2216), .headDark = Hex(0x180A06),
      .throat = Hex(0x9A3A12), .beakUpper = Hex(0x5A3018), .beakLower = Hex(0x3A1E10),
      .beakLine = Hex(0xFF7A2A),
      .eyeWhite = Hex(0xFFD040), .eyeDark = Hex(0xC02010)};
  return p;
}

void DrawBird(cairo_t* cr, const BirdPose& pose, const BirdPalette& palette) {
  cairo_save(cr);
  cairo_translate(cr, kShoulderX, kShoulderY + pose.bob);
  cairo_scale(cr, kBirdScale, kBirdScale);
  cairo_translate(cr, -kUnitShoulderX, -kUnitShoulderY);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Wing(cr, pose.wing, true, palette);
  Tail(cr, palette);
  BodyAndHead(cr, palette);
  Wing(cr, pose.wing, false, palette);
  cairo_restore(cr);
}

}  // namespace media
