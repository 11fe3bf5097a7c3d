// Every PngSuite file through SpritePicture::LoadFromBytes, against the suite's reference
// checksums wherever our rules give the same picture as a plain decoder.
//
// Reference: tests/data/pngsuite/nia-checksums-of-pngsuite.txt holds, per file, the CRC-32
// of the image decoded with no gamma (16-bit samples keep their high byte, tRNS applied,
// no background composition) and written in wuffs's NIA form. The layout, checked against
// basn6a08, basn2c08 and basn0g08, is, all numbers little-endian:
//   "n\xC3\xAF" "A"  "\xFF" "bn4"  width:u32  height:u32     animation header
//   duration:i64 = 0                                          the only frame's duration
//   "n\xC3\xAF" "E"  "\xFF" "bn4"  width:u32  height:u32     the frame's NIE header
//   width * height pixels as B, G, R, A (straight alpha)
//   zero bytes up to a multiple of 8
//   loop count:u32 = 0, then 0x80000000:u32                   footer
// Our pixel B, G, R, T maps onto it with A = 255 - T.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/pixel_compare.h"
#include "support/refusal_print.h"
#include "sprite/picture_loading.h"
#include "sprite/png_decoder.h"
#include "sprite/sprite_picture.h"

namespace {

namespace fs = std::filesystem;
using sprite::kNoColorKey;
using sprite::SpritePicture;

const fs::path kSuite = fs::path(BIRDSHOOT_TESTDATA) / "pngsuite";

// Files our rules decode differently from the reference, and why. Every other valid file
// must match its reference checksum exactly.
const std::map<std::string, const char*> kDiffering = {
    // A bKGD chunk makes libpng compose the image onto that colour: opaque, no alpha left.
    {"bgbn4a08.png", "bKGD: composed onto black"},
    {"bggn4a16.png", "bKGD: composed onto grey"},
    {"bgwn6a08.png", "bKGD: composed onto white"},
    {"bgyn6a16.png", "bKGD: composed onto yellow"},
    {"tbbn0g04.png", "bKGD + tRNS: composed onto black"},
    {"tbbn2c16.png", "bKGD + tRNS: composed onto black"},
    {"tbbn3p08.png", "bKGD + tRNS: composed onto black"},
    {"tbgn2c16.png", "bKGD + tRNS: composed onto grey"},
    {"tbgn3p08.png", "bKGD + tRNS: composed onto grey"},
    {"tbrn2c08.png", "bKGD + tRNS: composed onto red"},
    {"tbwn0g16.png", "bKGD + tRNS: composed onto white"},
    {"tbwn3p08.png", "bKGD + tRNS: composed onto white"},
    {"tbyn3p08.png", "bKGD + tRNS: composed onto yellow"},
    // Palette and grey transparency is not applied: these stay opaque.
    {"tm3n3p02.png", "tRNS ignored: opaque"},
    {"tp1n3p08.png", "tRNS ignored: opaque"},
};

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// file name -> reference CRC-32, from the lines "OK. <crc> <path>".
std::map<std::string, std::uint32_t> ReadChecksums() {
  std::map<std::string, std::uint32_t> out;
  std::ifstream in(kSuite / "nia-checksums-of-pngsuite.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string status, crc, path;
    if (!(fields >> status >> crc >> path) || status != "OK.") continue;
    out[fs::path(path).filename().string()] =
        static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16));
  }
  return out;
}

std::vector<fs::path> SuiteFiles() {
  std::vector<fs::path> files;
  if (!fs::is_directory(kSuite)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(kSuite)) {
    if (e.path().extension() == ".png") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool IsCorrupt(const fs::path& file) { return file.filename().string().front() == 'x'; }

// The chunk types a file holds, in order (the signature is not checked).
std::set<std::string> ChunkTypes(const std::vector<std::uint8_t>& png) {
  std::set<std::string> types;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    types.emplace(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                  png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    at += 12 + length;
  }
  return types;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// CRC-32 of the picture's single frame in the NIA layout described at the top.
std::uint32_t NiaChecksum(const SpritePicture& picture) {
  const auto w = static_cast<std::uint32_t>(picture.width());
  const auto h = static_cast<std::uint32_t>(picture.height());
  std::vector<std::uint8_t> nia = {'n', 0xC3, 0xAF, 'A', 0xFF, 'b', 'n', '4'};
  Put32(nia, w);
  Put32(nia, h);
  nia.insert(nia.end(), 8, 0);
  nia.insert(nia.end(), {'n', 0xC3, 0xAF, 'E', 0xFF, 'b', 'n', '4'});
  Put32(nia, w);
  Put32(nia, h);
  for (std::uint32_t p : picture.frame(0).pixels) {
    nia.push_back(static_cast<std::uint8_t>(p));
    nia.push_back(static_cast<std::uint8_t>(p >> 8));
    nia.push_back(static_cast<std::uint8_t>(p >> 16));
    nia.push_back(static_cast<std::uint8_t>(255 - (p >> 24)));
  }
  while (nia.size() % 8 != 0) nia.push_back(0);
  Put32(nia, 0);
  Put32(nia, 0x80000000u);
  return static_cast<std::uint32_t>(crc32(0, nia.data(), static_cast<uInt>(nia.size())));
}

// An independent decode for the differing files, through libpng's own expansions: palette and
// grey expanded to RGB, any alpha (tRNS included) stripped, 16 bits cut to 8, and bKGD composed
// exactly as the decoder asks for it. Gives opaque 0x00RRGGBB pixels.
struct Reference {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

struct Source {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos;
};

void ReadSource(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (n > src->bytes->size() - src->pos) png_error(png, "read Error");
  std::copy_n(src->bytes->data() + src->pos, n, out);
  src->pos += n;
}

[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

bool ReferenceHeader(png_structp png, png_infop info, Source* src, Reference* ref, int* passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, ReadSource);
  png_read_info(png, info);
  png_color_16p background = nullptr;
  if (png_get_bKGD(png, info, &background) != 0) {
    png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  *passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  ref->width = png_get_image_width(png, info);
  ref->height = png_get_image_height(png, info);
  return png_get_rowbytes(png, info) == ref->width * 3;
}

bool ReferenceRows(png_structp png, Reference* ref, int passes) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < ref->height; ++y) {
      png_read_row(png, ref->rgb.data() + std::size_t{y} * ref->width * 3, nullptr);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

std::optional<std::vector<std::uint32_t>> ReferenceDecode(const std::vector<std::uint8_t>& bytes,
                                                          std::uint32_t* width) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png_create_info_struct(png);
  Source src{&bytes, 0};
  Reference ref;
  int passes = 1;
  bool ok = ReferenceHeader(png, info, &src, &ref, &passes);
  if (ok) {
    ref.rgb.resize(std::size_t{ref.width} * ref.height * 3);
    ok = ReferenceRows(png, &ref, passes);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i < ref.rgb.size(); i += 3) {
    pixels.push_back((std::uint32_t{ref.rgb[i]} << 16) | (std::uint32_t{ref.rgb[i + 1]} << 8) |
                     ref.rgb[i + 2]);
  }
  *width = ref.width;
  return pixels;
}

class PngSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = SuiteFiles();
    if (files_.empty()) GTEST_SKIP() << "no PngSuite under " << kSuite;
  }
  std::vector<fs::path> files_;
};

TEST_F(PngSuite, CorruptFilesGiveAnEmptyPicture) {
  // What each corrupt file of the suite is refused for by the PNG decoder, as the suite's own
  // names describe them. Through LoadFromBytes a broken signature names no format at all.
  const std::map<std::string, rt::Refusal> reasons = {
      {"xc1n0g08.png", rt::Refusal::kPngBadHeader},   // colour type 1
      {"xc9n2c08.png", rt::Refusal::kPngBadHeader},   // colour type 9
      {"xcrn0g04.png", rt::Refusal::kPngSignature},   // added carriage returns
      {"xcsn0g01.png", rt::Refusal::kPngChunkCrc},    // incorrect IDAT checksum
      {"xd0n2c08.png", rt::Refusal::kPngBadHeader},   // bit depth 0
      {"xd3n2c08.png", rt::Refusal::kPngBadHeader},   // bit depth 3
      {"xd9n2c08.png", rt::Refusal::kPngBadHeader},   // bit depth 99
      {"xdtn0g01.png", rt::Refusal::kPngDataCannotFill},  // no IDAT chunk
      {"xhdn0g08.png", rt::Refusal::kPngChunkCrc},    // incorrect IHDR checksum
      {"xlfn0g04.png", rt::Refusal::kPngSignature},   // added line feeds
      {"xs1n0g01.png", rt::Refusal::kPngSignature},   // signature byte 1 with its top bit clear
      {"xs2n0g01.png", rt::Refusal::kPngSignature},   // signature byte 2 a 'Q'
      {"xs4n0g01.png", rt::Refusal::kPngSignature},   // signature byte 4 lower case
      {"xs7n0g01.png", rt::Refusal::kPngSignature},   // signature byte 7 a space
  };
  int corrupt = 0;
  for (const fs::path& file : files_) {
    if (!IsCorrupt(file)) continue;
    ++corrupt;
    const std::string name = file.filename().string();
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    SpritePicture picture;
    EXPECT_FALSE(picture.LoadFromBytes(bytes, kNoColorKey, true)) << name;
    EXPECT_TRUE(picture.empty()) << name;
    // Also straight through the PNG decoder, for the files whose signature is broken.
    const auto reason = reasons.find(name);
    ASSERT_NE(reason, reasons.end()) << name;
    EXPECT_EQ(sprite::DecodePng(bytes, kNoColorKey, true).reason(), reason->second) << name;
    const rt::Refusal loaded = reason->second == rt::Refusal::kPngSignature
                                   ? rt::Refusal::kUnknownFormat
                                   : reason->second;
    EXPECT_EQ(sprite::DecodeSpritePicture(bytes, kNoColorKey, true).reason(), loaded) << name;
  }
  EXPECT_EQ(corrupt, 14);
}

TEST_F(PngSuite, ValidFilesMatchTheReferenceWhereOurRulesAgree) {
  const std::map<std::string, std::uint32_t> checksums = ReadChecksums();
  int compared = 0;
  for (const fs::path& file : files_) {
    const std::string name = file.filename().string();
    if (IsCorrupt(file) || kDiffering.count(name) != 0) continue;
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    const std::set<std::string> chunks = ChunkTypes(bytes);
    ASSERT_EQ(chunks.count("tRNS") + chunks.count("bKGD"), 0u)
        << "carries tRNS or bKGD: belongs in kDiffering";
    SpritePicture picture;
    ASSERT_TRUE(picture.LoadFromBytes(bytes, kNoColorKey, false));
    ASSERT_EQ(picture.frameCount(), 1);
    const auto expected = checksums.find(name);
    ASSERT_NE(expected, checksums.end()) << "no reference checksum";
    EXPECT_EQ(NiaChecksum(picture), expected->second);
    ++compared;
  }
  EXPECT_EQ(compared, 175 - 14 - static_cast<int>(kDiffering.size()));
}

TEST_F(PngSuite, DifferingFilesAreOpaqueAndMatchAnIndependentDecode) {
  int checked = 0;
  for (const fs::path& file : files_) {
    const std::string name = file.filename().string();
    if (kDiffering.count(name) == 0) continue;
    SCOPED_TRACE(name + ": " + kDiffering.at(name));
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    SpritePicture picture;
    ASSERT_TRUE(picture.LoadFromBytes(bytes, kNoColorKey, false));
    std::uint32_t width = 0;
    const std::optional<std::vector<std::uint32_t>> expected = ReferenceDecode(bytes, &width);
    ASSERT_TRUE(expected);
    ASSERT_EQ(picture.width(), static_cast<std::int32_t>(width));
    EXPECT_TRUE(testing_support::SamePixels(*expected, picture.frame(0).pixels, picture.width()));
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(kDiffering.size()));
}

}  // namespace
