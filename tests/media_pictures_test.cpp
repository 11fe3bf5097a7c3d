// The game's pictures, cursors and icon as the build embedded them (and the flight frames it
// put beside the game): each decodes through the engine's own decoders with the format, size,
// layout and look the game relies on.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/image/icon_reader.h"
#include "runtime/image/picture_decoder.h"
#include "sprite/sprite_picture.h"
#include "ui/embedded_media.h"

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
  // Roughly 54 % clear, 36 % partly clear and 10 % opaque pixels.
  EXPECT_GT(clear, 192 * 157 * 40 / 100);
  EXPECT_LT(clear, 192 * 157 * 70 / 100);
  EXPECT_GT(partial, 192 * 157 * 20 / 100);
  EXPECT_GT(opaque, 192 * 157 * 5 / 100);
  // Visible pixels within x 13..178, y 18..144, and reaching close to those edges.
  EXPECT_GE(left, 13);
  EXPECT_LE(left, 22);
  EXPECT_LE(right, 178);
  EXPECT_GE(right, 168);
  EXPECT_GE(top, 18);
  EXPECT_LE(top, 28);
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
  const int w = frames[0].width(), h = frames[0].height();
  ASSERT_GE(w, 90);
  ASSERT_LE(w, 130);
  ASSERT_GE(h, 70);
  ASSERT_LE(h, 110);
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

// ---- the embedding -------------------------------------------------------------------------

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
