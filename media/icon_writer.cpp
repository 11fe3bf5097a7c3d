/*
 * Serialises one image as an icon or cursor file, low byte first. Both public functions go through
 * Write and differ just in the type number and the two entry fields. The sizes and the offset are
 * written from constants before any pixel, so the loops after them have to produce exactly that
 * many bytes.
 */
#include "media/icon_writer.h"

#include <stdexcept>

namespace media {
namespace {

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// type 1 icon, 2 cursor; for a cursor the planes and bit-count fields hold the hot spot.
std::vector<std::uint8_t> Write(const Image& image, int type, std::uint16_t field1, std::uint16_t field2) {
  if (image.width != kIconSide || image.height != kIconSide) {
    throw std::invalid_argument("icons and cursors here are 32 x 32");
  }
  std::vector<std::uint8_t> f;
  f.reserve(kIconFileBytes);
  Put16(f, 0);
  Put16(f, static_cast<std::uint32_t>(type));
  Put16(f, 1);
  f.push_back(kIconSide);
  f.push_back(kIconSide);
  f.push_back(0);  // no palette
  f.push_back(0);
  Put16(f, field1);
  Put16(f, field2);
  Put32(f, kIconDataBytes);
  Put32(f, kIconDataOffset);
  // BITMAPINFOHEADER
  Put32(f, 40);
  Put32(f, kIconSide);
  Put32(f, kIconSide * 2);
  Put16(f, 1);
  Put16(f, 32);
  Put32(f, 0);  // BI_RGB
  // 4264 - 40 = 4224: 4096 bytes of colour and 128 of mask.
  Put32(f, static_cast<std::uint32_t>(kIconDataBytes - 40));
  Put32(f, 0);
  Put32(f, 0);
  Put32(f, 0);
  Put32(f, 0);
  for (int y = kIconSide - 1; y >= 0; --y) {
    for (int x = 0; x < kIconSide; ++x) {
      const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * kIconSide + x) * 4];
      // Image pixels are stored as RGBA, while the DIB wants blue first.
      f.push_back(p[2]);
      f.push_back(p[1]);
      f.push_back(p[0]);
      f.push_back(p[3]);
    }
  }
  // A mask row is 32 bits, already the 4-byte multiple a DIB row needs, so no padding is added.
  for (int y = kIconSide - 1; y >= 0; --y) {
    for (int byte = 0; byte < kIconSide / 8; ++byte) {
      std::uint8_t bits = 0;
      for (int b = 0; b < 8; ++b) {
        // The leftmost pixel takes the highest bit: x = 10 is bit 0x20 of byte 1.
        if (image.alpha(byte * 8 + b, y) == 0) bits |= static_cast<std::uint8_t>(0x80 >> b);
      }
      f.push_back(bits);
    }
  }
  return f;
}

}  // namespace

std::vector<std::uint8_t> WriteIcon(const Image& image) { return Write(image, 1, 1, 32); }

std::vector<std::uint8_t> WriteCursor(const Image& image, int hotspotX, int hotspotY) {
  return Write(image, 2, static_cast<std::uint16_t>(hotspotX), static_cast<std::uint16_t>(hotspotY));
}

}  // namespace media
