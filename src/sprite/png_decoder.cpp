// PNG pictures through libpng's row interface; see png_decoder.h for what each file type gives.
//
// libpng reports errors by long-jumping out of its calls. Each function below that calls
// libpng after a setjmp keeps only trivial locals; every buffer lives in DecodeFramedPng's frame
// and is sized between the two setjmp functions, so a long jump never skips a destructor.
#include "sprite/png_decoder.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/image/png_chunks.h"

namespace sprite {
namespace {

static_assert(std::endian::native == std::endian::little,
              "pixels are read as little-endian 0xTTRRGGBB values");

// Largest ancillary chunk (text, ICC profile, ...) libpng may buffer or inflate for us.
constexpr png_alloc_size_t kMaxPngChunkBytes = png_alloc_size_t{8} << 20;

// The block being decoded, served front to back to libpng's read callback.
struct MemorySource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

// What ReadHeader learns about the rows libpng will hand out, after every transformation.
struct RowLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int pixelDepth = 0;                        // bits per output pixel: 1, 4, 8 or 32
  int passes = 1;                            // 7 for an interlaced file
  std::size_t rowBytes = 0;                  // bytes libpng writes per row
  std::size_t bitmapRowBytes = 0;            // rows padded to whole 32-bit words
  std::array<std::uint32_t, 256> palette{};  // 0x00RRGGBB: pixels with T = 0
};

// Library messages are never shown: an error ends the decode with the refusal its message
// stands for (kept by the handle), warnings are dropped.
[[noreturn]] void SilentError(png_structp png, png_const_charp message);
void SilentWarning(png_structp /*png*/, png_const_charp /*message*/) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "read Error");
  std::copy_n(src->data + src->pos, length, out);
  src->pos += length;
}

// Owns the read and info structures (png_destroy_read_struct accepts the null ones) and the
// reason the decode failed.
class PngReadHandle {
 public:
  PngReadHandle() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, SilentError, SilentWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReadHandle() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReadHandle(const PngReadHandle&) = delete;
  PngReadHandle& operator=(const PngReadHandle&) = delete;

  bool ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }
  // Why the decode ended; libpng's error and the header checks set it.
  rt::Refusal refusal() const { return refusal_; }
  void Refuse(rt::Refusal why) { refusal_ = why; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  rt::Refusal refusal_ = rt::Refusal::kPngLibraryError;
};

void SilentError(png_structp png, png_const_charp message) {
  static_cast<PngReadHandle*>(png_get_error_ptr(png))
      ->Refuse(rt::PngLibraryRefusal(message != nullptr ? message : ""));
  png_longjmp(png, 1);
}

// The palette the bitmap carries at depths 1, 4 and 8: the file's (composed) palette, or a
// grey ramp for grey files. Other depths need none.
void FillPalette(png_structp png, png_infop info, RowLayout& layout) {
  const int entries = layout.pixelDepth == 1   ? 2
                      : layout.pixelDepth == 4 ? 16
                      : layout.pixelDepth == 8 ? 256
                                               : 0;
  if (entries == 0) return;
  png_colorp colors = nullptr;
  int count = 0;
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE) {
    if (png_get_PLTE(png, info, &colors, &count) == 0) count = 0;
    count = std::min(count, entries);
    for (int i = 0; i < count; ++i) {
      layout.palette[i] = (std::uint32_t{colors[i].red} << 16) |
                          (std::uint32_t{colors[i].green} << 8) | colors[i].blue;
    }
  } else {
    const std::uint32_t step = 255 / static_cast<std::uint32_t>(entries - 1);
    for (int i = 0; i < entries; ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(i) * step;
      layout.palette[i] = (v << 16) | (v << 8) | v;
    }
  }
}

// Reads the header, sets up libpng's transformations and fills layout. False, with the reason
// in the handle, on any library error, on a size beyond limits.h and on an output layout the
// bitmap cannot hold.
bool ReadHeader(PngReadHandle& handle, MemorySource* src, RowLayout& layout) {
  png_structp png = handle.png();
  png_infop info = handle.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, ReadFromMemory);
  png_set_user_limits(png, static_cast<png_uint_32>(rt::kMaxPictureSide),
                      static_cast<png_uint_32>(rt::kMaxPictureSide));
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // libpng holds the row it reads and the one before it at the file's own depth (up to 8
  // bytes a pixel), so a row is held to kMaxPngRowBytes as well as the picture to its pixels.
  const std::uint64_t fileRowBytes =
      (std::uint64_t{width} * png_get_bit_depth(png, info) * png_get_channels(png, info) + 7) / 8;
  if (!rt::PictureSizeAllowed(width, height) || fileRowBytes > kMaxPngRowBytes) {
    handle.Refuse(rt::Refusal::kPictureTooLarge);
    return false;
  }

  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background) != 0) {
    png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  // 2-bit files have no bitmap depth of their own: one byte a pixel, the grey scaled to 8 bits.
  if (bitDepth == 2 && colorType == PNG_COLOR_TYPE_PALETTE) png_set_packing(png);
  if (bitDepth == 2 && colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
  // Grey with alpha keeps its alpha: it becomes RGBA with the grey in all three colours.
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Colour rows always come as 32-bit R, G, B, A, so that they are read straight into the
  // frame and turned into pixels in place: files without alpha (RGB, and any file a bKGD
  // composed) get an opaque filler. (libpng's own channel swap and alpha inversion are byte
  // loops of their own, one pass each; the single pass below does both for less.)
  const bool colourRows = colorType == PNG_COLOR_TYPE_RGB ||
                          colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
                          colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (colourRows) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  layout.passes =
      png_get_interlace_type(png, info) == PNG_INTERLACE_NONE ? 1 : png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int outType = png_get_color_type(png, info);
  layout.width = width;
  layout.height = height;
  layout.pixelDepth = png_get_bit_depth(png, info) * png_get_channels(png, info);
  layout.rowBytes = png_get_rowbytes(png, info);
  // Colour comes only as 32-bit pixels, indices and grey only at depth 1, 4 or 8.
  const bool colourOut =
      (outType & PNG_COLOR_MASK_COLOR) != 0 && (outType & PNG_COLOR_MASK_PALETTE) == 0;
  const int depth = layout.pixelDepth;
  if (colourOut ? depth != 32 : depth != 1 && depth != 4 && depth != 8) {
    handle.Refuse(rt::Refusal::kPngRowLayout);
    return false;
  }
  layout.bitmapRowBytes = (static_cast<std::size_t>(layout.pixelDepth) * width + 31) / 32 * 4;
  if (layout.rowBytes > layout.bitmapRowBytes) {
    handle.Refuse(rt::Refusal::kPngRowLayout);
    return false;
  }
  FillPalette(png, info, layout);
  return true;
}

// R,G,B,A -> B,G,R,T with T = 255 - A, in place over one row of 32-bit pixels.
inline std::uint32_t RgbaToPixel(std::uint32_t p) {  // p = 0xAABBGGRR
  return (~p & 0xFF000000u) | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
void RgbaToPixels(std::uint32_t* row, std::size_t count) {
  // Blocks of a fixed size let the compiler turn each block into a few vector operations.
  constexpr std::size_t kBlock = 8;
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j) row[i + j] = RgbaToPixel(row[i + j]);
  }
  for (; i < count; ++i) row[i] = RgbaToPixel(row[i]);
}

// Reads every pass into the bitmap rows (which double as libpng's row buffer, so that later
// passes merge into what earlier ones left) and then the end of the file. At depth 32 the
// bitmap is the frame's pixels and its rows are turned into pixels on the last pass.
bool ReadRows(png_structp png, const RowLayout& layout, std::uint8_t* bitmap) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool convert32 = layout.pixelDepth == 32;
  for (int pass = 0; pass < layout.passes; ++pass) {
    const bool last = pass + 1 == layout.passes;
    std::uint8_t* row = bitmap;
    for (std::uint32_t y = 0; y < layout.height; ++y, row += layout.bitmapRowBytes) {
      png_read_row(png, row, nullptr);
      if (last && convert32) RgbaToPixels(reinterpret_cast<std::uint32_t*>(row), layout.width);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

// The bitmap at depth 1, 4 or 8 (palette or grey indices) as opaque pixels.
std::vector<std::uint32_t> BitmapToPixels(const RowLayout& layout,
                                          const std::vector<std::uint8_t>& bitmap) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(layout.width) * layout.height);
  std::uint32_t* out = pixels.data();
  const int depth = layout.pixelDepth;
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = bitmap.data() + y * layout.bitmapRowBytes;
    if (depth == 8) {
      for (std::uint32_t x = 0; x < layout.width; ++x) *out++ = layout.palette[row[x]];
    } else {
      // Packed indices, leftmost pixel in the high bits of each byte.
      const int perByte = 8 / depth;
      const unsigned mask = (1u << depth) - 1;
      for (std::uint32_t x = 0; x < layout.width; ++x) {
        const int shift = 8 - depth * (static_cast<int>(x % perByte) + 1);
        *out++ = layout.palette[(row[x / perByte] >> shift) & mask];
      }
    }
  }
  return pixels;
}

// DecodePng once the framing has passed; a failed allocation of ours throws out of it.
rt::Decoded<SpritePicture> DecodeFramedPng(std::span<const std::uint8_t> bytes,
                                           std::uint32_t keyColor, bool autoKey) {
  PngReadHandle handle;
  if (!handle.ok()) return rt::Refusal::kOutOfMemory;
  MemorySource source{bytes.data(), bytes.size(), 0};
  RowLayout layout;
  if (!ReadHeader(handle, &source, layout)) return handle.refusal();

  const std::optional<std::size_t> bitmapBytes =
      rt::CheckedMul(layout.bitmapRowBytes, layout.height);
  if (!bitmapBytes) return rt::Refusal::kPictureTooLarge;
  SpriteFrame frame;
  if (layout.pixelDepth == 32) {
    // 32-bit rows are exactly width pixels wide: the frame's buffer is the bitmap.
    frame.pixels.resize(static_cast<std::size_t>(layout.width) * layout.height);
    if (!ReadRows(handle.png(), layout, reinterpret_cast<std::uint8_t*>(frame.pixels.data())))
      return handle.refusal();
  } else {
    std::vector<std::uint8_t> bitmap(*bitmapBytes);
    if (!ReadRows(handle.png(), layout, bitmap.data())) return handle.refusal();
    frame.pixels = BitmapToPixels(layout, bitmap);
  }
  frame.colorKey = autoKey ? PixelToColor(frame.pixels[0]) : keyColor;
  std::vector<SpriteFrame> frames;
  frames.push_back(std::move(frame));
  return SpritePicture(static_cast<std::int32_t>(layout.width),
                       static_cast<std::int32_t>(layout.height), std::move(frames));
}

}  // namespace

rt::Decoded<SpritePicture> DecodePng(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                                     bool autoKey) {
  // libpng trusts a chunk's stated length and the header's size until the data runs out, so
  // the framing and the size the image data can fill are checked here, before it allocates.
  const rt::Decoded<rt::PngOutline> outline = rt::CheckPngStream(bytes);
  if (!outline) return outline.refusal();
  try {
    return DecodeFramedPng(bytes, keyColor, autoKey);
  } catch (const std::bad_alloc&) {
    return rt::Refusal::kOutOfMemory;
  }
}

}  // namespace sprite
