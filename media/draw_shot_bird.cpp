// The shot bird: a bird made of flames, wings spread, head to the right, fire trailing to the
// left, wrapped in a soft glow.
#include <cmath>

#include "media/pictures.h"

namespace media {
namespace {

constexpr int kW = 192;
constexpr int kH = 157;
// Nothing is drawn outside this box, so the picture keeps a clear margin.
constexpr int kLeft = 13, kTop = 18, kRight = 178, kBottom = 144;

const Rgb kWhiteHot = Hex(0xFFF8D0);
const Rgb kYellow = Hex(0xFFD83A);
const Rgb kOrange = Hex(0xFF7A1A);
const Rgb kPink = Hex(0xFF3C8C);

double Rad(double degrees) { return degrees * M_PI / 180.0; }

// One tongue of flame from base towards angle (degrees, 0 = right, -90 = up), wavy and pointed.
void Tongue(cairo_t* cr, double bx, double by, double angleDeg, double length, double width, double wave,
            double alpha) {
  cairo_save(cr);
  cairo_translate(cr, bx, by);
  cairo_rotate(cr, Rad(angleDeg));
  const double w = width / 2;
  cairo_move_to(cr, 0, -w);
  cairo_curve_to(cr, length * 0.35, -w * 1.3 + wave, length * 0.65, -w * 0.2 - wave, length, wave * 0.6);
  cairo_curve_to(cr, length * 0.6, w * 0.4 - wave, length * 0.3, w * 1.2 + wave, 0, w);
  cairo_close_path(cr);
  PatternPtr g = Linear(0, 0, length, 0);
  AddStop(g.get(), 0.0, kWhiteHot, alpha);
  AddStop(g.get(), 0.25, kYellow, alpha);
  AddStop(g.get(), 0.6, kOrange, alpha * 0.9);
  AddStop(g.get(), 1.0, kPink, alpha * 0.15);
  cairo_set_source(cr, g.get());
  cairo_fill(cr);
  cairo_restore(cr);
}

void Flames(cairo_t* cr, Rng& rng) {
  // Far wing: a wide fan up and to the left.
  for (int k = 0; k < 9; ++k) {
    const double a = -168 + k * 7.5 + rng.Uniform(-2, 2);
    Tongue(cr, 112, 82, a, 60 + 24 * std::sin(k * 0.35) + rng.Uniform(-4, 4), 19, rng.Uniform(-4, 4), 0.92);
  }
  // Tail: long streamers trailing left.
  for (int k = 0; k < 8; ++k) {
    const double a = 160 + k * 5.5 + rng.Uniform(-2, 2);
    Tongue(cr, 108, 90, a, 94 + rng.Uniform(-6, 4), 19 - k * 0.6, rng.Uniform(-6, 6), 0.92);
  }
  // Body.
  cairo_save(cr);
  cairo_translate(cr, 130, 80);
  cairo_rotate(cr, Rad(-22));
  cairo_scale(cr, 30, 13);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  PatternPtr body = Radial(134, 78, 2, 30);
  AddStop(body.get(), 0, kWhiteHot);
  AddStop(body.get(), 0.5, kYellow);
  AddStop(body.get(), 1, kOrange, 0.9);
  cairo_set_source(cr, body.get());
  cairo_fill(cr);
  // Near wing: sweeping up and back over the body.
  for (int k = 0; k < 8; ++k) {
    const double a = -128 + k * 8 + rng.Uniform(-2, 2);
    Tongue(cr, 128, 76, a, 54 - k * 2.5 + rng.Uniform(-3, 3), 17, rng.Uniform(-4, 4), 0.95);
  }
  // Neck and head, a beak of flame, and a crest streaming back.
  Tongue(cr, 138, 76, -38, 28, 13, 0, 0.95);
  cairo_arc(cr, 160, 62, 8.5, 0, 2 * M_PI);
  PatternPtr head = Radial(161, 61, 1, 9);
  AddStop(head.get(), 0, kWhiteHot);
  AddStop(head.get(), 0.7, kYellow);
  AddStop(head.get(), 1, kOrange);
  cairo_set_source(cr, head.get());
  cairo_fill(cr);
  Tongue(cr, 165, 60, -4, 12, 6, 0, 1.0);
  for (int k = 0; k < 3; ++k) Tongue(cr, 156, 57, -150 + k * 12, 22 - k * 3, 6, rng.Uniform(-2, 2), 0.9);
  // Eye: a dark spot gives the head a face.
  cairo_arc(cr, 162.5, 60, 1.6, 0, 2 * M_PI);
  SetColor(cr, Hex(0x8A1020));
  cairo_fill(cr);
  // Sparks drifting off the flames.
  for (int k = 0; k < 26; ++k) {
    const double x = rng.Uniform(30, 165), y = rng.Uniform(28, 136);
    cairo_arc(cr, x, y, rng.Uniform(0.8, 1.9), 0, 2 * M_PI);
    SetColor(cr, k % 3 == 0 ? kPink : kYellow, rng.Uniform(0.5, 0.95));
    cairo_fill(cr);
  }
}

}  // namespace

Image DrawShotBird() {
  Rng rng(0xF1AE);
  Canvas flames(kW, kH);
  Flames(flames.cr(), rng);

  // Glow: the flames blurred wide, tinted pink and orange, under the sharp flames.
  Canvas glow(kW, kH);
  cairo_set_source_surface(glow.cr(), flames.surface(), 0, 0);
  cairo_paint(glow.cr());
  BlurSurface(glow.surface(), 12);
  cairo_set_operator(glow.cr(), CAIRO_OPERATOR_ATOP);
  PatternPtr tint = Linear(kLeft, 0, kRight, 0);
  AddStop(tint.get(), 0, kPink, 0.85);
  AddStop(tint.get(), 1, kOrange, 0.85);
  cairo_set_source(glow.cr(), tint.get());
  cairo_paint(glow.cr());

  Canvas out(kW, kH);
  cairo_set_source_surface(out.cr(), glow.surface(), 0, 0);
  cairo_paint_with_alpha(out.cr(), 0.9);
  // The sharp flames, slightly softened so their edges melt into the glow.
  BlurSurface(flames.surface(), 2);
  cairo_set_source_surface(out.cr(), flames.surface(), 0, 0);
  cairo_paint(out.cr());

  Image image = out.ToImage();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
      const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
      if (!inside || p[3] < 4) p[0] = p[1] = p[2] = p[3] = 0;  // faint haze becomes clear
    }
  }
  return image;
}

}  // namespace media
