// The shot bird: the flying bird charred dark inside crisp flames of pink, orange and yellow,
// wings spread, head to the right, fire trailing to the left, in a soft glow.
//
// The game shows this picture flipped upside down while it falls, so it is drawn as the player
// sees it (the flames rising off the falling bird, the fire trailing up and to the left) and
// flipped at the end; the file holds it with the flames hanging down.
#include <algorithm>
#include <cmath>
#include <vector>

#include "media/bird_shape.h"
#include "media/pictures.h"

namespace media {
namespace {

constexpr int kW = kBirdCanvasWidth;
constexpr int kH = kBirdCanvasHeight;
// Nothing is drawn outside this box of the file, so the picture keeps a clear margin.
constexpr int kLeft = 13, kTop = 18, kRight = 178, kBottom = 144;

const Rgb kWhiteHot = Hex(0xFFF6C8);
const Rgb kYellow = Hex(0xFFD23A);
const Rgb kOrange = Hex(0xFF7418);
const Rgb kPink = Hex(0xFF3A8A);

double Rad(double degrees) { return degrees * M_PI / 180.0; }

// The bird as it burns: wings spread and swept up by the fall, in the flying bird's place and
// at its size, a little lower so that the fire above it keeps the whole where the bird was.
constexpr double kTipX = -22, kTipY = -14;
BirdPose BurningPose() {
  BirdPose pose;
  pose.wing = {kTipX, kTipY, 0.9, 1.3};
  pose.bob = 6;
  return pose;
}

// A point of the bird's design (bird units) on the canvas.
struct Point {
  double x, y;
};
Point OnCanvas(double ux, double uy) {
  return {kShoulderX + (ux - 56) * kBirdScale, kShoulderY + BurningPose().bob + (uy - 46) * kBirdScale};
}

// One tongue of flame from its base towards angle (degrees, 0 = right, -90 = up): a pointed,
// wavy shape, hot at the root and pink at the tip, with a crisp edge.
void Tongue(cairo_t* cr, double bx, double by, double angleDeg, double length, double width, double wave) {
  cairo_save(cr);
  cairo_translate(cr, bx, by);
  cairo_rotate(cr, Rad(angleDeg));
  const double w = width / 2;
  cairo_move_to(cr, 0, -w);
  cairo_curve_to(cr, length * 0.35, -w * 1.2 + wave, length * 0.7, -w * 0.3 - wave, length, wave * 0.8);
  cairo_curve_to(cr, length * 0.65, w * 0.3 - wave, length * 0.3, w * 1.1 + wave, 0, w);
  cairo_close_path(cr);
  PatternPtr g = Linear(0, 0, length, 0);
  AddStop(g.get(), 0.0, kWhiteHot);
  AddStop(g.get(), 0.3, kYellow);
  AddStop(g.get(), 0.6, kOrange, 0.9);
  AddStop(g.get(), 1.0, kPink, 0.45);
  cairo_set_source(cr, g.get());
  cairo_fill(cr);
  cairo_restore(cr);
}

// Where flames start (bird units) and how long they grow (canvas pixels): along the wings'
// leading edges, the back, the tail and the head.
struct Root {
  double ux, uy, length, width;
};
std::vector<Root> Roots() {
  std::vector<Root> roots;
  for (int k = 0; k <= 4; ++k) {  // the near wing, shoulder to tip, and the far wing's tip
    const double t = 0.2 + 0.2 * k;
    roots.push_back({56 + kTipX * t, 44 + kTipY * t, 34 + 14 * t, 15});
  }
  roots.push_back({61 + kTipX * 0.84, 41 + kTipY * 0.84, 40, 14});
  for (double ux : {44.0, 54.0, 64.0, 74.0}) roots.push_back({ux, 37, 32, 14});  // the back
  for (double ux : {14.0, 22.0, 30.0}) roots.push_back({ux, 46, 26, 12});        // the tail
  roots.push_back({84, 31, 20, 10});                                             // the head
  return roots;
}

// Flames rising from the bird and leaning left as the fire trails: tall ones behind the bird
// (back = true) and short ones licking over its edges.
void Flames(cairo_t* cr, Rng& rng, bool back) {
  for (const Root& r : Roots()) {
    const Point at = OnCanvas(r.ux, r.uy);
    const int tongues = back ? 2 : 1;
    for (int k = 0; k < tongues; ++k) {
      const double lean = -100 - rng.Uniform(0, 20) - (r.ux < 34 ? 45 : 0);
      const double length = r.length * (back ? rng.Uniform(0.9, 1.2) : rng.Uniform(0.4, 0.55));
      Tongue(cr, at.x + rng.Uniform(-3, 3), at.y + rng.Uniform(0, 4), lean, length,
             r.width * (back ? 1.25 : 0.8), rng.Uniform(-3, 3));
    }
  }
}

// Sparks drifting up and back from the fire.
void Sparks(cairo_t* cr, Rng& rng) {
  for (int k = 0; k < 18; ++k) {
    const double x = rng.Uniform(26, 150), y = rng.Uniform(16, 60);
    cairo_arc(cr, x, y, rng.Uniform(0.8, 1.6), 0, 2 * M_PI);
    SetColor(cr, k % 3 == 0 ? kPink : kYellow, rng.Uniform(0.6, 0.95));
    cairo_fill(cr);
  }
}

}  // namespace

Image DrawShotBird() {
  Rng rng(0xF1AE);
  // The flames behind the bird, drawn once sharp; their blurred copy is the glow.
  Canvas flames(kW, kH);
  Flames(flames.cr(), rng, true);

  Canvas glow(kW, kH);
  cairo_set_source_surface(glow.cr(), flames.surface(), 0, 0);
  cairo_paint(glow.cr());
  DrawBird(glow.cr(), BurningPose(), CharredPalette());
  BlurSurface(glow.surface(), 6);
  cairo_set_operator(glow.cr(), CAIRO_OPERATOR_ATOP);
  PatternPtr tint = Linear(kLeft, 0, kRight, 0);
  AddStop(tint.get(), 0, kPink, 0.8);
  AddStop(tint.get(), 1, kOrange, 0.8);
  cairo_set_source(glow.cr(), tint.get());
  cairo_paint(glow.cr());

  Canvas view(kW, kH);
  cairo_t* cr = view.cr();
  cairo_set_source_surface(cr, glow.surface(), 0, 0);
  cairo_paint_with_alpha(cr, 0.85);
  cairo_set_source_surface(cr, flames.surface(), 0, 0);
  cairo_paint(cr);
  DrawBird(cr, BurningPose(), CharredPalette());
  Flames(cr, rng, false);
  Sparks(cr, rng);

  // Upside down into the file; the faint haze of the glow becomes clear.
  const Image seen = view.ToImage();
  Image image{kW, kH, std::vector<std::uint8_t>(seen.rgba.size())};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::size_t from = (static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4;
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * kW + x) * 4];
      const bool inside = x >= kLeft && x <= kRight && y >= kTop && y <= kBottom;
      if (!inside || seen.rgba[from + 3] < 24) continue;
      std::copy_n(&seen.rgba[from], 4, p);
    }
  }
  return image;
}

}  // namespace media
