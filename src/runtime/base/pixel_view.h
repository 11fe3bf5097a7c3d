// Pixel views: a borrowed rectangle of 32-bit pixels that knows what its pixels mean.
//
// Every buffer of pixels in the program is one of a few conventions, and a view names its
// convention in its type, so that a framebuffer cannot be passed where a decoded picture is
// expected, nor a width where a height is:
//   ArgbView, ConstArgbView   0xAARRGGBB with straight (not premultiplied) alpha: what the
//                             platform's picture decoder gives (rt::Bitmap)
//   XrgbView, ConstXrgbView   0x00RRGGBB, the top byte ignored on reading and 0 on writing: a
//                             window's framebuffer, what a backend presents and text is drawn on
// The sprite engine adds its own convention, the transparency byte (sprite/pixel.h).
//
// A view is (pixels, width, height, stride): `height` rows of `width` pixels, each row
// `stride` pixels after the one above, top row first. It owns nothing: whoever made it keeps the
// buffer alive and unmoved while the view is used. Views are small values, cheap to copy.
//
// A view is checked when it is made, never trusted: a negative side, a stride shorter than the
// width, or a span that does not hold every pixel the sides and stride claim gives an empty
// view (0 x 0), on which every operation does nothing. So the operations on views only check
// rectangles, never buffers. A mutable view converts to the const view of its convention; no
// view converts to one of another convention. Where one buffer is read in two conventions (the
// sprite engine's opaque pixels are also framebuffer pixels), the code says so with ReadAs or
// by making a second view over the same span.
//
//   const rt::XrgbView frame(pixels, 952, 600);          // a std::vector<std::uint32_t>
//   rt::Fill(frame.Sub({10, 10, 50, 30}), 0x00F0F0F0u);  // a 40 x 20 part of it
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "runtime/base/geometry.h"

namespace rt {

// The conventions of this layer (tags: they hold nothing).
struct StraightAlpha {};  // 0xAARRGGBB, straight alpha
struct Xrgb {};           // 0x00RRGGBB, top byte ignored

// A width x height rectangle of pixels of one Convention; T is std::uint32_t (mutable) or
// const std::uint32_t.
template <class Convention, class T>
class PixelView {
  static_assert(std::is_same_v<std::remove_const_t<T>, std::uint32_t>);

 public:
  using Pixel = T;

  // The empty view.
  constexpr PixelView() = default;
  // Rows without gaps: stride = width. Empty unless pixels holds width * height values.
  constexpr PixelView(std::span<T> pixels, std::int32_t width, std::int32_t height)
      : PixelView(pixels, width, height, width) {}
  // Rows `stride` pixels apart. Empty unless 0 <= width <= stride, height >= 0 and pixels
  // holds (height - 1) * stride + width values (a view with a side of 0 is empty too).
  constexpr PixelView(std::span<T> pixels, std::int32_t width, std::int32_t height,
                      std::int32_t stride) {
    if (width <= 0 || height <= 0 || stride < width) return;
    const std::size_t need =
        static_cast<std::size_t>(height - 1) * static_cast<std::size_t>(stride) +
        static_cast<std::size_t>(width);
    if (pixels.size() < need) return;
    data_ = pixels.data();
    width_ = width;
    height_ = height;
    stride_ = stride;
  }
  // A mutable view is also a const one.
  template <class U>
    requires(std::is_const_v<T> && std::is_same_v<U, std::remove_const_t<T>>)
  constexpr PixelView(const PixelView<Convention, U>& other)  // NOLINT: implicit on purpose
      : data_(other.data()), width_(other.width()), height_(other.height()),
        stride_(other.stride()) {}

  // The first pixel (top-left); null for an empty view.
  constexpr T* data() const { return data_; }
  constexpr std::int32_t width() const { return width_; }
  constexpr std::int32_t height() const { return height_; }
  // Pixels from the start of one row to the start of the next (>= width).
  constexpr std::int32_t stride() const { return stride_; }
  constexpr Size size() const { return {width_, height_}; }
  // (0, 0, width, height).
  constexpr Rect bounds() const { return {0, 0, width_, height_}; }
  constexpr bool empty() const { return data_ == nullptr; }
  // True when the rows follow each other without gaps, so the view is one span of
  // width * height pixels.
  constexpr bool contiguous() const { return stride_ == width_; }

  // Row y (0 <= y < height), width pixels.
  constexpr std::span<T> Row(std::int32_t y) const {
    return {data_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_),
            static_cast<std::size_t>(width_)};
  }
  // The pixel at (x, y), which must lie inside bounds().
  constexpr T& at(std::int32_t x, std::int32_t y) const {
    return data_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
                 static_cast<std::size_t>(x)];
  }
  // The part of this view inside rect (cut to bounds()), with rect's top-left as its (0, 0);
  // empty when nothing is left.
  constexpr PixelView Sub(const Rect& rect) const {
    const Rect r = rect.Intersect(bounds());
    if (r.empty()) return {};
    PixelView v;
    v.data_ = &at(r.left, r.top);
    v.width_ = r.width();
    v.height_ = r.height();
    v.stride_ = stride_;
    return v;
  }

 private:
  T* data_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t stride_ = 0;
};

// The same pixels read in convention To: for the few buffers that are both (an opaque sprite
// pixel is also a framebuffer pixel); say why where it is used.
template <class To, class From, class T>
constexpr PixelView<To, T> ReadAs(const PixelView<From, T>& view) {
  if (view.empty()) return {};
  const std::size_t size =
      static_cast<std::size_t>(view.height() - 1) * static_cast<std::size_t>(view.stride()) +
      static_cast<std::size_t>(view.width());
  return {std::span<T>(view.data(), size), view.width(), view.height(), view.stride()};
}

using ArgbView = PixelView<StraightAlpha, std::uint32_t>;
using ConstArgbView = PixelView<StraightAlpha, const std::uint32_t>;
using XrgbView = PixelView<Xrgb, std::uint32_t>;
using ConstXrgbView = PixelView<Xrgb, const std::uint32_t>;

// Every pixel of view set to value.
template <class Convention>
constexpr void Fill(const PixelView<Convention, std::uint32_t>& view, std::uint32_t value) {
  for (std::int32_t y = 0; y < view.height(); ++y) {
    const std::span<std::uint32_t> row = view.Row(y);
    std::fill(row.begin(), row.end(), value);
  }
}

}  // namespace rt
