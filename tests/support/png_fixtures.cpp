// PNG fixtures written with libpng's writer into memory.
#include "support/png_fixtures.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>

namespace fixtures {
namespace {

// libpng calls this for each piece of output. The io pointer is the vector that Write registered
// through png_set_write_fn, so the pieces pile up there in file order.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Must be a real function: given a null flush callback, libpng falls back to its stdio flush,
// which would treat the vector pointer as a FILE*.
void NoFlush(png_structp) {}

// Writer errors (a bad colour type or depth) long-jump back here; fixture writers stay silent.
[[noreturn]] void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void SilentWarning(png_structp, png_const_charp) {}

// Bytes of one stored row: samples per pixel x depth, rounded up to whole bytes.
std::size_t StoredRowBytes(const PngImage& image) {
  // Grey and palette images keep this value, since both store one sample a pixel.
  int channels = 1;
  switch (image.colorType) {
    case PNG_COLOR_TYPE_RGB:
      channels = 3;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      channels = 2;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      channels = 4;
      break;
    default:
      break;
  }
  // Example: 10 grey pixels of 1 bit give (10 * 1 * 1 + 7) / 8 = 2 bytes, the last 6 bits being
  // padding.
  return (static_cast<std::size_t>(image.width) * channels * image.bitDepth + 7) / 8;
}

// Everything libpng touches after setjmp is set up by the caller; out only grows.
bool Write(png_structp png, png_infop info, const PngImage& image, png_bytepp rows,
           std::vector<std::uint8_t>* out) {
  // A jump from SilentError lands here with a nonzero value. It skips destructors, so this
  // function must not create locals that need one.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendToVector, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), image.bitDepth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.paletteRgb.empty()) {
    png_color colors[256];
    // Capped at the size of colors; a trailing incomplete triple is dropped by the division. 770
    // bytes give 256 entries.
    const int count = static_cast<int>(std::min<std::size_t>(image.paletteRgb.size() / 3, 256));
    for (int i = 0; i < count; ++i) {
      colors[i] = {image.paletteRgb[3 * i], image.paletteRgb[3 * i + 1],
                   image.paletteRgb[3 * i + 2]};
    }
    png_set_PLTE(png, info, colors, count);
  }
  if (!image.trnsAlpha.empty()) {
    // Palette alphas win when both kinds of transparency are set.
    png_set_tRNS(png, info, image.trnsAlpha.data(), static_cast<int>(image.trnsAlpha.size()),
                 nullptr);
  } else if (image.trnsGrey) {
    png_color_16 grey{};
    grey.gray = *image.trnsGrey;
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  // One bKGD chunk at most: bkgdRgb wins over bkgdIndexOrGrey, whose meaning depends on the colour
  // type.
  if (image.bkgdRgb || image.bkgdIndexOrGrey) {
    png_color_16 background{};
    if (image.bkgdRgb) {
      background.red = (*image.bkgdRgb)[0];
      background.green = (*image.bkgdRgb)[1];
      background.blue = (*image.bkgdRgb)[2];
    } else if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
      background.index = static_cast<png_byte>(*image.bkgdIndexOrGrey);
    } else {
      background.gray = *image.bkgdIndexOrGrey;
    }
    png_set_bKGD(png, info, &background);
  }
  // Writes the header chunks set so far, so palette, transparency and background must all be set
  // before this call.
  png_write_info(png, info);
  png_write_image(png, rows);  // runs every Adam7 pass itself for an interlaced image
  png_write_end(png, info);
  return true;
}

}  // namespace

// Returns an empty vector for a bad size, too little row data or any libpng error, so callers need
// to test only for emptiness.
std::vector<std::uint8_t> EncodePng(const PngImage& image) {
  const std::size_t rowBytes = StoredRowBytes(image);
  // Makes sure that every row pointer built below has rowBytes readable bytes behind it. Surplus
  // bytes are ignored.
  if (image.width <= 0 || image.height <= 0 ||
      image.rows.size() < rowBytes * static_cast<std::size_t>(image.height)) {
    return {};
  }
  // libpng takes non-const row pointers but only reads them when writing.
  std::vector<std::uint8_t> rowData = image.rows;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  // These point into rowData, which must not be resized or destroyed until Write returns.
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rowData.data() + y * rowBytes;

  std::vector<std::uint8_t> out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && Write(png, info, image, rows.data(), &out);
  // Runs on every path, failed creation included, as libpng accepts pointers to null structs here.
  png_destroy_write_struct(&png, &info);
  // An error midway leaves a partial file in out, which must not pass for a result.
  if (!ok) out.clear();
  return out;
}

// Too few pixels for the size give an empty result through the check in EncodePng.
std::vector<std::uint8_t> EncodePngRgba(int width, int height, std::span<const std::uint32_t> argb,
                                        bool interlaced) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  image.bitDepth = 8;
  image.interlaced = interlaced;
  image.rows.reserve(argb.size() * 4);
  for (std::uint32_t p : argb) {
    // PNG stores R, G, B, A in that order: 0x80FF4020 becomes FF 40 20 80.
    image.rows.push_back(static_cast<std::uint8_t>(p >> 16));
    image.rows.push_back(static_cast<std::uint8_t>(p >> 8));
    image.rows.push_back(static_cast<std::uint8_t>(p));
    image.rows.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  return EncodePng(image);
}

}  // namespace fixtures
