/*
 * Turns an RGBA image into PNG bytes in memory through libpng, and reads such bytes back strictly.
 * WritePng encodes the image once with a huge IDAT limit, adds up the compressed payload, and
 * encodes again with a smaller limit when several IDATs are wanted. Errors and warnings from
 * libpng take one path: the message goes into the caller's string, then a long jump lands at the
 * setjmp in Encode or ReadPngStrict. There the libpng structs are destroyed, and Encode throws
 * while ReadPngStrict returns nothing.
 */
#include "media/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>

namespace media {
namespace {

struct WriteState {
  std::vector<std::uint8_t> out;
};

// libpng delivers the file in pieces, in order, so appending each one builds the complete file.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  state->out.insert(state->out.end(), data, data + length);
}
// Nothing is buffered here. A null callback would instead make libpng fall back on its stdio
// flush, which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

// libpng requires that an error handler never returns; the message is copied before the jump.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text != nullptr) *text = message;
  png_longjmp(png, 1);
}
void OnWarningAsError(png_structp png, png_const_charp message) { OnError(png, message); }

// Most significant byte first, as PNG stores integers: 3780 becomes 00 00 0E C4.
void PutU32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

// One pass of libpng over the image; idatBytes is the largest IDAT payload.
std::vector<std::uint8_t> Encode(const Image& image, const PngLayout& layout, std::size_t idatBytes) {
  std::string error;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarningAsError);
  if (png == nullptr) throw std::runtime_error("png_create_write_struct failed");
  png_infop info = png_create_info_struct(png);
  WriteState state;
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  std::vector<std::uint8_t> iccp;
  if (!layout.iccProfile.empty()) {
    // iCCP: a profile name, NUL, compression method 0, then the zlib-compressed profile.
    const char name[] = "birdshoot display";
    // sizeof counts the terminating NUL, which iCCP needs as the separator after the name.
    iccp.assign(name, name + sizeof name);
    iccp.push_back(0);
    // The worst-case size goes in; compress2 replaces it with the real one, so only that many
    // bytes are copied below.
    uLongf packed = compressBound(static_cast<uLong>(layout.iccProfile.size()));
    std::vector<std::uint8_t> z(packed);
    if (compress2(z.data(), &packed, layout.iccProfile.data(),
                  static_cast<uLong>(layout.iccProfile.size()), 9) != Z_OK) {
      throw std::runtime_error("cannot compress the colour profile");
    }
    iccp.insert(iccp.end(), z.begin(), z.begin() + static_cast<std::ptrdiff_t>(packed));
  }
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: " + error);
  }
  png_set_write_fn(png, &state, WriteToVector, FlushNothing);
  png_set_compression_level(png, 9);
  // libpng emits an IDAT whenever this buffer fills, so its size is the payload limit of each
  // chunk.
  png_set_compression_buffer_size(png, idatBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);  // signature and IHDR only: nothing else is set on info
  // The ancillary chunks in the order the game's files carry them.
  if (layout.dotsPerMetre) {
    std::vector<std::uint8_t> phys;
    PutU32(phys, *layout.dotsPerMetre);
    PutU32(phys, *layout.dotsPerMetre);
    phys.push_back(1);  // unit: metre
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("pHYs"), phys.data(), phys.size());
  }
  if (!iccp.empty()) {
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("iCCP"), iccp.data(), iccp.size());
  }
  if (layout.srgbChromaticities) {
    std::vector<std::uint8_t> chrm;
    // White point, red, green, blue as x, y pairs scaled by 100,000: 31270 means 0.3127.
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) PutU32(chrm, v);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("cHRM"), chrm.data(), chrm.size());
  }
  for (int y = 0; y < image.height; ++y) {
    // The rows point straight into the image, four bytes a pixel without padding; libpng only
    // reads them when writing.
    rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // A member is not moved implicitly on return, so without std::move the whole file would be
  // copied.
  return std::move(state.out);
}

std::size_t IdatPayloadTotal(const std::vector<std::uint8_t>& file) {
  std::size_t total = 0;
  // Starts after the 8-byte signature; each step adds 12 for length, type and CRC. IHDR with 13
  // bytes of data leads from 8 to 33.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t len = (std::uint32_t{file[at]} << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) total += len;
    at += 12 + len;
  }
  return total;
}

}  // namespace

std::vector<std::uint8_t> WritePng(const Image& image, const PngLayout& layout) {
  if (layout.idatCount < 1) throw std::runtime_error("a PNG needs at least one IDAT");
  // The zlib stream does not depend on how libpng cuts it into IDATs, so measure it once in
  // one piece and then cut it into idatCount nearly equal parts.
  std::vector<std::uint8_t> whole = Encode(image, layout, 1u << 30);
  if (layout.idatCount == 1) return whole;
  const std::size_t total = IdatPayloadTotal(whole);
  // Rounded up so that no extra chunk is left over: 1001 bytes in 4 parts gives 251, 251, 251 and
  // 248, where 250 would need a fifth.
  const std::size_t part = (total + layout.idatCount - 1) / layout.idatCount;
  return Encode(image, layout, part);
}

std::optional<Image> ReadPngStrict(std::span<const std::uint8_t> bytes) {
  std::string error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarningAsError);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
  } reader{bytes};
  Image out;
  std::vector<png_bytep> rows;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &reader, [](png_structp p, png_bytep data, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(p));
    // `at` never passes the size, so the subtraction cannot wrap.
    if (length > r->bytes.size() - r->at) png_error(p, "read past the end");
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
  });
  png_read_info(png, info);
  // No conversion is requested, so other formats are refused; the buffer below counts on four
  // bytes a pixel.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  rows.resize(static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) rows[static_cast<std::size_t>(y)] = out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4;
  png_read_image(png, rows.data());
  // Reads on through IEND, so errors after the pixels also reject the file.
  png_read_end(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace media
