/*
 * Decodes a device-independent bitmap, alone or as an icon entry, into 0xAARRGGBB pixels with the
 * top row first. MakeLayout reads the header and masks and works out where the colour table, rows
 * and icon mask lie, checking these ranges against the input; the row decoders index without
 * checks of their own and depend on that. CheckDib stops after the layout, while DecodeDib goes on
 * to unpack each row by its bit depth and then settles the alpha, which may come from the pixels,
 * from an icon's mask or be opaque throughout.
 */
#include "runtime/image/dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "runtime/base/le_bytes.h"
#include "runtime/base/limits.h"

namespace rt {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiAlphaBitFields = 6;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// The field offsets in ReadDibHeader and ReadMasks hold for these sizes; another size, such as 64,
// is refused as kDibHeaderCut.
bool KnownHeaderSize(std::uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One colour channel of a 16- or 32-bit pixel: where its bits lie and their 8-bit values.
class Channel {
 public:
  Channel() = default;

  // Nothing when the mask's set bits are not one contiguous run.
  [[nodiscard]] static std::optional<Channel> FromMask(std::uint32_t mask) {
    Channel c;
    c.mask_ = mask;
    if (mask == 0) return c;
    c.shift_ = std::countr_zero(mask);
    const std::uint32_t run = mask >> c.shift_;
    // Adding 1 to an unbroken run of ones clears all of them. Mask 0x03E0 gives shift 5 and run
    // 31, and 31 & 32 is 0; mask 0x5 gives run 5, and 5 & 6 is 4, so it is refused. A full 32-bit
    // mask passes because the sum wraps to 0.
    if ((run & (run + 1)) != 0) return std::nullopt;
    c.max_ = run;
    // Runs up to 16 bits get a table so the row loops do no division.
    if (run <= 0xFFFF) {
      c.table_.resize(std::size_t{run} + 1);
      for (std::uint32_t v = 0; v <= run; ++v) c.table_[v] = Scale(v, run);
    }
    return c;
  }

  bool present() const { return mask_ != 0; }

  std::uint32_t Extract(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    const std::uint32_t v = (pixel & mask_) >> shift_;
    return table_.empty() ? Scale(v, max_) : table_[v];
  }

 private:
  // Rounds to the nearest value and maps max to 255: 16 of 31 gives (4080 + 15) / 31 = 132. The
  // product needs 64 bits for wide channels. max is never 0, as FromMask returns early for an
  // empty mask.
  static std::uint8_t Scale(std::uint32_t v, std::uint32_t max) {
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
  }

  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint32_t max_ = 1;
  std::vector<std::uint8_t> table_;
};

struct Masks {
  std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// Where every part of the DIB lies, all ranges checked against the span.
struct Layout {
  DibHeader header;
  int width = 0;
  int height = 0;  // picture rows (icons: half the header's)
  bool topDown = false;
  Masks masks;
  std::size_t paletteStart = 0;
  std::size_t paletteEntries = 0;  // usable entries, at most 2^bitCount
  std::size_t paletteEntrySize = 4;
  std::size_t pixelStart = 0;
  std::size_t stride = 0;
  std::size_t maskStart = 0;
  std::size_t maskStride = 0;
  bool maskPresent = false;
};

// Later code leans on this list: DecodePaletteRow divides 8 by the depth, and DecodeDib takes
// whatever is neither up to 8 nor 24 as a masked 16- or 32-bit pixel.
bool DepthAllowed(const DibHeader& h) {
  const bool core = h.headerSize == 12;
  switch (h.compression) {
    case kBiRgb:
      if (core) return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24;
      return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
             h.bitCount == 24 || h.bitCount == 32;
    case kBiBitFields:
    case kBiAlphaBitFields:
      return !core && (h.bitCount == 16 || h.bitCount == 32);
    default:
      return false;  // RLE8, RLE4, JPEG, PNG and unknown compressions
  }
}

// The masks and how many bytes of them follow the header; kDibMasksCut when they do not fit.
Decoded<std::size_t> ReadMasks(std::span<const std::uint8_t> dib, const DibHeader& h, bool icon,
                               Masks& masks) {
  if (h.compression == kBiRgb) {
    if (h.bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
    // A plain 32-bit BMP's top byte is padding; an icon's is its alpha.
    if (h.bitCount == 32) masks = {0x00FF0000, 0x0000FF00, 0x000000FF, icon ? 0xFF000000u : 0u};
    return std::size_t{0};
  }
  const bool wantAlpha = h.compression == kBiAlphaBitFields;
  // A 40-byte header has its masks behind it, 12 bytes or 16 with alpha. A 52-byte one already
  // contains red, green and blue, so just an alpha mask can follow, and longer ones contain all
  // four.
  std::size_t after = 0;  // mask bytes stored after the header
  if (h.headerSize == 40) {
    after = wantAlpha ? 16 : 12;
  } else if (h.headerSize == 52 && wantAlpha) {
    after = 4;
  }
  if (!RangeInside(h.headerSize, after, dib.size())) return Refusal::kDibMasksCut;
  // The masks start at offset 40 whether they lie inside the header or behind a 40-byte one, so
  // the same offsets serve both.
  masks.red = LoadLe32(dib, 40);
  masks.green = LoadLe32(dib, 44);
  masks.blue = LoadLe32(dib, 48);
  // V3 and later headers carry an alpha mask; with 40 or 52 bytes only BI_ALPHABITFIELDS does.
  if (h.headerSize >= 56 || wantAlpha) masks.alpha = LoadLe32(dib, 52);
  return after;
}

// The header, its size and its masks; the start of the colour table.
Decoded<Layout> MakeHeaderLayout(std::span<const std::uint8_t> dib, const DibOptions& options) {
  const Decoded<DibHeader> header = ReadDibHeader(dib);
  if (!header) return header.refusal();
  if (header->planes != 1) return Refusal::kDibPlanes;
  if (!DepthAllowed(*header)) return Refusal::kDibFormat;
  Layout l;
  l.header = *header;
  const DibHeader& h = l.header;
  std::int64_t rows = h.height < 0 ? -h.height : h.height;
  // An icon's header counts the picture rows and the mask rows together: 64 means a picture of 32.
  // Halving first makes the size limit apply to the picture itself.
  if (options.iconMask) rows /= 2;
  if (const auto refused = PictureSizeRefusal(h.width, rows)) return *refused;
  l.width = static_cast<int>(h.width);
  l.height = static_cast<int>(rows);
  l.topDown = h.height < 0;

  const Decoded<std::size_t> maskBytes = ReadMasks(dib, h, options.iconMask, l.masks);
  if (!maskBytes) return maskBytes.refusal();
  l.paletteStart = h.headerSize + *maskBytes;
  return l;
}

Decoded<Layout> MakeLayout(std::span<const std::uint8_t> dib, const DibOptions& options) {
  Decoded<Layout> layout = MakeHeaderLayout(dib, options);
  if (!layout) return layout;
  Layout& l = *layout;
  const DibHeader& h = l.header;

  const bool core = h.headerSize == 12;
  l.paletteEntrySize = core ? 3 : 4;
  std::size_t tableEntries = h.colorsUsed;
  // A 12-byte header has no colour count, and a count of 0 at up to 8 bits means a full table.
  // With a 40-byte header at 8 bits that is 256 entries of 4 bytes, so the rows start at 40 + 1024
  // = 1064 unless an offset is given. Deeper pictures may also carry a table, which is then
  // skipped.
  if (core || (tableEntries == 0 && h.bitCount <= 8)) {
    tableEntries = h.bitCount <= 8 ? std::size_t{1} << h.bitCount : 0;
  }
  std::optional<std::size_t> tableBytes = CheckedMul(tableEntries, l.paletteEntrySize);
  if (!tableBytes) return Refusal::kDibTableCut;
  std::size_t usableTableBytes = *tableBytes;
  if (options.pixelOffset != 0) {
    // The given offset wins; a table it cuts short keeps the entries before it.
    if (options.pixelOffset < l.paletteStart) return Refusal::kDibPixelOffset;
    l.pixelStart = options.pixelOffset;
    usableTableBytes = std::min(usableTableBytes, l.pixelStart - l.paletteStart);
  } else {
    std::optional<std::size_t> start = CheckedAdd(l.paletteStart, *tableBytes);
    if (!start) return Refusal::kDibTableCut;
    l.pixelStart = *start;
  }
  if (!RangeInside(l.paletteStart, usableTableBytes, dib.size())) return Refusal::kDibTableCut;
  // Only whole entries count. A table at 40 with rows given at 140 keeps 100 bytes, or 25 entries
  // of 4; a count of 300 at 8 bits is cut to 256. Above 8 bits the number stays 0 and ReadPalette
  // returns an empty table.
  if (h.bitCount <= 8) {
    l.paletteEntries =
        std::min(usableTableBytes / l.paletteEntrySize, std::size_t{1} << h.bitCount);
  }

  std::optional<std::size_t> bits = CheckedMul(static_cast<std::size_t>(l.width), h.bitCount);
  if (!bits) return Refusal::kPictureTooLarge;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes instead of
  // 15.
  l.stride = (*bits + 31) / 32 * 4;
  std::optional<std::size_t> pixelBytes = CheckedMul(l.stride, static_cast<std::size_t>(l.height));
  if (!pixelBytes || !RangeInside(l.pixelStart, *pixelBytes, dib.size())) {
    return Refusal::kDibRowsCut;
  }

  if (options.iconMask) {
    l.maskStart = l.pixelStart + *pixelBytes;
    l.maskStride = (static_cast<std::size_t>(l.width) + 31) / 32 * 4;
    std::optional<std::size_t> andBytes =
        CheckedMul(l.maskStride, static_cast<std::size_t>(l.height));
    // A missing mask is recorded here rather than refused, because a 32-bit icon can do without
    // one if its pixels carry alpha. CheckDib and DecodeDib decide on that.
    l.maskPresent = andBytes && RangeInside(l.maskStart, *andBytes, dib.size());
  }
  return layout;
}

std::vector<std::uint32_t> ReadPalette(std::span<const std::uint8_t> dib, const Layout& l) {
  std::vector<std::uint32_t> palette(l.paletteEntries);
  for (std::size_t i = 0; i < l.paletteEntries; ++i) {
    const std::size_t at = l.paletteStart + i * l.paletteEntrySize;
    // Entries are blue, green, red (and a reserved byte that is not alpha).
    palette[i] = kOpaqueBlack | (std::uint32_t{dib[at + 2]} << 16) |
                 (std::uint32_t{dib[at + 1]} << 8) | dib[at];
  }
  return palette;
}

void DecodePaletteRow(std::span<const std::uint8_t> row, int width, int bitCount,
                      const std::vector<std::uint32_t>& palette, std::uint32_t* out) {
  const int perByte = 8 / bitCount;
  const unsigned valueMask = (1u << bitCount) - 1;
  for (int x = 0; x < width; ++x) {
    const std::uint8_t byte = row[static_cast<std::size_t>(x / perByte)];
    // At 4 bits, pixel 2 is in byte 1 with shift 4 and pixel 3 in the same byte with shift 0.
    const int shift = 8 - bitCount * (x % perByte + 1);  // leftmost pixel in the high bits
    const std::size_t index = (byte >> shift) & valueMask;
    // An index past the end of a short table gives black instead of refusing the picture.
    out[x] = index < palette.size() ? palette[index] : kOpaqueBlack;
  }
}

void DecodeRgbRow(std::span<const std::uint8_t> row, int width, std::uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    const std::size_t at = static_cast<std::size_t>(x) * 3;
    out[x] = kOpaqueBlack | (std::uint32_t{row[at + 2]} << 16) | (std::uint32_t{row[at + 1]} << 8) |
             row[at];
  }
}

struct Channels {
  Channel red, green, blue, alpha;
};

void DecodeMaskedRow(std::span<const std::uint8_t> row, int width, int bitCount, const Channels& c,
                     std::uint32_t* out) {
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bitCount) / 8;
  for (int x = 0; x < width; ++x) {
    const std::size_t at = static_cast<std::size_t>(x) * bytesPerPixel;
    const std::uint32_t v = bitCount == 16 ? LoadLe16(row, at) : LoadLe32(row, at);
    // Without an alpha mask the pixel is opaque; Extract would return 0 and make it transparent.
    const std::uint32_t a = c.alpha.present() ? c.alpha.Extract(v) : 255;
    out[x] = (a << 24) | (c.red.Extract(v) << 16) | (c.green.Extract(v) << 8) | c.blue.Extract(v);
  }
}

bool AnyAlpha(const std::vector<std::uint32_t>& pixels) {
  return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

void SetAllOpaque(std::vector<std::uint32_t>& pixels) {
  for (std::uint32_t& p : pixels) p |= kOpaqueBlack;
}

// Set bits of the AND mask make their pixel transparent; clear bits make it opaque.
void ApplyAndMask(std::span<const std::uint8_t> dib, const Layout& l, Bitmap& bitmap) {
  for (int r = 0; r < l.height; ++r) {
    const int y = l.topDown ? r : l.height - 1 - r;
    const std::size_t rowStart = l.maskStart + static_cast<std::size_t>(r) * l.maskStride;
    std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * l.width;
    for (int x = 0; x < l.width; ++x) {
      // Pixel 10 is bit 5 of byte 1, as the leftmost pixel has the highest bit. The colour below a
      // transparent pixel is kept; just its alpha is replaced.
      const bool transparent = (dib[rowStart + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
      out[x] = (out[x] & 0x00FFFFFFu) | (transparent ? 0u : kOpaqueBlack);
    }
  }
}

}  // namespace

Decoded<DibHeader> ReadDibHeader(std::span<const std::uint8_t> dib) {
  if (dib.size() < 4) return Refusal::kDibHeaderCut;
  DibHeader h;
  h.headerSize = LoadLe32(dib, 0);
  if (!KnownHeaderSize(h.headerSize) || dib.size() < h.headerSize) return Refusal::kDibHeaderCut;
  // The short header stores unsigned 16-bit sizes, so its height cannot be negative and its rows
  // are always bottom-up. Compression and colour count keep the defaults of DibHeader.
  if (h.headerSize == 12) {
    h.width = LoadLe16(dib, 4);
    h.height = LoadLe16(dib, 6);
    h.planes = LoadLe16(dib, 8);
    h.bitCount = LoadLe16(dib, 10);
    return h;
  }
  h.width = LoadLe32Signed(dib, 4);
  h.height = LoadLe32Signed(dib, 8);
  h.planes = LoadLe16(dib, 12);
  h.bitCount = LoadLe16(dib, 14);
  h.compression = LoadLe32(dib, 16);
  h.colorsUsed = LoadLe32(dib, 32);
  return h;
}

// Works from the layout without reading pixels, so DecodeDib may still refuse what passes here:
// for scattered masks, or for a 32-bit icon with neither a mask nor alpha in its pixels.
Decoded<DibShape> CheckDib(std::span<const std::uint8_t> dib, const DibOptions& options) {
  const Decoded<Layout> layout = MakeLayout(dib, options);
  if (!layout) return layout.refusal();
  // Only 32-bit entries may do without their mask, and only when they carry alpha.
  if (options.iconMask && layout->header.bitCount != 32 && !layout->maskPresent) {
    return Refusal::kIconMaskMissing;
  }
  return DibShape{layout->width, layout->height, layout->header.bitCount};
}

Decoded<Bitmap> DecodeDib(std::span<const std::uint8_t> dib, const DibOptions& options) {
  const Decoded<Layout> layout = MakeLayout(dib, options);
  if (!layout) return layout.refusal();
  const Layout& l = *layout;
  const int bitCount = l.header.bitCount;

  // At other depths the channels stay absent, so the alpha test after the row loop is false and an
  // icon takes its transparency from the mask.
  Channels channels;
  if (bitCount == 16 || bitCount == 32) {
    std::optional<Channel> r = Channel::FromMask(l.masks.red);
    std::optional<Channel> g = Channel::FromMask(l.masks.green);
    std::optional<Channel> b = Channel::FromMask(l.masks.blue);
    std::optional<Channel> a = Channel::FromMask(l.masks.alpha);
    if (!r || !g || !b || !a) return Refusal::kDibMaskScattered;
    channels = {std::move(*r), std::move(*g), std::move(*b), std::move(*a)};
  }
  const std::vector<std::uint32_t> palette = ReadPalette(dib, l);

  Bitmap bitmap;
  bitmap.width = l.width;
  bitmap.height = l.height;
  bitmap.pixels.resize(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height));
  for (int r = 0; r < l.height; ++r) {
    // Bottom-up pictures store the last row first: with 3 rows, stored row 0 goes to picture row
    // 2.
    const int y = l.topDown ? r : l.height - 1 - r;
    const std::span<const std::uint8_t> row =
        dib.subspan(l.pixelStart + static_cast<std::size_t>(r) * l.stride, l.stride);
    std::uint32_t* out = bitmap.pixels.data() + static_cast<std::size_t>(y) * l.width;
    if (bitCount <= 8) {
      DecodePaletteRow(row, l.width, bitCount, palette, out);
    } else if (bitCount == 24) {
      DecodeRgbRow(row, l.width, out);
    } else {
      DecodeMaskedRow(row, l.width, bitCount, channels, out);
    }
  }

  // A declared alpha channel counts only if some pixel has a nonzero value in it. An icon that
  // passes this test keeps its own alpha and its AND mask is ignored; one that fails needs the
  // mask. This has to wait until all rows are decoded.
  const bool hasAlpha = channels.alpha.present() && AnyAlpha(bitmap.pixels);
  if (options.iconMask) {
    if (!hasAlpha) {
      if (!l.maskPresent) return Refusal::kIconMaskMissing;
      ApplyAndMask(dib, l, bitmap);
    }
  } else if (channels.alpha.present() && !hasAlpha) {
    // Writers that declare an alpha mask but leave it 0 everywhere mean an opaque picture.
    SetAllOpaque(bitmap.pixels);
  }
  return bitmap;
}

}  // namespace rt
