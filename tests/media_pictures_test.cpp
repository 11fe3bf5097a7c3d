// The game's pictures, cursors and icon as the build embedded them (and the flight frames it
// put beside the game): each decodes through the engine's own decoders with the format, size,
// layout and look the game relies on.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "animbox/box_background.h"
#include "animbox/box_properties.h"
#include "media/picture_layouts.h"
#include "media/pictures.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/sprite_picture.h"
#include "sprite/transforms.h"
#include "support/game_screen.h"
#include "ui/embedded_media.h"

// LeakSanitizer: fontconfig's parse of the system's configuration files, which the pictures'
// lettering goes through, keeps a block unfreed for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using Bytes = std::span<const std::uint8_t>;
using sprite::SpritePicture;

// The whole file, or nothing when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in ? bytes : std::vector<std::uint8_t>{};
}

std::uint32_t Be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
std::uint32_t Be16(Bytes b, std::size_t at) { return (b[at] << 8) | b[at + 1]; }
std::uint32_t Le16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t Le32(Bytes b, std::size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// Transparency byte of a sprite pixel: 0 opaque, 255 clear.
unsigned T(std::uint32_t pixel) { return pixel >> 24; }

SpritePicture Load(Bytes bytes) {
  SpritePicture p;
  EXPECT_TRUE(p.LoadFromBytes(bytes, sprite::kNoColorKey, false));
  return p;
}

// ---- PNG layout -------------------------------------------------------------------------

struct Chunk {
  std::string type;
  Bytes data;
};

// Every chunk after the signature, with its CRC checked; an empty list when the walk fails.
std::vector<Chunk> PngChunks(Bytes png) {
  static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<Chunk> out;
  if (png.size() < 8 || std::memcmp(png.data(), kSig, 8) != 0) return {};
  for (std::size_t at = 8; at < png.size();) {
    if (png.size() - at < 12) return {};
    const std::uint32_t len = Be32(png, at);
    if (len > png.size() - at - 12) return {};
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, len + 4));
    if (crc != Be32(png, at + 8 + len)) return {};
    out.push_back({std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4), png.subspan(at + 8, len)});
    at += 12 + len;
  }
  return out;
}

std::vector<std::string> Types(const std::vector<Chunk>& chunks) {
  std::vector<std::string> t;
  for (const Chunk& c : chunks) t.push_back(c.type);
  return t;
}

void ExpectRgbaHeader(const std::vector<Chunk>& chunks, std::uint32_t width, std::uint32_t height) {
  ASSERT_FALSE(chunks.empty());
  ASSERT_EQ(chunks[0].type, "IHDR");
  const Bytes h = chunks[0].data;
  ASSERT_EQ(h.size(), 13u);
  EXPECT_EQ(Be32(h, 0), width);
  EXPECT_EQ(Be32(h, 4), height);
  EXPECT_EQ(h[8], 8) << "bit depth";
  EXPECT_EQ(h[9], 6) << "colour type RGBA";
  EXPECT_EQ(h[12], 0) << "interlace";
}

// libpng reads the file through with every warning treated as an error, and hands back the
// embedded colour profile (empty when there is none).
bool LibpngReadsCleanly(Bytes png, std::vector<std::uint8_t>* profile) {
  struct Source {
    Bytes bytes;
    std::size_t at = 0;
  } src{png};
  png_structp p = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp s, png_const_charp) { png_longjmp(s, 1); },
      [](png_structp s, png_const_charp) { png_longjmp(s, 1); });
  png_infop info = png_create_info_struct(p);
  std::vector<std::uint8_t> rows;
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    return false;
  }
  png_set_read_fn(p, &src, [](png_structp s, png_bytep out, png_size_t n) {
    auto* r = static_cast<Source*>(png_get_io_ptr(s));
    if (n > r->bytes.size() - r->at) png_error(s, "short");
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
  });
  png_read_info(p, info);
  const std::size_t rowBytes = png_get_rowbytes(p, info);
  rows.resize(rowBytes);
  for (png_uint_32 y = 0; y < png_get_image_height(p, info); ++y) png_read_row(p, rows.data(), nullptr);
  png_read_end(p, info);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep data = nullptr;
  png_uint_32 length = 0;
  profile->clear();
  if (png_get_iCCP(p, info, &name, &compression, &data, &length) != 0) profile->assign(data, data + length);
  png_destroy_read_struct(&p, &info, nullptr);
  return true;
}

TEST(MediaPictures, ShotBirdPngHasOnlyHeaderFourDataChunksAndEnd) {
  const auto chunks = PngChunks(ui::media::ShotBirdPicture());
  EXPECT_EQ(Types(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IDAT", "IDAT", "IDAT", "IEND"}));
  ExpectRgbaHeader(chunks, 192, 157);
}

TEST(MediaPictures, RestartPngsCarryDensityProfileAndChromaticitiesInOrder) {
  for (Bytes png : {ui::media::RestartPictureNormal(), ui::media::RestartPictureHover()}) {
    const auto chunks = PngChunks(png);
    ASSERT_EQ(Types(chunks), (std::vector<std::string>{"IHDR", "pHYs", "iCCP", "cHRM", "IDAT", "IEND"}));
    ExpectRgbaHeader(chunks, 239, 125);
    const Bytes phys = chunks[1].data;
    ASSERT_EQ(phys.size(), 9u);
    EXPECT_EQ(Be32(phys, 0), 3780u) << "96 dpi";
    EXPECT_EQ(Be32(phys, 4), 3780u);
    EXPECT_EQ(phys[8], 1) << "unit metre";
    EXPECT_EQ(chunks[3].data.size(), 32u);

    std::vector<std::uint8_t> profile;
    ASSERT_TRUE(LibpngReadsCleanly(png, &profile));
    // A v2 RGB display profile whose stated size and tags lie inside it.
    ASSERT_GE(profile.size(), 132u);
    EXPECT_EQ(Be32(profile, 0), profile.size());
    EXPECT_EQ(profile[8], 2) << "major version";
    EXPECT_EQ(std::string(profile.begin() + 12, profile.begin() + 24), "mntrRGB XYZ ");
    EXPECT_EQ(std::string(profile.begin() + 36, profile.begin() + 40), "acsp");
    const std::uint32_t tags = Be32(profile, 128);
    ASSERT_LE(132 + 12 * std::size_t{tags}, profile.size());
    for (std::uint32_t i = 0; i < tags; ++i) {
      const std::size_t e = 132 + 12 * std::size_t{i};
      EXPECT_LE(std::size_t{Be32(profile, e + 4)} + Be32(profile, e + 8), profile.size()) << "tag " << i;
    }
  }
}

// ---- pictures as the engine decodes them --------------------------------------------------

TEST(MediaPictures, RestartBannersAreOpaqueWithWhiteOrGoldLettering) {
  // Counts pixels of the large lettering's band that are near white and that are gold.
  struct Counts {
    int white = 0, gold = 0;
  };
  auto count = [](const SpritePicture& p) {
    Counts c;
    for (int y = 40; y < 80; ++y) {
      for (int x = 20; x < 220; ++x) {
        const std::uint32_t px = p.frame(0).pixels[static_cast<std::size_t>(y) * 239 + x];
        const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        if (r > 235 && g > 235 && b > 225) ++c.white;
        if (r > 200 && g > 130 && g < 225 && b < 120) ++c.gold;
      }
    }
    return c;
  };
  const SpritePicture normal = Load(ui::media::RestartPictureNormal());
  const SpritePicture hover = Load(ui::media::RestartPictureHover());
  for (const SpritePicture* p : {&normal, &hover}) {
    ASSERT_EQ(p->width(), 239);
    ASSERT_EQ(p->height(), 125);
    ASSERT_EQ(p->frameCount(), 1);
    const auto& px = p->frame(0).pixels;
    EXPECT_EQ(std::count_if(px.begin(), px.end(), [](std::uint32_t v) { return T(v) != 0; }), 0)
        << "pixels that are not fully opaque";
  }
  const Counts n = count(normal), h = count(hover);
  EXPECT_GT(n.white, 800) << "white lettering in the normal banner";
  EXPECT_GT(h.gold, 800) << "gold lettering in the hover banner";
  EXPECT_LT(h.white, n.white / 4);
  EXPECT_LT(n.gold, h.gold / 2);
}

TEST(MediaPictures, ShotBirdIsAWarmGlowWithAMarginAndAMixOfAlpha) {
  const SpritePicture p = Load(ui::media::ShotBirdPicture());
  ASSERT_EQ(p.width(), 192);
  ASSERT_EQ(p.height(), 157);
  int clear = 0, partial = 0, opaque = 0, left = 999, top = 999, right = -1, bottom = -1;
  double red = 0, blue = 0;
  for (int y = 0; y < 157; ++y) {
    for (int x = 0; x < 192; ++x) {
      const std::uint32_t px = p.frame(0).pixels[static_cast<std::size_t>(y) * 192 + x];
      if (T(px) == 255) {
        ++clear;
        continue;
      }
      (T(px) == 0 ? opaque : partial)++;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      red += (px >> 16) & 0xFF;
      blue += px & 0xFF;
    }
  }
  std::printf("shot bird: %d clear, %d partly clear, %d opaque; visible x %d..%d, y %d..%d\n", clear, partial,
              opaque, left, right, top, bottom);
  // About two thirds clear; a glow of partly clear pixels round crisp flames and the opaque
  // charred bird, which is the flying bird's size.
  EXPECT_GT(clear, 192 * 157 * 40 / 100);
  EXPECT_LT(clear, 192 * 157 * 72 / 100);
  EXPECT_GT(partial, 192 * 157 * 10 / 100);
  EXPECT_GT(opaque, 192 * 157 * 5 / 100);
  // Visible pixels within x 13..178, y 18..144, reaching close to those edges but at the top:
  // upside down in the file, that is the underside of the falling bird, where no fire hangs.
  EXPECT_GE(left, 13);
  EXPECT_LE(left, 22);
  EXPECT_LE(right, 178);
  EXPECT_GE(right, 168);
  EXPECT_GE(top, 18);
  EXPECT_LE(top, 45);
  EXPECT_LE(bottom, 144);
  EXPECT_GE(bottom, 132);
  EXPECT_GT(red, 2 * blue) << "flame colours are warm";
}

// ---- the field's JPEG ---------------------------------------------------------------------

struct JpegMarkers {
  std::vector<int> frames;  // SOFn marker codes
  int quantTables = 0, huffmanTables = 0;
  Bytes jfif, sof;
};

// The segments before the first scan.
JpegMarkers WalkJpeg(Bytes j) {
  JpegMarkers m;
  if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) return m;
  for (std::size_t at = 2; at + 4 <= j.size();) {
    if (j[at] != 0xFF) return m;
    const int code = j[at + 1];
    const std::size_t len = Be16(j, at + 2);
    if (len < 2 || at + 2 + len > j.size()) return m;
    const Bytes body = j.subspan(at + 4, len - 2);
    if (code == 0xDA) break;  // start of scan
    if (code == 0xE0 && body.size() >= 5 && std::memcmp(body.data(), "JFIF\0", 5) == 0) m.jfif = body;
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
      m.frames.push_back(code);
      m.sof = body;
    }
    if (code == 0xDB) {
      for (std::size_t q = 0; q < body.size(); q += 1 + 64 * ((body[q] >> 4) + 1)) ++m.quantTables;
    }
    if (code == 0xC4) {
      for (std::size_t h = 0; h + 17 <= body.size(); ++m.huffmanTables) {
        std::size_t symbols = 0;
        for (int i = 1; i <= 16; ++i) symbols += body[h + i];
        h += 17 + symbols;
      }
    }
    at += 2 + len;
  }
  return m;
}

TEST(MediaPictures, FieldBackgroundIsABaselineJfifPictureWithTheDefaultTables) {
  const JpegMarkers m = WalkJpeg(ui::media::FieldBackground());
  EXPECT_EQ(m.frames, std::vector<int>{0xC0}) << "one baseline frame";
  ASSERT_GE(m.jfif.size(), 12u);
  EXPECT_EQ(m.jfif[5], 1);
  EXPECT_EQ(m.jfif[6], 1) << "JFIF 1.01";
  EXPECT_EQ(m.jfif[7], 1) << "dots per inch";
  EXPECT_EQ(Be16(m.jfif, 8), 96u);
  EXPECT_EQ(Be16(m.jfif, 10), 96u);
  EXPECT_EQ(m.quantTables, 2);
  EXPECT_EQ(m.huffmanTables, 4);
  ASSERT_EQ(m.sof.size(), 6u + 3 * 3);
  EXPECT_EQ(m.sof[0], 8) << "precision";
  EXPECT_EQ(Be16(m.sof, 1), 700u);
  EXPECT_EQ(Be16(m.sof, 3), 1200u);
  EXPECT_EQ(m.sof[5], 3) << "YCbCr";
  EXPECT_EQ(m.sof[7], 0x22) << "2 x 2 luminance sampling";
  EXPECT_EQ(m.sof[10], 0x11);
  EXPECT_EQ(m.sof[13], 0x11);
}

TEST(MediaPictures, FieldBackgroundDecodesWithDarkStripsAboveAndBelowTheSky) {
  const auto bitmap = rt::DecodePicture(ui::media::FieldBackground());
  ASSERT_TRUE(bitmap.has_value());
  ASSERT_EQ(bitmap->width, 1200);
  ASSERT_EQ(bitmap->height, 700);
  auto rowLight = [&](int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < 1200; ++x) {
        const std::uint32_t p = bitmap->at(x, y);
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      }
    }
    return sum / ((y1 - y0) * 1200.0 * 3);
  };
  const double top = rowLight(0, 30), sky = rowLight(250, 350), bottom = rowLight(652, 700);
  EXPECT_LT(top, sky / 2) << "framed strip along the top";
  EXPECT_LT(bottom, sky / 2) << "framed strip along the bottom";
  const SpritePicture p = Load(ui::media::FieldBackground());
  EXPECT_EQ(p.width(), 1200);
  EXPECT_EQ(p.frameCount(), 1);
}

// ---- cursors and icon ----------------------------------------------------------------------

struct IconCase {
  const char* name;
  Bytes (*bytes)();
  int type;
};

class IconFiles : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconFiles, HaveTheClassicOneImageLayout) {
  const Bytes b = GetParam().bytes();
  ASSERT_EQ(b.size(), 4286u);
  EXPECT_EQ(Le16(b, 0), 0u);
  EXPECT_EQ(Le16(b, 2), static_cast<std::uint32_t>(GetParam().type));
  EXPECT_EQ(Le16(b, 4), 1u) << "one image";
  EXPECT_EQ(b[6], 32);
  EXPECT_EQ(b[7], 32);
  EXPECT_EQ(Le32(b, 14), 4264u) << "image data bytes";
  EXPECT_EQ(Le32(b, 18), 22u) << "image data offset";
  EXPECT_EQ(Le32(b, 22), 40u) << "BITMAPINFOHEADER";
  EXPECT_EQ(Le32(b, 26), 32u);
  EXPECT_EQ(Le32(b, 30), 64u) << "colour rows and AND mask";
  EXPECT_EQ(Le16(b, 36), 32u) << "bits per pixel";
  if (GetParam().type == 2) {
    EXPECT_EQ(Le16(b, 10), 15u) << "hot spot x";
    EXPECT_EQ(Le16(b, 12), 15u) << "hot spot y";
  } else {
    EXPECT_EQ(Le16(b, 12), 32u) << "icon bit count";
  }
  const auto directory = rt::ReadIconDirectory(b);
  ASSERT_TRUE(directory.has_value());
  EXPECT_EQ(directory->isCursor, GetParam().type == 2);
  ASSERT_EQ(directory->entries.size(), 1u);
  const auto decoded = rt::DecodeIconEntry(directory->entries[0]);
  ASSERT_TRUE(decoded.has_value());
  const rt::IconImage& image = *decoded;
  EXPECT_EQ(image.image.width, 32);
  EXPECT_EQ(image.image.height, 32);
  EXPECT_EQ(image.bitCount, 32);
  if (GetParam().type == 2) {
    EXPECT_EQ(image.hotspotX, 15);
    EXPECT_EQ(image.hotspotY, 15);
  }
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_EQ(image.image.at(x, y) >> 24, 0u) << "corner " << x << "," << y << " is clear";
  }
}

INSTANTIATE_TEST_SUITE_P(Media, IconFiles,
                         ::testing::Values(IconCase{"AimCursor", ui::media::AimCursor, 2},
                                           IconCase{"FireCursor", ui::media::FireCursor, 2},
                                           IconCase{"WindowIcon", ui::media::WindowIcon, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Colour classes for reading a cursor's look.
bool Green(std::uint32_t p) { return (p >> 24) > 200 && ((p >> 8) & 0xFF) > 150 && ((p >> 16) & 0xFF) < 120; }
bool Red(std::uint32_t p) { return (p >> 24) > 200 && ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 90; }
bool White(std::uint32_t p) { return (p >> 24) > 200 && (p & 0xFFFFFF) > 0xE0E0E0 && (p & 0xFF) > 0xE0; }

TEST(MediaPictures, CursorsAreAGreenSightWithARedCentre) {
  const auto aim = rt::ReadBestIconImage(ui::media::AimCursor());
  const auto fire = rt::ReadBestIconImage(ui::media::FireCursor());
  ASSERT_TRUE(aim && fire);
  for (const rt::Bitmap* b : {&aim->image, &fire->image}) {
    // The ring, 10.5 pixels from the hot spot, on all four sides.
    EXPECT_TRUE(Green(b->at(15, 5)) && Green(b->at(15, 26)) && Green(b->at(5, 15)) && Green(b->at(26, 15)));
    // Ticks outside the ring at top, bottom, left and right, nothing on the diagonals there.
    EXPECT_TRUE(Green(b->at(15, 2)) && Green(b->at(15, 29)) && Green(b->at(2, 15)) && Green(b->at(29, 15)));
    EXPECT_EQ(b->at(4, 4) >> 24, 0u);
  }
  // Aim: a red cross with arrow heads; clear between its arms.
  EXPECT_TRUE(Red(aim->image.at(15, 15)));
  EXPECT_TRUE(Red(aim->image.at(15, 11)) && Red(aim->image.at(19, 15)));
  EXPECT_EQ(aim->image.at(11, 11) >> 24, 0u);
  // Fire: a red square with a 4 x 4 grid of white cells (2 x 2 pixels, 3 pixels apart).
  int whiteCells = 0;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) whiteCells += White(fire->image.at(10 + col * 3, 10 + row * 3));
  }
  EXPECT_EQ(whiteCells, 16);
  EXPECT_TRUE(Red(fire->image.at(12, 12)) && Red(fire->image.at(15, 15)));
}

TEST(MediaPictures, WindowIconIsAPurpleBadge) {
  const auto icon = rt::ReadBestIconImage(ui::media::WindowIcon());
  ASSERT_TRUE(icon.has_value());
  int purple = 0, visible = 0;
  for (std::uint32_t p : icon->image.pixels) {
    if ((p >> 24) == 0) continue;
    ++visible;
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    purple += b > g + 40 && r > g;
  }
  EXPECT_GT(visible, 32 * 32 / 2);
  EXPECT_GT(purple, visible / 2);
}

// ---- the flight frames beside the game ------------------------------------------------------

TEST(MediaFrames, EightFramesOfOneSizeMakeASteadyWingBeat) {
  std::vector<SpritePicture> frames;
  for (int i = 1; i <= 8; ++i) {
    const auto bytes = ReadFile(std::string(BIRDSHOOT_FRAME_DIR) + "/n" + std::to_string(i) + ".png");
    ASSERT_FALSE(bytes.empty()) << "n" << i << ".png";
    frames.push_back(Load(bytes));
  }
  // The shot bird's size: a shot bird is placed at the hit bird's top-left.
  const int w = frames[0].width(), h = frames[0].height();
  ASSERT_EQ(w, 192);
  ASSERT_EQ(h, 157);
  auto px = [&](int f, int x, int y) { return frames[static_cast<std::size_t>(f)].frame(0).pixels[static_cast<std::size_t>(y) * w + x]; };
  std::vector<int> rightmost;
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(testing::Message() << "n" << f + 1 << ".png");
    ASSERT_EQ(frames[static_cast<std::size_t>(f)].width(), w);
    ASSERT_EQ(frames[static_cast<std::size_t>(f)].height(), h);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(T(px(f, x, y)), 255u);
    // Nothing touches the border: no wing is cut off.
    for (int x = 0; x < w; ++x) EXPECT_EQ(T(px(f, x, 0)) & T(px(f, x, h - 1)), 255u) << "x " << x;
    // An opaque body in the middle.
    int opaque = 0, right = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (T(px(f, x, y)) == 0) ++opaque, right = std::max(right, x);
      }
    }
    EXPECT_EQ(T(px(f, w / 2, h / 2)), 0u);
    EXPECT_GT(opaque, w * h / 8);
    rightmost.push_back(right);
  }
  // Head steady: the rightmost opaque column (the beak) stays within a pixel.
  const auto [lo, hi] = std::minmax_element(rightmost.begin(), rightmost.end());
  EXPECT_LE(*hi - *lo, 1);
  // Consecutive frames (and the last to the first) differ: the wings move.
  for (int f = 0; f < 8; ++f) {
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) differing += px(f, x, y) != px((f + 1) % 8, x, y);
    }
    EXPECT_GT(differing, 100) << "n" << f + 1 << " to the next";
  }
  // The top of the beat and the bottom: wing pixels well above and well below the body.
  auto visibleRows = [&](int f, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < w; ++x) n += T(px(f, x, y)) < 128;
    }
    return n;
  };
  int up = 0, down = 0;
  for (int f = 0; f < 8; ++f) {
    up = std::max(up, visibleRows(f, 0, h / 5));
    down = std::max(down, visibleRows(f, h * 4 / 5, h));
  }
  EXPECT_GT(up, 20);
  EXPECT_GT(down, 20);
}

// ---- the shot bird in the flying bird's place -------------------------------------------------

std::vector<SpritePicture> LoadFrames() {
  std::vector<SpritePicture> frames;
  for (int i = 1; i <= 8; ++i) {
    const auto bytes = ReadFile(std::string(BIRDSHOOT_FRAME_DIR) + "/n" + std::to_string(i) + ".png");
    if (bytes.empty()) return {};
    frames.push_back(Load(bytes));
  }
  return frames;
}

// The solid pixels of a frame (transparency byte below 255, as the box's hit test counts them):
// how many, and their centroid.
struct Mass {
  int area = 0;
  double x = 0, y = 0;
};
Mass SolidMass(const sprite::SpriteFrame& f, int w, int h) {
  Mass m;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (T(f.pixels[static_cast<std::size_t>(y) * w + x]) == 255) continue;
      ++m.area, m.x += x, m.y += y;
    }
  }
  if (m.area > 0) m.x /= m.area, m.y /= m.area;
  return m;
}

// The shot bird is shown flipped upside down (the template's TurnType 2) at the hit bird's
// top-left: there its visible mass lies where the bird's was, at about the bird's size.
TEST(MediaFrames, ShotBirdAppearsWhereTheBirdFlewAtItsSize) {
  const std::vector<SpritePicture> frames = LoadFrames();
  ASSERT_EQ(frames.size(), 8u);
  SpritePicture shot = Load(ui::media::ShotBirdPicture());
  ASSERT_EQ(shot.width(), frames[0].width());
  ASSERT_EQ(shot.height(), frames[0].height());
  sprite::Flip(shot, 2);
  Mass bird;
  for (const SpritePicture& f : frames) {
    const Mass m = SolidMass(f.frame(0), f.width(), f.height());
    bird.area += m.area, bird.x += m.x / 8, bird.y += m.y / 8;
  }
  const double birdArea = bird.area / 8.0;
  const Mass burning = SolidMass(shot.frame(0), shot.width(), shot.height());
  const double offset = std::hypot(burning.x - bird.x, burning.y - bird.y);
  const double ratio = burning.area / birdArea;
  std::printf("bird: area %.0f at (%.1f, %.1f); shot bird flipped: area %d at (%.1f, %.1f); offset %.1f px, "
              "area ratio %.2f\n", birdArea, bird.x, bird.y, burning.area, burning.x, burning.y, offset, ratio);
  EXPECT_LE(offset, 12.0);
  EXPECT_LE(ratio, 1.8);
  EXPECT_GE(ratio, 1.0) << "the fire adds to the bird, it does not shrink it";
}

// Flipped as the game shows it: a dark charred body with the flames above it, so they rise
// while it falls.
TEST(MediaFrames, ShotBirdIsCharredWithFlamesRisingOnceFlipped) {
  SpritePicture shot = Load(ui::media::ShotBirdPicture());
  sprite::Flip(shot, 2);
  Mass dark, flame;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const std::uint32_t px = shot.frame(0).pixels[static_cast<std::size_t>(y) * shot.width() + x];
      if (T(px) > 64) continue;
      const unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      const bool hot = r > 220 && g > 120, charred = r + g + b < 200;
      if (!hot && !charred) continue;
      Mass& m = hot ? flame : dark;
      ++m.area, m.x += x, m.y += y;
    }
  }
  ASSERT_GT(dark.area, 1500) << "a charred body";
  ASSERT_GT(flame.area, 1000) << "bright flames";
  dark.y /= dark.area, flame.y /= flame.area;
  EXPECT_LT(flame.y, dark.y - 8) << "flames at row " << flame.y << ", the body at row " << dark.y;
}

// The wing tip, measured: the pixels solid in every frame are the body, head and tail; what
// lies more than 2 pixels from them is wing; the tip is the wing pixel farthest from the
// body's centroid. Over the beat it runs down for four frames and up for four, in steps of
// about the same length.
TEST(MediaFrames, WingTipMovesSteadilyDownThenUp) {
  const std::vector<SpritePicture> frames = LoadFrames();
  ASSERT_EQ(frames.size(), 8u);
  const int w = frames[0].width(), h = frames[0].height();
  auto solid = [&](int f, int x, int y) {
    return T(frames[static_cast<std::size_t>(f)].frame(0).pixels[static_cast<std::size_t>(y) * w + x]) != 255;
  };
  std::vector<bool> body(static_cast<std::size_t>(w) * h, true);
  double px = 0, py = 0;
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int f = 0; f < 8; ++f) body[static_cast<std::size_t>(y) * w + x] = body[static_cast<std::size_t>(y) * w + x] && solid(f, x, y);
      if (body[static_cast<std::size_t>(y) * w + x]) px += x, py += y, ++n;
    }
  }
  ASSERT_GT(n, 1000) << "a body that stays in place";
  px /= n, py /= n;
  auto nearBody = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int X = x + dx, Y = y + dy;
        if (X >= 0 && Y >= 0 && X < w && Y < h && body[static_cast<std::size_t>(Y) * w + X]) return true;
      }
    }
    return false;
  };
  std::vector<std::pair<int, int>> tips;
  for (int f = 0; f < 8; ++f) {
    double farthest = -1;
    std::pair<int, int> tip{-1, -1};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!solid(f, x, y) || nearBody(x, y)) continue;
        const double d = std::hypot(x - px, y - py);
        if (d > farthest) farthest = d, tip = {x, y};
      }
    }
    ASSERT_GE(tip.first, 0) << "no wing in n" << f + 1;
    tips.push_back(tip);
  }
  std::vector<double> steps;
  double mean = 0;
  for (int f = 0; f < 8; ++f) {
    const auto [x0, y0] = tips[static_cast<std::size_t>(f)];
    const auto [x1, y1] = tips[static_cast<std::size_t>((f + 1) % 8)];
    steps.push_back(std::hypot(x1 - x0, y1 - y0));
    mean += steps.back() / 8;
    std::printf("n%d: tip (%d, %d), step to the next %.1f px\n", f + 1, x0, y0, steps.back());
  }
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(testing::Message() << "n" << f + 1 << " to the next");
    EXPECT_GE(steps[static_cast<std::size_t>(f)], 0.7 * mean);
    EXPECT_LE(steps[static_cast<std::size_t>(f)], 1.3 * mean);
    const int dy = tips[static_cast<std::size_t>((f + 1) % 8)].second - tips[static_cast<std::size_t>(f)].second;
    if (f < 4) EXPECT_GT(dy, 0) << "the downstroke";
    else EXPECT_LT(dy, 0) << "the upstroke";
  }
}

// The body bobs a pixel or two over the beat, a pixel at most from one frame to the next: the
// top of the head, over the columns of the head.
TEST(MediaFrames, BodyBobsAPixelOrTwo) {
  const std::vector<SpritePicture> frames = LoadFrames();
  ASSERT_EQ(frames.size(), 8u);
  const int w = frames[0].width(), h = frames[0].height();
  std::vector<int> heads;
  for (const SpritePicture& f : frames) {
    int right = -1;
    for (int x = w - 1; x >= 0 && right < 0; --x) {
      for (int y = 0; y < h; ++y) {
        if (T(f.frame(0).pixels[static_cast<std::size_t>(y) * w + x]) == 0) right = x;
      }
    }
    ASSERT_GT(right, 40);
    int top = h;
    for (int y = 0; y < h && top == h; ++y) {
      for (int x = right - 35; x <= right; ++x) {
        if (T(f.frame(0).pixels[static_cast<std::size_t>(y) * w + x]) == 0) top = y;
      }
    }
    heads.push_back(top);
  }
  const auto [lo, hi] = std::minmax_element(heads.begin(), heads.end());
  EXPECT_GE(*hi - *lo, 1);
  EXPECT_LE(*hi - *lo, 2);
  for (std::size_t f = 0; f < 8; ++f) EXPECT_LE(std::abs(heads[f] - heads[(f + 1) % 8]), 1) << "n" << f + 1;
}

// ---- the restart banner on the field ----------------------------------------------------------

// Parts of the banner outside its rounded frame, in banner pixels: the four corners and the
// 2-pixel margin along each side (the corners left out).
struct Surround {
  const char* name;
  bool (*inside)(int x, int y);
};
constexpr int kBannerW = 239, kBannerH = 125;
const Surround kSurround[] = {
    {"top-left corner", [](int x, int y) { return x + y < 6; }},
    {"top-right corner", [](int x, int y) { return (kBannerW - 1 - x) + y < 6; }},
    {"bottom-left corner", [](int x, int y) { return x + (kBannerH - 1 - y) < 6; }},
    {"bottom-right corner", [](int x, int y) { return (kBannerW - 1 - x) + (kBannerH - 1 - y) < 6; }},
    {"top margin", [](int x, int y) { return y < 2 && x >= 16 && x < kBannerW - 16; }},
    {"bottom margin", [](int x, int y) { return y >= kBannerH - 2 && x >= 16 && x < kBannerW - 16; }},
    {"left margin", [](int x, int y) { return x < 2 && y >= 16 && y < kBannerH - 16; }},
    {"right margin", [](int x, int y) { return x >= kBannerW - 2 && y >= 16 && y < kBannerH - 16; }},
};

// The banners stay opaque, but their surround shows the field the box paints beneath the
// button (the background stretched over 952 x 600), so the button sits on the landscape.
TEST(MediaPictures, RestartBannersSurroundMatchesTheFieldBeneathTheButton) {
  using testing_support::kButton;
  const animbox::BackgroundLayer field =
      animbox::BuildBackground(testing_support::kFieldWidth, testing_support::kFieldHeight,
                               animbox::kDefaultColorValue, ui::media::FieldBackground(), animbox::kPicStretched);
  ASSERT_EQ(field.width(), testing_support::kFieldWidth);
  for (Bytes png : {ui::media::RestartPictureNormal(), ui::media::RestartPictureHover()}) {
    const SpritePicture banner = Load(png);
    ASSERT_EQ(banner.width(), kButton.width);
    ASSERT_EQ(banner.height(), kButton.height);
    for (const Surround& part : kSurround) {
      double difference = 0;
      int pixels = 0;
      for (int y = 0; y < kBannerH; ++y) {
        for (int x = 0; x < kBannerW; ++x) {
          if (!part.inside(x, y)) continue;
          const std::uint32_t a = banner.frame(0).pixels[static_cast<std::size_t>(y) * kBannerW + x];
          const std::uint32_t b = field.pixels()[static_cast<std::size_t>(kButton.top + y) * field.width() + kButton.left + x];
          for (int shift : {0, 8, 16}) difference += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
          ++pixels;
        }
      }
      ASSERT_GT(pixels, 0);
      const double mean = difference / (3.0 * pixels);
      std::printf("%s: mean difference %.1f levels\n", part.name, mean);
      EXPECT_LE(mean, 20.0) << part.name;
    }
  }
}

// ---- the desktop icon at every size ------------------------------------------------------------

// Each size reads as the badge with its bird, and nothing runs into an edge: the right edge
// (where a cut-off glyph once showed) is no more covered than the left one.
TEST(MediaPictures, IconReadsAtEverySizeWithNothingCutAtTheRightEdge) {
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(testing::Message() << size << " px");
    const auto bytes = ReadFile(std::string(BIRDSHOOT_MEDIA_DIR) + "/icon-" + std::to_string(size) + ".png");
    ASSERT_FALSE(bytes.empty());
    const SpritePicture icon = Load(bytes);
    ASSERT_EQ(icon.width(), size);
    ASSERT_EQ(icon.height(), size);
    auto alpha = [&](int x, int y) {
      return 255 - static_cast<int>(T(icon.frame(0).pixels[static_cast<std::size_t>(y) * size + x]));
    };
    auto column = [&](int x) {
      int most = 0;
      for (int y = 0; y < size; ++y) most = std::max(most, alpha(x, y));
      return most;
    };
    EXPECT_LE(column(size - 1), column(0) + 24) << "the right edge";
    EXPECT_LE(column(size - 1), 160);
    int white = 0, purple = 0, visible = 0;
    for (std::uint32_t p : icon.frame(0).pixels) {
      if (T(p) > 64) continue;
      ++visible;
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      white += r > 225 && g > 225 && b > 225;
      purple += b > g + 40 && r > g;
    }
    EXPECT_GT(visible, size * size / 2);
    EXPECT_GT(purple, visible / 2) << "a violet badge";
    EXPECT_GT(white, size * size / 40) << "a white bird on it";
  }
}

// ---- the embedding -------------------------------------------------------------------------

// The pictures this build's look rests on, drawn again here, are the files byte for byte: the
// generator draws the same on every run.
TEST(EmbeddedPictures, AreWhatTheGeneratorDraws) {
  auto same = [](const std::vector<std::uint8_t>& drawn, Bytes file) { return std::ranges::equal(drawn, file); };
  EXPECT_TRUE(same(media::WritePng(media::DrawShotBird(), media::ShotBirdLayout()), ui::media::ShotBirdPicture()));
  const auto frames = media::DrawBirdFrames();
  for (int i = 0; i < media::kFrameCount; ++i) {
    const auto file = ReadFile(std::string(BIRDSHOOT_FRAME_DIR) + "/n" + std::to_string(i + 1) + ".png");
    EXPECT_TRUE(same(media::WritePng(frames[static_cast<std::size_t>(i)], media::PlainLayout()), file)) << "n" << i + 1;
  }
  const media::Image beneath = media::FieldUnderButton(media::DrawFieldBackground());
  EXPECT_TRUE(same(media::WritePng(media::DrawRestartBanner(false, beneath), media::BannerLayout()),
                   ui::media::RestartPictureNormal()));
  EXPECT_TRUE(same(media::WritePng(media::DrawRestartBanner(true, beneath), media::BannerLayout()),
                   ui::media::RestartPictureHover()));
}

TEST(MediaEmbedding, EveryItemIsTheGeneratedFileByteForByte) {
  const std::pair<const char*, Bytes> items[] = {
      {"field_background.jpg", ui::media::FieldBackground()},
      {"shot_bird.png", ui::media::ShotBirdPicture()},
      {"restart_normal.png", ui::media::RestartPictureNormal()},
      {"restart_hover.png", ui::media::RestartPictureHover()},
      {"aim_cursor.cur", ui::media::AimCursor()},
      {"fire_cursor.cur", ui::media::FireCursor()},
      {"window_icon.ico", ui::media::WindowIcon()},
      {"shot_sound.wav", ui::media::ShotSound()},
      {"background_music.wav", ui::media::BackgroundMusic()},
  };
  for (const auto& [name, bytes] : items) {
    const auto file = ReadFile(std::string(BIRDSHOOT_MEDIA_DIR) + "/" + name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_TRUE(bytes.size() == file.size() && std::equal(bytes.begin(), bytes.end(), file.begin()))
        << name << ": embedded " << bytes.size() << " bytes, file " << file.size();
  }
}

}  // namespace
