// The play field's background: a dusky painted landscape, an orange sky, mountain ranges
// fading into haze, an archer drawing a glowing bow, dark framed strips along the top and
// bottom edges and a title emblem in the bottom strip under the archer. The place where the
// restart button stands is left to the landscape and the strip's plain band: the button's
// banner shows that place in its corners and margin, so nothing there may be cut by it.
#include <cmath>
#include <vector>

#include "media/lettering.h"
#include "media/pictures.h"

namespace media {
namespace {

constexpr int kW = 1200;
constexpr int kH = 700;
constexpr double kSunX = 830, kSunY = 415;
constexpr int kTopStrip = 34;
constexpr int kBottomStrip = 648;

// The restart button's place in this picture's pixels, with a margin: no ornament there.
constexpr double kButtonLeft = kButtonPlace.left * double(kW) / kFieldClientWidth - 16;
constexpr double kButtonRight = (kButtonPlace.left + kButtonPlace.width) * double(kW) / kFieldClientWidth + 16;
bool UnderButton(double x0, double x1) { return x1 > kButtonLeft && x0 < kButtonRight; }

void Sky(cairo_t* cr, Rng& rng) {
  PatternPtr sky = Linear(0, 0, 0, 480);
  AddStop(sky.get(), 0.00, Hex(0x1A0A26));
  AddStop(sky.get(), 0.20, Hex(0x4A1638));
  AddStop(sky.get(), 0.45, Hex(0x9C3430));
  AddStop(sky.get(), 0.72, Hex(0xE47A2C));
  AddStop(sky.get(), 0.90, Hex(0xFFB454));
  AddStop(sky.get(), 1.00, Hex(0xFFD58A));
  cairo_set_source(cr, sky.get());
  cairo_paint(cr);
  // The low sun and its wide halo.
  PatternPtr halo = Radial(kSunX, kSunY, 10, 520);
  AddStop(halo.get(), 0.0, Hex(0xFFF0C0), 0.95);
  AddStop(halo.get(), 0.08, Hex(0xFFC870), 0.6);
  AddStop(halo.get(), 0.35, Hex(0xF08030), 0.22);
  AddStop(halo.get(), 1.0, Hex(0xC04020), 0.0);
  cairo_set_source(cr, halo.get());
  cairo_paint(cr);
  cairo_arc(cr, kSunX, kSunY, 34, 0, 2 * M_PI);
  PatternPtr disc = Radial(kSunX, kSunY, 0, 34);
  AddStop(disc.get(), 0, Hex(0xFFFCE8));
  AddStop(disc.get(), 1, Hex(0xFFD27A), 0.9);
  cairo_set_source(cr, disc.get());
  cairo_fill(cr);
  // Long streaks of cloud, dark above and lit from below by the sun.
  for (int k = 0; k < 22; ++k) {
    const double y = rng.Uniform(60, 380);
    const double x = rng.Uniform(-100, kW);
    const double len = rng.Uniform(160, 420);
    const double thick = rng.Uniform(5, 16) * (0.6 + y / 500);
    const double warm = y / 380;
    for (int lit = 0; lit < 2; ++lit) {
      cairo_save(cr);
      cairo_translate(cr, x + len / 2, y + lit * thick * 0.45);
      cairo_scale(cr, len / 2, thick / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      PatternPtr g = Linear(x, 0, x + len, 0);
      const Rgb c = lit ? Mix(Hex(0xFF9A50), Hex(0xFFD08A), warm) : Mix(Hex(0x3A1230), Hex(0x8A3A3A), warm);
      const double a = lit ? 0.35 * warm : 0.55;
      AddStop(g.get(), 0, c, 0);
      AddStop(g.get(), 0.3, c, a);
      AddStop(g.get(), 0.7, c, a);
      AddStop(g.get(), 1, c, 0);
      cairo_set_source(cr, g.get());
      cairo_fill(cr);
    }
  }
  // Brush texture: short soft strokes of the sky's own colours.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int k = 0; k < 900; ++k) {
    const double x = rng.Uniform(0, kW), y = rng.Uniform(0, 470);
    const double t = y / 470;
    const Rgb c = Mix(Hex(0x4A1A40), Hex(0xFFC070), t * t);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + rng.Uniform(12, 40), y + rng.Uniform(-3, 3));
    cairo_set_line_width(cr, rng.Uniform(2, 5));
    SetColor(cr, c, 0.12);
    cairo_stroke(cr);
  }
}

// A ridge line by midpoint displacement: the same mountains on every build.
std::vector<double> Ridge(Rng& rng, int points, double base, double amplitude, double roughness) {
  std::vector<double> h(static_cast<std::size_t>(points), base);
  h.front() = base - rng.Uniform(0, amplitude);
  h.back() = base - rng.Uniform(0, amplitude);
  double spread = amplitude;
  for (int step = points - 1; step > 1; step /= 2) {
    for (int i = step / 2; i < points - 1; i += step) {
      const auto lo = static_cast<std::size_t>(i - step / 2), hi = static_cast<std::size_t>(std::min(points - 1, i + step / 2));
      h[static_cast<std::size_t>(i)] = (h[lo] + h[hi]) / 2 + rng.Uniform(-spread, spread);
    }
    spread *= roughness;
  }
  return h;
}

void Mountains(cairo_t* cr, Rng& rng) {
  struct Range {
    double base, amplitude, roughness;
    std::uint32_t colour, rim;
  };
  const Range ranges[] = {
      {400, 110, 0.55, 0xC8704E, 0xFFC080}, {440, 120, 0.55, 0x9A4A44, 0xFFA060},
      {490, 110, 0.58, 0x6A2C3C, 0xF08040}, {545, 100, 0.6, 0x42182E, 0xD06030},
      {600, 80, 0.62, 0x26101E, 0xA04020},
  };
  const int points = 129;  // 2^7 + 1 for the halving steps
  for (std::size_t j = 0; j < std::size(ranges); ++j) {
    const Range& r = ranges[j];
    const std::vector<double> h = Ridge(rng, points, r.base, r.amplitude, r.roughness);
    auto ridgePath = [&] {
      for (int i = 0; i < points; ++i) {
        const double x = -10 + (kW + 20) * i / (points - 1.0);
        if (i == 0) cairo_move_to(cr, x, h[0]);
        else cairo_line_to(cr, x, h[static_cast<std::size_t>(i)]);
      }
    };
    ridgePath();
    cairo_line_to(cr, kW + 10, kH);
    cairo_line_to(cr, -10, kH);
    cairo_close_path(cr);
    PatternPtr body = Linear(0, r.base - r.amplitude, 0, r.base + 120);
    AddStop(body.get(), 0, Mix(Hex(r.colour), Hex(r.rim), 0.25));
    AddStop(body.get(), 1, Mix(Hex(r.colour), Hex(0x100610), 0.35));
    cairo_set_source(cr, body.get());
    cairo_fill(cr);
    // Ridges facing the sun catch its light.
    ridgePath();
    PatternPtr rim = Radial(kSunX, kSunY, 20, 700);
    AddStop(rim.get(), 0, Hex(r.rim), 0.8);
    AddStop(rim.get(), 1, Hex(r.rim), 0.0);
    cairo_set_source(cr, rim.get());
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    // Haze gathers in the valleys before the next range.
    if (j + 1 < std::size(ranges)) {
      const double top = r.base - r.amplitude * 0.3;
      PatternPtr haze = Linear(0, top, 0, r.base + 70);
      AddStop(haze.get(), 0, Hex(0xF6A868), 0.0);
      AddStop(haze.get(), 1, Hex(0xF6A868), 0.45 - 0.06 * j);
      cairo_rectangle(cr, 0, top, kW, kH - top);
      cairo_set_source(cr, haze.get());
      cairo_fill(cr);
    }
  }
}

// The rise in the left foreground the archer stands on, with grass against the sky.
void Foreground(cairo_t* cr, Rng& rng) {
  cairo_move_to(cr, -10, 500);
  cairo_curve_to(cr, 80, 470, 180, 468, 260, 474);
  cairo_curve_to(cr, 330, 478, 380, 476, 420, 500);
  cairo_curve_to(cr, 500, 545, 560, 600, 640, 700);
  cairo_line_to(cr, -10, kH);
  cairo_close_path(cr);
  PatternPtr g = Linear(0, 470, 0, kH);
  AddStop(g.get(), 0, Hex(0x1C0A16));
  AddStop(g.get(), 1, Hex(0x070208));
  cairo_set_source(cr, g.get());
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, Hex(0x12060E));
  for (int k = 0; k < 140; ++k) {
    const double x = rng.Uniform(0, 470);
    const double y = x < 420 ? 474 + (x < 260 ? (260 - x) * 0.1 : (x - 260) * 0.12) : 500 + (x - 420) * 0.55;
    const double len = rng.Uniform(6, 22);
    cairo_move_to(cr, x, y + 4);
    cairo_curve_to(cr, x, y - len * 0.5, x + rng.Uniform(-6, 6), y - len, x + rng.Uniform(-8, 8), y - len);
    cairo_set_line_width(cr, rng.Uniform(1.0, 2.2));
    cairo_stroke(cr);
  }
}

void Limb(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts, double width) {
  bool first = true;
  for (auto [x, y] : pts) {
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void Archer(cairo_t* cr) {
  const Rgb shadow = Hex(0x0A0308);
  const double ang = -24 * M_PI / 180;  // the arrow points up and to the right
  const double dx = std::cos(ang), dy = std::sin(ang);
  const double px = -dy, py = dx;  // along the bow, downwards
  const double shX = 306, shY = 334;
  const double bowX = shX + dx * 96, bowY = shY + dy * 96;
  const double drawX = shX - dx * 6 + 2, drawY = shY - 18;

  // The glow of the bow lights the air around it.
  PatternPtr aura = Radial(bowX, bowY, 4, 150);
  AddStop(aura.get(), 0, Hex(0xFFE6A0), 0.55);
  AddStop(aura.get(), 0.4, Hex(0xFF9A40), 0.18);
  AddStop(aura.get(), 1, Hex(0xFF9A40), 0.0);
  cairo_set_source(cr, aura.get());
  cairo_paint(cr);

  SetColor(cr, shadow);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Cloak streaming back in the wind.
  cairo_move_to(cr, shX - 6, shY - 6);
  cairo_curve_to(cr, 260, 340, 230, 380, 196, 430);
  cairo_curve_to(cr, 212, 424, 222, 436, 238, 428);
  cairo_curve_to(cr, 250, 440, 262, 432, 276, 444);
  cairo_curve_to(cr, 282, 410, 290, 380, shX + 4, shY + 20);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Quiver across the back, under the cloak's edge.
  Limb(cr, {{296, 384}, {284, 338}}, 8);
  // Legs in a wide stance.
  Limb(cr, {{300, 394}, {326, 432}, {344, 474}}, 13);
  Limb(cr, {{298, 396}, {282, 434}, {262, 474}}, 13);
  Limb(cr, {{344, 474}, {358, 475}}, 6);
  Limb(cr, {{262, 474}, {250, 475}}, 6);
  // Torso.
  cairo_move_to(cr, shX - 16, shY - 4);
  cairo_line_to(cr, shX + 12, shY - 2);
  cairo_line_to(cr, 312, 400);
  cairo_line_to(cr, 286, 400);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Hooded head turned along the arrow.
  cairo_arc(cr, shX + 4, shY - 26, 13, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, shX - 8, shY - 34);
  cairo_curve_to(cr, shX - 20, shY - 40, shX - 26, shY - 24, shX - 22, shY - 10);
  cairo_line_to(cr, shX - 6, shY - 14);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Bow arm straight out; draw arm folded back to the cheek.
  Limb(cr, {{shX + 4, shY + 2}, {bowX, bowY}}, 9);
  Limb(cr, {{shX, shY + 2}, {shX - 30, shY - 6}, {drawX, drawY}}, 8);

  // The bow: a curved limb glowing gold, tips bent back towards the archer.
  const double tip1X = bowX - px * 74 - dx * 22, tip1Y = bowY - py * 74 - dy * 22;
  const double tip2X = bowX + px * 74 - dx * 22, tip2Y = bowY + py * 74 - dy * 22;
  auto bowPath = [&] {
    cairo_move_to(cr, tip1X, tip1Y);
    cairo_curve_to(cr, bowX - px * 40 + dx * 16, bowY - py * 40 + dy * 16, bowX + dx * 6 - px * 10,
                   bowY + dy * 6 - py * 10, bowX, bowY);
    cairo_curve_to(cr, bowX + dx * 6 + px * 10, bowY + dy * 6 + py * 10, bowX + px * 40 + dx * 16,
                   bowY + py * 40 + dy * 16, tip2X, tip2Y);
  };
  bowPath();
  GlowStroke(cr, Hex(0xFFB040), 30, 0.9, 8);
  cairo_new_path(cr);
  bowPath();
  cairo_set_line_width(cr, 4.5);
  SetColor(cr, Hex(0xFFE9A8));
  cairo_stroke(cr);
  bowPath();
  cairo_set_line_width(cr, 1.6);
  SetColor(cr, Hex(0xFFFFF4));
  cairo_stroke(cr);
  // String drawn to the cheek, and the arrow with a shining head.
  cairo_move_to(cr, tip1X, tip1Y);
  cairo_line_to(cr, drawX, drawY);
  cairo_line_to(cr, tip2X, tip2Y);
  cairo_set_line_width(cr, 1.2);
  SetColor(cr, Hex(0xFFE0A0), 0.9);
  cairo_stroke(cr);
  const double headX = drawX + dx * 128, headY = drawY + dy * 128;
  cairo_move_to(cr, drawX, drawY);
  cairo_line_to(cr, headX, headY);
  cairo_set_line_width(cr, 2.2);
  SetColor(cr, shadow);
  cairo_stroke(cr);
  cairo_arc(cr, headX, headY, 3, 0, 2 * M_PI);
  GlowStroke(cr, Hex(0xFFF0B0), 22, 0.9, 6);
  SetColor(cr, Hex(0xFFFFFF));
  cairo_fill(cr);
  // The bow hand over the grip.
  cairo_arc(cr, bowX, bowY, 6, 0, 2 * M_PI);
  SetColor(cr, shadow);
  cairo_fill(cr);
}

PatternPtr Gold(double y0, double y1) {
  PatternPtr p = Linear(0, y0, 0, y1);
  AddStop(p.get(), 0.0, Hex(0xFFEFA8));
  AddStop(p.get(), 0.45, Hex(0xC8902C));
  AddStop(p.get(), 0.7, Hex(0x7A4E12));
  AddStop(p.get(), 1.0, Hex(0xE8BC5A));
  return p;
}

// Dark bands along the top and bottom, each edged with a gold double rule and jewels.
void FrameStrips(cairo_t* cr) {
  struct Strip {
    double y0, y1, rule;
  };
  for (const Strip s : {Strip{0, kTopStrip, kTopStrip - 0.5}, Strip{kBottomStrip, kH, kBottomStrip + 0.5}}) {
    PatternPtr dark = Linear(0, s.y0, 0, s.y1);
    AddStop(dark.get(), 0, Hex(0x0E040C), 0.92);
    AddStop(dark.get(), 0.5, Hex(0x24081C), 0.85);
    AddStop(dark.get(), 1, Hex(0x0E040C), 0.92);
    cairo_rectangle(cr, 0, s.y0, kW, s.y1 - s.y0);
    cairo_set_source(cr, dark.get());
    cairo_fill(cr);
    const double inward = s.y0 == 0 ? -4 : 4;
    PatternPtr gold = Gold(s.rule - 5, s.rule + 5);
    for (double off : {0.0, inward}) {
      cairo_move_to(cr, 0, s.rule + off);
      cairo_line_to(cr, kW, s.rule + off);
    }
    cairo_set_source(cr, gold.get());
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (double x = 30; x < kW; x += 60) {
      if (s.y0 != 0 && UnderButton(x - 5, x + 5)) continue;
      Diamond(cr, x, s.rule + inward / 2, 5, 5);
      cairo_set_source(cr, gold.get());
      cairo_fill(cr);
    }
    // A thin scroll line inside the band.
    const double mid = (s.y0 + s.y1) / 2 - inward * 0.5;
    cairo_new_path(cr);
    for (double x = 0; x <= kW; x += 4) {
      const bool gap = s.y0 != 0 && UnderButton(x, x + 4);
      if (gap) cairo_new_sub_path(cr);
      else cairo_line_to(cr, x, mid + std::sin(x / 15.0) * 3);
    }
    SetColor(cr, Hex(0xC89040), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

// The title plaque in the bottom strip, under the archer's hill, well clear of the button.
void TitleEmblem(cairo_t* cr) {
  const double cx = 210, cy = 674, hw = 118, hh = 22;
  auto plaque = [&](double inset) {
    cairo_move_to(cr, cx - hw + inset, cy - hh + inset);
    cairo_line_to(cr, cx + hw - inset, cy - hh + inset);
    cairo_line_to(cr, cx + hw + 18 - inset * 1.6, cy);
    cairo_line_to(cr, cx + hw - inset, cy + hh - inset);
    cairo_line_to(cr, cx - hw + inset, cy + hh - inset);
    cairo_line_to(cr, cx - hw - 18 + inset * 1.6, cy);
    cairo_close_path(cr);
  };
  plaque(0);
  PatternPtr gold = Gold(cy - hh, cy + hh);
  cairo_set_source(cr, gold.get());
  cairo_fill(cr);
  plaque(4);
  PatternPtr inner = Radial(cx, cy, 4, hw);
  AddStop(inner.get(), 0, Hex(0x8A1A2A));
  AddStop(inner.get(), 1, Hex(0x2C0820));
  cairo_set_source(cr, inner.get());
  cairo_fill(cr);
  plaque(7);
  cairo_set_line_width(cr, 0.8);
  SetColor(cr, Hex(0xE8BC5A), 0.7);
  cairo_stroke(cr);
  for (double side : {-1.0, 1.0}) {
    Diamond(cr, cx + side * (hw + 34), cy, 9, 9);
    cairo_set_source(cr, gold.get());
    cairo_fill(cr);
  }
  FontFacePtr face = ChineseFace(true);
  CenteredTextPath(cr, face.get(), 26, "飞 鸟 猎 手", cx, cy + 9);
  SetColor(cr, Hex(0x1A0408));
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  PatternPtr letters = Gold(cy - 12, cy + 10);
  cairo_set_source(cr, letters.get());
  cairo_fill(cr);
}

}  // namespace

Image FieldUnderButton(const Image& field) {
  Canvas source(field.width, field.height);
  source.FromImage(field);
  Canvas out(kButtonPlace.width, kButtonPlace.height);
  cairo_t* cr = out.cr();
  cairo_translate(cr, -kButtonPlace.left, -kButtonPlace.top);
  cairo_scale(cr, double(kFieldClientWidth) / field.width, double(kFieldClientHeight) / field.height);
  cairo_set_source_surface(cr, source.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  return out.ToImage();
}

Image DrawFieldBackground() {
  Rng rng(0xA12C4E2u);
  Canvas canvas(kW, kH);
  cairo_t* cr = canvas.cr();
  Sky(cr, rng);
  Mountains(cr, rng);
  Foreground(cr, rng);
  Archer(cr);
  // Vignette: the corners sink into dusk.
  PatternPtr vignette = Radial(kW / 2.0, kH * 0.45, 250, 820);
  AddStop(vignette.get(), 0, Hex(0x000000), 0);
  AddStop(vignette.get(), 1, Hex(0x0A0010), 0.55);
  cairo_set_source(cr, vignette.get());
  cairo_paint(cr);
  FrameStrips(cr);
  TitleEmblem(cr);
  Image image = canvas.ToImage();
  AddGrain(image, 0xF1E1Du, 3);
  return image;
}

}  // namespace media
