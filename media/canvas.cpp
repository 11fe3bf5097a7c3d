/*
 * Moves pictures between cairo's premultiplied ARGB words and the straight-alpha bytes of an
 * Image, and supplies the paint helpers used in between. Drawing goes through a Canvas context,
 * BlurSurface reworks the finished surface while it is still premultiplied, and AddGrain runs
 * later on the Image from ToImage. Code that touches raw pixels flushes the surface first and
 * marks it dirty after writing, because cairo may hold drawing of its own.
 */
#include "media/canvas.h"

#include <algorithm>
#include <stdexcept>

namespace media {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
  // Cairo reports failure through an error surface, not a null pointer, so the status has to be
  // asked for.
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot create a drawing surface");
  }
  cr_.reset(cairo_create(surface_.get()));
}

Image Canvas::ToImage() const {
  cairo_surface_flush(surface_.get());
  Image out{width_, height_, std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  // Rows are stride bytes apart, which may be more than width * 4.
  const int stride = cairo_image_surface_get_stride(surface_.get());
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
      // Alpha 0 carries no colour and would divide by zero below.
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // Undo cairo's premultiplication, rounding to nearest.
      auto un = [a](unsigned c) { return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
      // With a = 128, a stored 64 gives (64 * 255 + 64) / 128 = 128.
      o[0] = un((p >> 16) & 0xFF);
      o[1] = un((p >> 8) & 0xFF);
      o[2] = un(p & 0xFF);
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

// The image must match the canvas size: the loops and the row offsets use width_ and height_, not
// the image's own fields.
void Canvas::FromImage(const Image& image) {
  cairo_surface_flush(surface_.get());
  unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t* s = &image.rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
      const unsigned a = s[3];
      // Rounds to nearest: alpha 255 keeps c as it is, alpha 0 gives 0, so the colour of a fully
      // transparent pixel is lost.
      auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (pre(s[0]) << 16) | (pre(s[1]) << 8) | pre(s[2]);
    }
  }
  cairo_surface_mark_dirty(surface_.get());
}

void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

PatternPtr Linear(double x0, double y0, double x1, double y1) {
  return PatternPtr(cairo_pattern_create_linear(x0, y0, x1, y1));
}

PatternPtr Radial(double cx, double cy, double r0, double r1) {
  return PatternPtr(cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1));
}

// The strokes overlap, so the middle builds up strength. With 6 layers the width falls from width
// + 0.5 to width / 6 + 0.5, while the opacity rises from 0.075 to about 0.37 of alpha. Save and
// restore cover the pen and colour, but not the path.
void GlowStroke(cairo_t* cr, Rgb c, double width, double alpha, int layers) {
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < layers; ++i) {
    const double t = static_cast<double>(i) / layers;
    cairo_set_line_width(cr, width * (1.0 - t) + 0.5);
    SetColor(cr, c, alpha * (0.15 + 0.85 * t * t) / 2.0);
    cairo_stroke_preserve(cr);
  }
  cairo_restore(cr);
}

namespace {

// One horizontal or vertical box pass over premultiplied ARGB.
void BoxPass(std::vector<std::uint32_t>& px, int w, int h, int r, bool horizontal) {
  // Results go to a second buffer, since the running sum still needs the unblurred pixels behind
  // it.
  std::vector<std::uint32_t> out(px.size());
  const int len = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  const int win = 2 * r + 1;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> std::uint32_t {
      if (i < 0 || i >= len) return 0;  // outside is transparent
      return horizontal ? px[static_cast<std::size_t>(l) * w + i] : px[static_cast<std::size_t>(i) * w + l];
    };
    unsigned sum[4] = {0, 0, 0, 0};
    for (int i = -r; i <= r; ++i) {
      const std::uint32_t p = at(i);
      for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
    }
    for (int i = 0; i < len; ++i) {
      std::uint32_t v = 0;
      // Adding win / 2 rounds to nearest. A sum is at most 255 * win, so a channel cannot spill
      // into its neighbour.
      for (int c = 0; c < 4; ++c) v |= ((sum[c] + win / 2) / win) << (8 * c);
      if (horizontal) out[static_cast<std::size_t>(l) * w + i] = v;
      else out[static_cast<std::size_t>(i) * w + l] = v;
      const std::uint32_t add = at(i + r + 1);
      const std::uint32_t sub = at(i - r);
      // The difference may wrap as unsigned, but the sum comes out right modulo 2^32.
      for (int c = 0; c < 4; ++c) sum[c] += ((add >> (8 * c)) & 0xFF) - ((sub >> (8 * c)) & 0xFF);
    }
  }
  px.swap(out);
}

}  // namespace

void BlurSurface(cairo_surface_t* surface, int radius) {
  if (radius <= 0) return;
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride), w,
                px.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  // Radius 10 gives r = 5, an 11-pixel window whose three passes reach 15 pixels each way.
  const int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(px, w, h, r, true);
    BoxPass(px, w, h, r, false);
  }
  for (int y = 0; y < h; ++y) {
    std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride));
  }
  cairo_surface_mark_dirty(surface);
}

void AddGrain(Image& image, std::uint32_t seed, int amplitude) {
  Rng rng(seed);
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    // Drawn before the transparency test, so a pixel's grain depends on its position and the seed
    // alone. Amplitude 3 gives -3..3; one n for all three channels shifts brightness rather than
    // tint.
    const int n = static_cast<int>(rng.Next() % (2 * amplitude + 1)) - amplitude;
    if (image.rgba[i + 3] == 0) continue;
    for (int c = 0; c < 3; ++c) {
      image.rgba[i + c] = static_cast<std::uint8_t>(std::clamp(image.rgba[i + c] + n, 0, 255));
    }
  }
}

void Diamond(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_move_to(cr, cx, cy - ry);
  cairo_line_to(cr, cx + rx, cy);
  cairo_line_to(cr, cx, cy + ry);
  cairo_line_to(cr, cx - rx, cy);
  cairo_close_path(cr);
}

}  // namespace media
