// Drawing surfaces for the media generator: cairo behind RAII, and straight-alpha RGBA images.
//
// Every picture is drawn on a Canvas (a cairo ARGB32 image surface with its context) and then
// taken out as an Image: rows top first, 4 bytes a pixel R, G, B, A with straight alpha, which
// is what the PNG, JPEG and icon writers take.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, straight alpha

  std::uint8_t alpha(int x, int y) const {
    return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
  }
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A transparent ARGB32 surface of the given size with a context drawing on it.
class Canvas {
 public:
  Canvas(int width, int height);

  // The context and surface; both live as long as the canvas.
  cairo_t* cr() const { return cr_.get(); }
  cairo_surface_t* surface() const { return surface_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels as straight-alpha RGBA (cairo keeps them premultiplied).
  Image ToImage() const;
  // Replaces the pixels with an image of the same size.
  void FromImage(const Image& image);

 private:
  int width_;
  int height_;
  SurfacePtr surface_;
  ContextPtr cr_;
};

// An sRGB colour, components 0..1.
struct Rgb {
  double r, g, b;
};
// The colour of 0xRRGGBB.
inline Rgb Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}
// a when t is 0, b when t is 1, and between them on the way.
inline Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Makes c (with alpha) the context's source.
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
// Adds a colour stop at offset 0..1 to a gradient.
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);
// A linear gradient from (x0, y0) to (x1, y1), without stops yet.
PatternPtr Linear(double x0, double y0, double x1, double y1);
// A radial gradient between two circles around (cx, cy), without stops yet.
PatternPtr Radial(double cx, double cy, double r0, double r1);

// Adds a closed diamond path centred on (cx, cy) with half-widths rx and ry.
void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry);

// A soft glow: strokes the current path several times, wide and faint to narrow and strong.
// The path is kept.
void GlowStroke(cairo_t* cr, Rgb c, double width, double alpha, int layers = 6);

// Blurs the surface's pixels (premultiplied, so colours stay right) with three box passes,
// close to a Gaussian of the given radius.
void BlurSurface(cairo_surface_t* surface, int radius);

// A fixed-seed generator: the same numbers on every build.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }

 private:
  std::uint32_t state_;
};

// Adds a faint grain (a painted, printed look) to every opaque pixel; amplitude in 0..255 levels.
void AddGrain(Image& image, std::uint32_t seed, int amplitude);

}  // namespace media
