/*
 * Builds BMP, ICO and CUR files in memory from 0xAARRGGBB pixels stored top row first. EncodeBmp
 * and EncodeIconFile work out sizes and offsets before writing, then append the parts in file
 * order to a ByteWriter. Both share the palette and row writers, so a palette must come from the
 * same pixels as the rows. Pixel spans are expected to hold width times height values; their
 * length is not checked.
 */
#include "support/dib_fixtures.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace fixtures {
namespace {

// Appends little-endian values to a growing buffer. It cannot go back to patch a field, so a size
// or offset has to be known when its header is written.
class ByteWriter {
 public:
  // Keeps the low byte alone, which lets callers pass shifted colours without masking them.
  void U8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v);
    U16(v >> 16);
  }
  // Negative values go out in two's complement, as the height of a top-down BMP needs.
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void Append(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // Padding counts from the row's start and not from the buffer's, because pixel data may begin at
  // an offset such as 54 that is no multiple of 4.
  void PadTo4(std::size_t rowStart) {
    while ((bytes_.size() - rowStart) % 4 != 0) U8(0);
  }
  std::size_t size() const { return bytes_.size(); }
  // Moves the buffer out, so this is the last call on a writer.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0x00FFFFFFu; }
std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }

// The distinct colours of the picture in first-seen order; alpha plays no part.
std::vector<std::uint32_t> BuildPalette(std::span<const std::uint32_t> argb, int bitCount) {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t p : argb) {
    if (std::find(palette.begin(), palette.end(), Rgb(p)) == palette.end())
      palette.push_back(Rgb(p));
  }
  // One bit allows two colours, so a third one throws here instead of producing indices that do
  // not fit.
  if (palette.size() > (std::size_t{1} << bitCount)) {
    throw std::invalid_argument("too many colours for the palette depth");
  }
  // A picture without pixels still gets one black entry.
  if (palette.empty()) palette.push_back(0);
  return palette;
}

// The colour must be in the palette: a missing one would give palette.size(), an index past the
// end.
std::uint32_t PaletteIndex(const std::vector<std::uint32_t>& palette, std::uint32_t argb) {
  return static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), Rgb(argb)) -
                                    palette.begin());
}

// An 8-bit channel value placed in a mask's bits, scaled to the mask's width with rounding.
std::uint32_t ToMask(std::uint32_t value8, std::uint32_t mask) {
  // A zero mask means the channel is absent. It must leave early, since countr_zero would give 32
  // and shifting by that is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint64_t max = mask >> shift;
  // Expects the mask's set bits to be contiguous. For 0x07E0 the shift is 5 and max is 63, so 128
  // becomes (8064 + 127) / 255 = 32, stored as 0x0400.
  return static_cast<std::uint32_t>((value8 * max + 127) / 255) << shift;
}

// Masks are ordered red, green, blue, alpha.
std::uint32_t Pack(std::uint32_t argb, const std::array<std::uint32_t, 4>& masks) {
  return ToMask((argb >> 16) & 0xFF, masks[0]) | ToMask((argb >> 8) & 0xFF, masks[1]) |
         ToMask(argb & 0xFF, masks[2]) | ToMask(Alpha(argb), masks[3]);
}

// Bytes in a row rounded up to a multiple of 4, matching what PadTo4 produces: 5 pixels of 24 bits
// are 120 bits, which gives 16 bytes.
std::size_t Stride(int width, int bitCount) {
  return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
}

// How a pixel is stored: through the palette up to 8 bits, through the masks at 16 and 32, and as
// plain blue, green, red bytes at 24.
struct RowFormat {
  int bitCount = 24;
  std::vector<std::uint32_t> palette;    // depths up to 8
  std::array<std::uint32_t, 4> masks{};  // 16 and 32 bits
};

void WriteRows(ByteWriter& w, int width, int height, std::span<const std::uint32_t> argb,
               bool topDown, const RowFormat& f) {
  for (int r = 0; r < height; ++r) {
    // Rows are stored bottom first unless topDown is set, while argb always starts with the top
    // row.
    const int y = topDown ? r : height - 1 - r;
    const std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * width;
    const std::size_t start = w.size();
    if (f.bitCount <= 8) {
      std::uint32_t acc = 0;
      int used = 0;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel takes the highest bits: 4-bit indices 1 and 2 give 0x12. The test for
        // exactly 8 used bits relies on a depth that divides 8.
        acc = (acc << f.bitCount) | PaletteIndex(f.palette, row[x]);
        used += f.bitCount;
        if (used == 8) {
          w.U8(acc);
          acc = 0;
          used = 0;
        }
      }
      // Left-aligns an unfinished byte: 1-bit pixels 1, 0, 1 leave 5, which is written as 0xA0.
      if (used > 0) w.U8(acc << (8 - used));
    } else {
      for (int x = 0; x < width; ++x) {
        if (f.bitCount == 24) {
          w.U8(row[x]);
          w.U8(row[x] >> 8);
          w.U8(row[x] >> 16);
        } else if (f.bitCount == 16) {
          w.U16(Pack(row[x], f.masks));
        } else {
          w.U32(Pack(row[x], f.masks));
        }
      }
    }
    w.PadTo4(start);
  }
}

// Entries beyond the colours in use are written as black, so the table has the length the header
// implies. Entries are blue, green, red, plus a zero byte except in the core format.
void WritePalette(ByteWriter& w, const std::vector<std::uint32_t>& palette, std::size_t entries,
                  bool core) {
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint32_t c = i < palette.size() ? palette[i] : 0;
    w.U8(c);
    w.U8(c >> 8);
    w.U8(c >> 16);
    if (!core) w.U8(0);
  }
}

// The 1-bit AND mask rows, bottom row first: a set bit for every pixel with alpha below 128.
void WriteAndMask(ByteWriter& w, int width, int height, std::span<const std::uint32_t> argb) {
  for (int r = 0; r < height; ++r) {
    const int y = height - 1 - r;
    const std::size_t start = w.size();
    std::uint32_t acc = 0;
    int used = 0;
    for (int x = 0; x < width; ++x) {
      acc = (acc << 1) | (Alpha(argb[static_cast<std::size_t>(y) * width + x]) < 128 ? 1u : 0u);
      if (++used == 8) {
        w.U8(acc);
        acc = 0;
        used = 0;
      }
    }
    if (used > 0) w.U8(acc << (8 - used));
    w.PadTo4(start);
  }
}

// An icon image is a DIB without the BMP file header: info header, palette, colour rows, then mask
// rows.
std::vector<std::uint8_t> EncodeIconDib(const IconEntry& e) {
  RowFormat f;
  f.bitCount = e.bitCount;
  std::vector<std::uint32_t> pixels = e.argb;
  // Alpha is cleared in the colour rows alone. The mask below is still made from e.argb, so it
  // keeps the transparency.
  if (e.bitCount == 32 && e.zeroAlpha) {
    for (std::uint32_t& p : pixels) p = Rgb(p);
  }
  if (e.bitCount <= 8) f.palette = BuildPalette(e.argb, e.bitCount);
  f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, e.bitCount == 32 ? 0xFF000000u : 0u};
  const std::size_t xorBytes = Stride(e.width, e.bitCount) * e.height;
  const std::size_t andBytes = Stride(e.width, 1) * e.height;

  ByteWriter w;
  w.U32(40);
  w.I32(e.width);
  w.I32(e.height * 2);  // colour rows and mask rows
  w.U16(1);
  w.U16(e.bitCount);
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(xorBytes + andBytes));
  w.Zeros(16);  // resolution, colours used (0 = all), colours important
  // The table is written in full because the colours-used field above is 0.
  if (e.bitCount <= 8) WritePalette(w, f.palette, std::size_t{1} << e.bitCount, false);
  WriteRows(w, e.width, e.height, pixels, false, f);
  // omitMask drops just the rows; the doubled height and the byte count in the header still
  // include them.
  if (!e.omitMask) WriteAndMask(w, e.width, e.height, e.argb);
  return w.Take();
}

std::vector<std::uint8_t> EncodeIconPng(const IconEntry& e) {
  std::vector<std::uint8_t> bgra;
  bgra.reserve(e.argb.size() * 4);
  for (std::uint32_t p : e.argb) {
    // Low byte first gives blue, green, red, alpha, the order PNG_FORMAT_BGRA names.
    bgra.push_back(static_cast<std::uint8_t>(p));
    bgra.push_back(static_cast<std::uint8_t>(p >> 8));
    bgra.push_back(static_cast<std::uint8_t>(p >> 16));
    bgra.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(e.width);
  image.height = static_cast<png_uint_32>(e.height);
  image.format = PNG_FORMAT_BGRA;
  const void* buffer = bgra.data();
  std::vector<std::uint8_t> colormap;  // BGRA entries; libpng writes PLTE and tRNS from them
  std::vector<std::uint8_t> indices;
  if (e.pngPalette) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t p : e.argb) {
      // Compares alpha too, unlike BuildPalette, so one colour at two opacities takes two entries.
      auto it = std::find(colours.begin(), colours.end(), p);
      if (it == colours.end()) {
        // Checked before adding, so 256 colours are accepted and an index still fits in a byte.
        if (colours.size() == 256)
          throw std::invalid_argument("too many colours for a PNG palette");
        colours.push_back(p);
        it = colours.end() - 1;
      }
      indices.push_back(static_cast<std::uint8_t>(it - colours.begin()));
    }
    for (std::uint32_t c : colours) {
      for (int shift : {0, 8, 16, 24}) colormap.push_back(static_cast<std::uint8_t>(c >> shift));
    }
    image.format = PNG_FORMAT_BGRA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    buffer = indices.data();
  }
  const void* map = colormap.empty() ? nullptr : colormap.data();
  png_alloc_size_t size = 0;
  // With no output memory libpng just reports the size needed; the second call writes the file.
  // The row stride of 0 stands for tightly packed rows.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, map)) {
    throw std::runtime_error("png_image_write_to_memory could not size the PNG");
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, map)) {
    throw std::runtime_error("png_image_write_to_memory failed");
  }
  // The second call sets size to the bytes actually written, so the buffer is cut to that.
  out.resize(size);
  return out;
}

}  // namespace

// Reads the little-endian pixel offset from the file header. The span must hold at least 14 bytes.
std::size_t BmpPixelOffset(std::span<const std::uint8_t> bmp) {
  return static_cast<std::size_t>(bmp[10]) | (static_cast<std::size_t>(bmp[11]) << 8) |
         (static_cast<std::size_t>(bmp[12]) << 16) | (static_cast<std::size_t>(bmp[13]) << 24);
}

std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const std::uint32_t> argb,
                                    const BmpOptions& o) {
  // The 12-byte core header has 16-bit dimensions and 3-byte palette entries, and no field for a
  // colour count or masks.
  const bool core = o.headerSize == 12;
  const bool fields = o.bitFields || o.alphaBitFields;
  RowFormat f;
  f.bitCount = o.bitCount;
  if (o.bitCount <= 8) f.palette = BuildPalette(argb, o.bitCount);
  if (o.bitCount == 16) {
    // With bit fields 16-bit pixels default to 5-6-5, otherwise they are 5-5-5.
    f.masks = fields ? std::array<std::uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0}
                     : std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0};
  } else if (o.bitCount == 32) {
    // Plain 32-bit rows still carry the alpha byte: a reader must treat it as padding.
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  }
  // Custom masks count only together with a bit-field option.
  if (fields && o.masks) f.masks = *o.masks;

  // A short table needs the colours-used field to announce its length, so core files get the full
  // table regardless.
  const std::size_t paletteEntries =
      o.bitCount > 8 ? 0
                     : (o.shortPalette && !core ? f.palette.size() : std::size_t{1} << o.bitCount);
  std::size_t masksAfter = 0;
  // A 40-byte header has no room for masks, so three or four follow it. A 52-byte one holds the
  // three colour masks, leaving at most the alpha mask to follow.
  if (fields && o.headerSize == 40) masksAfter = o.alphaBitFields ? 16 : 12;
  if (o.alphaBitFields && o.headerSize == 52) masksAfter = 4;
  // A 40-byte header with a full 8-bit palette puts the pixels at 14 + 40 + 1024 = 1078; with
  // 16-bit colour masks they start at 14 + 40 + 12 = 66.
  const std::size_t pixelStart = 14 + o.headerSize + masksAfter + paletteEntries * (core ? 3 : 4);
  const std::size_t pixelBytes = Stride(width, o.bitCount) * height;

  ByteWriter w;
  w.U8('B');
  w.U8('M');
  w.U32(static_cast<std::uint32_t>(pixelStart + pixelBytes));
  w.U32(0);
  w.U32(static_cast<std::uint32_t>(pixelStart));
  w.U32(static_cast<std::uint32_t>(o.headerSize));
  if (core) {
    w.U16(width);
    w.U16(height);  // always bottom-up
    w.U16(1);
    w.U16(o.bitCount);
  } else {
    w.I32(width);
    // A negative height marks rows stored top first.
    w.I32(o.topDown ? -height : height);
    w.U16(1);
    w.U16(o.bitCount);
    w.U32(o.alphaBitFields ? 6 : fields ? 3 : 0);
    w.U32(static_cast<std::uint32_t>(pixelBytes));
    w.U32(2835);  // 72 dots per inch
    w.U32(2835);
    w.U32(o.shortPalette && o.bitCount <= 8 ? static_cast<std::uint32_t>(paletteEntries) : 0);
    w.U32(0);
    // Longer headers contain the mask fields even for plain pixels, so zeros are written there
    // when bit fields are off.
    const std::array<std::uint32_t, 4> stored = fields ? f.masks : std::array<std::uint32_t, 4>{};
    // Masks that lie inside the header: none at 40 bytes, three at 52, four from 56 up. The clamp
    // stops longer headers from counting further fields as masks.
    const auto inHeader = static_cast<std::size_t>(std::clamp((o.headerSize - 40) / 4, 0, 4));
    const std::size_t stop = o.headerSize == 40 ? masksAfter / 4 : inHeader + masksAfter / 4;
    for (std::size_t i = 0; i < stop; ++i) w.U32(stored[i]);
    // 40 bytes, 16 of masks, 4 of colour space and 48 of zeros make 108; the 16 bytes below bring
    // it to 124.
    if (o.headerSize >= 108) {
      w.U32(0x73524742);  // 'sRGB' colour space
      w.Zeros(36 + 12);   // end points and gamma, unused for sRGB
    }
    if (o.headerSize == 124) {
      w.U32(4);  // LCS_GM_IMAGES
      w.Zeros(12);
    }
  }
  WritePalette(w, f.palette, paletteEntries, core);
  WriteRows(w, width, height, argb, o.topDown && !core, f);
  return w.Take();
}

std::vector<std::uint8_t> EncodeIconFile(std::span<const IconEntry> entries, bool cursor) {
  std::vector<std::vector<std::uint8_t>> data;
  // Images are encoded first because the directory, which precedes them in the file, states their
  // sizes and offsets.
  for (const IconEntry& e : entries) data.push_back(e.png ? EncodeIconPng(e) : EncodeIconDib(e));

  ByteWriter w;
  w.U16(0);
  w.U16(cursor ? 2 : 1);
  w.U16(static_cast<std::uint32_t>(entries.size()));
  // The 6-byte header and 16 bytes per directory entry come first: with two entries the first
  // image starts at 38.
  std::size_t offset = 6 + 16 * entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    const int bits = e.png ? 32 : e.bitCount;
    // The field is one byte wide, so a side of 256 is stored as 0.
    w.U8(e.width >= 256 ? 0 : e.width);
    w.U8(e.height >= 256 ? 0 : e.height);
    // The colour count also has one byte: 4 bits give 16, while depths of 8 and more are written
    // as 0.
    w.U8(bits < 8 ? 1u << bits : 0);
    w.U8(0);
    // These two fields hold the hotspot in a cursor, but the plane count and bit depth in an icon.
    w.U16(cursor ? e.hotspotX : 1);
    w.U16(cursor ? e.hotspotY : bits);
    w.U32(static_cast<std::uint32_t>(data[i].size()));
    w.U32(static_cast<std::uint32_t>(offset));
    offset += data[i].size();
  }
  // Must follow the directory's order, since the offsets were summed that way with no gaps.
  for (const auto& d : data) w.Append(d);
  return w.Take();
}

}  // namespace fixtures
