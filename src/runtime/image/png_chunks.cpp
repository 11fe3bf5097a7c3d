#include "runtime/image/png_chunks.h"

#include <algorithm>
#include <array>

#include "runtime/base/limits.h"

namespace rt {
namespace {

constexpr std::size_t kChunkFrameBytes = 12;  // length, type and checksum
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr std::size_t kIhdrLength = 13;

std::uint32_t LoadBe32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

bool TypeIs(std::span<const std::uint8_t> b, std::size_t at, const char (&type)[5]) {
  return std::equal(type, type + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

int ChannelCount(int colorType) {
  switch (colorType) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette
    case 4: return 2;  // grey and alpha
    case 6: return 4;  // RGBA
    default: return 0;
  }
}

// Filtered bytes of a pass of width x height pixels: nothing at all when it is empty.
std::optional<std::size_t> PassBytes(std::size_t width, std::size_t height, std::size_t bits) {
  if (width == 0 || height == 0) return 0;
  const std::optional<std::size_t> rowBits = CheckedMul(width, bits);
  if (!rowBits) return std::nullopt;
  return CheckedMul(height, 1 + (*rowBits + 7) / 8);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

Decoded<PngOutline> ReadPngOutline(std::span<const std::uint8_t> bytes) {
  if (!LooksLikePng(bytes)) return Refusal::kPngSignature;
  PngOutline outline;
  std::size_t at = kPngSignature.size();
  for (bool first = true;; first = false) {
    if (bytes.size() - at < kChunkFrameBytes) {
      return first ? Refusal::kPngNoIhdr : Refusal::kPngNoIend;
    }
    const std::uint32_t length = LoadBe32(bytes, at);
    if (length > kMaxChunkLength || length > bytes.size() - at - kChunkFrameBytes) {
      return Refusal::kPngChunkPastEnd;
    }
    const std::size_t data = at + 8;
    if (first) {
      if (!TypeIs(bytes, at + 4, "IHDR") || length != kIhdrLength) return Refusal::kPngNoIhdr;
      outline.width = LoadBe32(bytes, data);
      outline.height = LoadBe32(bytes, data + 4);
      outline.bitDepth = bytes[data + 8];
      outline.colorType = bytes[data + 9];
      outline.interlaced = bytes[data + 12] != 0;
    } else if (TypeIs(bytes, at + 4, "IDAT")) {
      outline.idatBytes += length;  // cannot wrap: every length lies inside the bytes
    } else if (TypeIs(bytes, at + 4, "IEND")) {
      return outline;
    }
    at = data + length + 4;
  }
}

std::optional<std::size_t> PngFilteredBytes(const PngOutline& outline) {
  const int channels = ChannelCount(outline.colorType);
  const int depth = outline.bitDepth;
  if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) {
    return std::nullopt;
  }
  const std::size_t bits = static_cast<std::size_t>(channels * depth);
  const std::size_t w = outline.width;
  const std::size_t h = outline.height;
  if (!outline.interlaced) return PassBytes(w, h, bits);
  // Adam7: each pass takes every xStep-th pixel from xStart on, of every yStep-th row.
  struct Pass {
    std::size_t xStart, yStart, xStep, yStep;
  };
  static constexpr std::array<Pass, 7> kPasses{{{0, 0, 8, 8},
                                                {4, 0, 8, 8},
                                                {0, 4, 4, 8},
                                                {2, 0, 4, 4},
                                                {0, 2, 2, 4},
                                                {1, 0, 2, 2},
                                                {0, 1, 1, 2}}};
  std::size_t total = 0;
  for (const Pass& p : kPasses) {
    const std::size_t pw = w > p.xStart ? (w - p.xStart + p.xStep - 1) / p.xStep : 0;
    const std::size_t ph = h > p.yStart ? (h - p.yStart + p.yStep - 1) / p.yStep : 0;
    const std::optional<std::size_t> bytes = PassBytes(pw, ph, bits);
    const std::optional<std::size_t> sum = bytes ? CheckedAdd(total, *bytes) : std::nullopt;
    if (!sum) return std::nullopt;
    total = *sum;
  }
  return total;
}

bool PngDataCanFill(const PngOutline& outline) {
  const std::optional<std::size_t> needed = PngFilteredBytes(outline);
  if (!needed) return false;
  // idatBytes lies inside a block in memory, so the product cannot wrap on a 64-bit size_t;
  // the check keeps it honest elsewhere.
  const std::optional<std::size_t> most = CheckedMul(outline.idatBytes, kMaxDeflateRatio);
  return !most || *needed <= *most;
}

Decoded<PngOutline> CheckPngStream(std::span<const std::uint8_t> bytes) {
  Decoded<PngOutline> outline = ReadPngOutline(bytes);
  if (!outline) return outline;
  if (const auto refused = PictureSizeRefusal(outline->width, outline->height)) return *refused;
  if (!PngFilteredBytes(*outline)) return Refusal::kPngBadHeader;
  if (!PngDataCanFill(*outline)) return Refusal::kPngDataCannotFill;
  return outline;
}

Refusal PngLibraryRefusal(std::string_view message) {
  const auto has = [message](std::string_view part) {
    return message.find(part) != std::string_view::npos;
  };
  if (has("CRC error")) return Refusal::kPngChunkCrc;
  // "read Error" is what a memory source raises when the bytes run out; libpng says the rest.
  if (has("read Error") || has("Read Error") || has("Not enough image data") ||
      has("Read past end")) {
    return Refusal::kPngDataEnded;
  }
  if (has("IHDR")) return Refusal::kPngBadHeader;
  if (has("memory")) return Refusal::kOutOfMemory;
  // libpng prefixes a chunk's complaints with its name; zlib's and the filters' are IDAT's.
  if (message.starts_with("IDAT") || has("filter")) return Refusal::kPngBadImageData;
  return Refusal::kPngLibraryError;
}

}  // namespace rt
