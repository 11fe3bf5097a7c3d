// The GIF decoder on three public GIF suites (tests/data/gif, see its README for sources and
// licences): every file decodes or fails as our rules say, every frame our rules settle matches
// the suite's reference, and every file also matches giflib's composition of it wherever giflib
// settles it (support/giflib_frames.h).
//
// Our rules differ from the suites' in known ways, and only what our rules settle is compared:
//   - the canvas starts fully transparent and the background colour is ignored, so a suite's
//     transparent pixel is compared by its transparency alone (never-painted pixels are white
//     with T = 255 here, transparent black in the suites);
//   - disposal 2 restores what was under the image, like disposal 3, where the suites clear to
//     the background: frames after such an image differ wherever something was under it;
//   - every image gives a frame of its own, where a suite may merge images without a delay;
//   - a zero or missing delay is 50 ms; loop counts are ignored;
//   - an unknown extension label or block byte ends decoding; a file without images, or whose
//     first image fails, gives no picture.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sprite/gif_decoder.h"
#include "sprite/pixel.h"
#include "support/giflib_compare.h"
#include "support/giflib_frames.h"
#include "support/pixel_compare.h"

namespace {

namespace fs = std::filesystem;
using sprite::kEmptyPixel;
using sprite::kNoColorKey;
using sprite::SpritePicture;
using Bytes = std::vector<std::uint8_t>;

const fs::path kGifData = fs::path(BIRDSHOOT_TESTDATA) / "gif";

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<SpritePicture> Decode(const Bytes& bytes) {
  return sprite::DecodeGif(bytes, kNoColorKey, false).ToOptional();
}

// Our pixel with every fully transparent pixel made kEmptyPixel: its colour is not compared.
std::vector<std::uint32_t> Normalised(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint32_t> out(pixels);
  for (std::uint32_t& p : out) {
    if ((p >> 24) == 0xFF) p = kEmptyPixel;
  }
  return out;
}

// Straight RGBA bytes as our pixels (T = 255 - alpha), alpha 0 as kEmptyPixel.
std::vector<std::uint32_t> FromRgba(const Bytes& rgba) {
  std::vector<std::uint32_t> out(rgba.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    out[i] = p[3] == 0 ? kEmptyPixel
                       : (std::uint32_t{255u - p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                             (std::uint32_t{p[1]} << 8) | p[2];
  }
  return out;
}

// A reference PNG as straight RGBA through libpng's simplified reader, which applies tRNS and,
// unlike the sprite decoder, leaves bKGD alone.
std::optional<Bytes> DecodeReferencePng(const Bytes& png, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return std::nullopt;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return rgba;
}

// ---- ancell: an INI file per test, frames as raw RGBA --------------------------------------

const fs::path kAncell = kGifData / "ancell";

using Ini = std::map<std::string, std::map<std::string, std::string>>;

Ini ReadIni(const fs::path& path) {
  Ini ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      if (line.size() >= 2 && line.substr(line.size() - 2) == " =")
        ini[section][line.substr(0, line.size() - 2)] = "";
      continue;
    }
    ini[section][line.substr(0, eq)] = line.substr(eq + 3);
  }
  return ini;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

enum class Outcome {
  kAsSuite,  // decodes (or fails) as the suite says; frames compared
  kFails,    // our rules give no picture
  kDecodes,  // our rules give a picture; the suite's frames are not ours to compare
  kEither,   // our rules leave the outcome to the decoder; a picture, if any, is compared
};

struct Deviation {
  Outcome outcome;
  std::vector<int> ourFrames;  // our frame for each suite frame; empty: the same index
  const char* why;
};

const std::map<std::string, Deviation>& AncellDeviations() {
  static const std::map<std::string, Deviation> table = {
      {"no-data", {Outcome::kFails, {}, "no image: no frame, no picture"}},
      {"image-zero-width",
       {Outcome::kEither,
        {},
        "the trailer is read as a minimum code size of 59: code widths "
        "beyond 12 bits are not settled"}},
      {"image-zero-height", {Outcome::kEither, {}, "the file ends inside the first image"}},
      {"image-zero-size", {Outcome::kEither, {}, "the file ends inside the first image"}},
      {"invalid-colors",
       {Outcome::kDecodes, {}, "index 2 of a 2-entry table decodes; its colour is not settled"}},
      {"invalid-transparent",
       {Outcome::kDecodes, {}, "the transparent index is beyond the table: colours not settled"}},
      {"overflow-codes", {Outcome::kEither, {}, "minimum code size 12: not settled"}},
      {"overflow-codes-max", {Outcome::kEither, {}, "minimum code size 255: not settled"}},
      {"no-eoi", {Outcome::kEither, {}, "the data ends without an end code"}},
      {"no-clear-and-eoi", {Outcome::kEither, {}, "the data ends without an end code"}},
      {"unknown-extension",
       {Outcome::kFails, {}, "the unknown label 0x2A ends decoding before the only image"}},
      {"plain-text", {Outcome::kDecodes, {}, "the plain text block is stepped over"}},
      // Every image gives a frame: the suite's merged frame is our frame of its last image.
      {"images-combine", {Outcome::kAsSuite, {3}, "four images, one suite frame"}},
      {"images-overlap", {Outcome::kAsSuite, {1}, "two images, one suite frame"}},
      {"high-color", {Outcome::kAsSuite, {3}, "four images, one suite frame"}},
      {"dispose-restore-previous",
       {Outcome::kAsSuite, {1, 2, 3, 4}, "the first image, without a control, joins the next"}},
      {"animation-multi-image",
       {Outcome::kAsSuite, {0, 2, 4, 6}, "an image without a control joins the frame after"}},
      {"animation-multi-image-explicit-zero-delay",
       {Outcome::kAsSuite, {0, 2, 4, 6}, "zero-delay images join the frame after"}},
  };
  return table;
}

// The delay our rules give for a suite delay in hundredths (absent or 0: 50 ms).
int OurDelay(const std::string& suiteDelay) {
  const int cs = suiteDelay.empty() ? 0 : std::stoi(suiteDelay);
  return cs == 0 ? 50 : cs * 10;
}

void CheckAncellTest(const std::string& name) {
  const Ini ini = ReadIni(kAncell / (name + ".conf"));
  const Bytes bytes = ReadFile(kAncell / ini.at("config").at("input"));
  const std::vector<std::string> frames = SplitCommas(ini.at("config").at("frames"));
  const std::optional<SpritePicture> ours = Decode(bytes);
  EXPECT_TRUE(
      giflib_ref::MatchesGiflib(giflib_ref::ComposeWithGiflib(bytes, kNoColorKey, false), ours));

  const auto found = AncellDeviations().find(name);
  const Deviation deviation =
      found != AncellDeviations().end() ? found->second : Deviation{Outcome::kAsSuite, {}, ""};
  switch (deviation.outcome) {
    case Outcome::kFails:
      EXPECT_FALSE(ours.has_value()) << deviation.why;
      return;
    case Outcome::kDecodes:
      EXPECT_TRUE(ours.has_value()) << deviation.why;
      return;
    case Outcome::kEither:
      if (!ours.has_value() || frames.empty()) return;
      break;
    case Outcome::kAsSuite:
      if (frames.empty()) {
        EXPECT_FALSE(ours.has_value()) << "the suite refuses this file";
        return;
      }
      ASSERT_TRUE(ours.has_value());
      break;
  }
  EXPECT_EQ(ours->width(), std::stoi(ini.at("config").at("width")));
  EXPECT_EQ(ours->height(), std::stoi(ini.at("config").at("height")));
  if (deviation.ourFrames.empty()) {
    EXPECT_EQ(ours->frameCount(), static_cast<int>(frames.size()));
  }
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const int i = deviation.ourFrames.empty() ? static_cast<int>(k) : deviation.ourFrames.at(k);
    if (i >= ours->frameCount()) {
      ADD_FAILURE() << "no frame " << i << " for suite frame " << frames[k];
      continue;
    }
    const std::map<std::string, std::string>& section = ini.at(frames[k]);
    const auto delay = section.find("delay");
    EXPECT_EQ(ours->frame(i).delayMs, OurDelay(delay == section.end() ? "" : delay->second))
        << "frame " << i;
    const Bytes rgba = ReadFile(kAncell / section.at("pixels"));
    EXPECT_TRUE(testing_support::SamePixels(FromRgba(rgba), Normalised(ours->frame(i).pixels),
                                            ours->width()))
        << "frame " << i << " against " << section.at("pixels");
  }
}

TEST(GifSuites, Ancell) {
  std::ifstream list(kAncell / "TESTS");
  if (!list) GTEST_SKIP() << "no " << kAncell;
  std::string name;
  int count = 0;
  while (std::getline(list, name)) {
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    CheckAncellTest(name);
    ++count;
  }
  EXPECT_EQ(count, 84);
}

// ---- peterdn: every composed frame as a PNG ------------------------------------------------

const fs::path kPeterdn = kGifData / "peterdn" / "gifs";

// Frames from this index on follow a disposal-2 image over painted pixels: there the suite
// clears to the background where our rules restore what was under the image.
const std::map<std::string, int> kPeterdnRestoreBackgroundFrom = {
    {"animated_transparent_frame_restorebackground_loop", 2},
    {"animated_transparent_loop", 2},
    {"animated_transparent_loop_frames_out_of_bounds", 2},
};

// One GIF and its frames frames/<name>-<i>.png (frames/<name>.png for a still).
void CheckPeterdnFile(const fs::path& gif) {
  const std::string stem = gif.stem().string();
  const Bytes bytes = ReadFile(gif);
  const std::optional<SpritePicture> ours = Decode(bytes);
  EXPECT_TRUE(
      giflib_ref::MatchesGiflib(giflib_ref::ComposeWithGiflib(bytes, kNoColorKey, false), ours));
  ASSERT_TRUE(ours.has_value());

  std::vector<fs::path> frames;
  if (fs::exists(kPeterdn / "frames" / (stem + ".png"))) {
    frames.push_back(kPeterdn / "frames" / (stem + ".png"));
  }
  for (int i = 0; fs::exists(kPeterdn / "frames" / (stem + "-" + std::to_string(i) + ".png"));
       ++i) {
    frames.push_back(kPeterdn / "frames" / (stem + "-" + std::to_string(i) + ".png"));
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(ours->frameCount(), static_cast<int>(frames.size()));
  const auto restore = kPeterdnRestoreBackgroundFrom.find(stem);
  const int compared =
      std::min({ours->frameCount(), static_cast<int>(frames.size()),
                restore == kPeterdnRestoreBackgroundFrom.end() ? 1 << 20 : restore->second});
  for (int i = 0; i < compared; ++i) {
    int w = 0, h = 0;
    const std::optional<Bytes> rgba = DecodeReferencePng(ReadFile(frames[i]), &w, &h);
    ASSERT_TRUE(rgba.has_value()) << frames[i];
    ASSERT_EQ(w, ours->width());
    ASSERT_EQ(h, ours->height());
    EXPECT_TRUE(testing_support::SamePixels(FromRgba(*rgba), Normalised(ours->frame(i).pixels), w))
        << frames[i].filename();
  }
}

TEST(GifSuites, Peterdn) {
  if (!fs::is_directory(kPeterdn)) GTEST_SKIP() << "no " << kPeterdn;
  std::vector<fs::path> gifs;
  for (const fs::directory_entry& e : fs::directory_iterator(kPeterdn)) {
    if (e.path().extension() == ".gif") gifs.push_back(e.path());
  }
  std::sort(gifs.begin(), gifs.end());
  EXPECT_EQ(gifs.size(), 13u);
  for (const fs::path& gif : gifs) {
    SCOPED_TRACE(gif.filename().string());
    CheckPeterdnFile(gif);
  }
}

// ---- wuffs: a CRC-32 of every file's frames in the NIA form --------------------------------
//
// The layout, checked against hat.gif, muybridge.gif (15 frames), animated-red-blue.gif (a loop
// count of 2) and hippopotamus.masked-with-muybridge.gif (transparency), numbers little-endian:
//   "n\xC3\xAF" "A"  "\xFF" "bn4"  width:u32  height:u32
//   per frame: the time at its end, in flicks (1/705600000 s), as i64: the sum of the file's
//              delays so far (each 7056000 flicks a hundredth, 0 without a control; taken from
//              the file, as our delays are checked against giflib's composition)
//              "n\xC3\xAF" "E"  "\xFF" "bn4"  width:u32  height:u32
//              width * height pixels as B, G, R, A with A = 255 - T, and every pixel with
//              A = 0 written as four zero bytes
//              zero bytes up to a multiple of 8
//   the loop count:u32, 0 for a single frame (metadata-empty.gif gives 0 for its count of
//   2000); for an animation the NETSCAPE2.0 count + 1, 0 for its 0 (forever), and 1 without
//   the block (transparent-index.gif); then 0x80000000:u32.

const fs::path kWuffs = kGifData / "wuffs" / "test";

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(Bytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The delay in hundredths each image's own graphic control gives (0 without one), by giflib.
std::vector<int> FileDelays(const Bytes& bytes) {
  struct Reader {
    const Bytes* bytes;
    std::size_t pos;
  } reader{&bytes, 0};
  const InputFunc read = [](GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(n), r->bytes->size() - r->pos);
    std::memcpy(out, r->bytes->data() + r->pos, count);
    r->pos += count;
    return static_cast<int>(count);
  };
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read, &error);
  std::vector<int> delays;
  if (gif == nullptr) return delays;
  DGifSlurp(gif);
  for (int i = 0; i < gif->ImageCount; ++i) {
    int delay = 0;  // the last control before the image counts
    const SavedImage& image = gif->SavedImages[i];
    for (int b = 0; b < image.ExtensionBlockCount; ++b) {
      const ExtensionBlock& block = image.ExtensionBlocks[b];
      GraphicsControlBlock gcb{};
      if (block.Function == GRAPHICS_EXT_FUNC_CODE &&
          DGifExtensionToGCB(static_cast<std::size_t>(block.ByteCount), block.Bytes, &gcb) ==
              GIF_OK) {
        delay = gcb.DelayTime;
      }
    }
    delays.push_back(delay);
  }
  DGifCloseFile(gif, &error);
  return delays;
}

std::uint32_t LoopCount(const Bytes& bytes, int frames) {
  if (frames < 2) return 0;
  static constexpr char kNetscape[] = "NETSCAPE2.0\x03\x01";
  const auto at = std::search(bytes.begin(), bytes.end(), kNetscape, kNetscape + 13);
  if (at == bytes.end() || bytes.end() - at < 15) return 1;
  const std::uint32_t n = at[13] | (at[14] << 8);
  return n == 0 ? 0 : n + 1;
}

std::uint32_t NiaChecksum(const SpritePicture& picture, const Bytes& file) {
  const auto w = static_cast<std::uint32_t>(picture.width());
  const auto h = static_cast<std::uint32_t>(picture.height());
  const std::vector<int> delays = FileDelays(file);
  Bytes nia = {'n', 0xC3, 0xAF, 'A', 0xFF, 'b', 'n', '4'};
  Put32(nia, w);
  Put32(nia, h);
  std::uint64_t time = 0;
  for (int f = 0; f < picture.frameCount(); ++f) {
    time +=
        static_cast<std::uint64_t>(f < static_cast<int>(delays.size()) ? delays[f] : 0) * 7056000u;
    Put64(nia, time);
    nia.insert(nia.end(), {'n', 0xC3, 0xAF, 'E', 0xFF, 'b', 'n', '4'});
    Put32(nia, w);
    Put32(nia, h);
    for (std::uint32_t p : picture.frame(f).pixels) {
      const auto a = static_cast<std::uint8_t>(255 - (p >> 24));
      if (a == 0) p = 0;
      nia.insert(nia.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p >> 16), a});
    }
    while (nia.size() % 8 != 0) nia.push_back(0);
  }
  Put32(nia, LoopCount(file, picture.frameCount()));
  Put32(nia, 0x80000000u);
  return static_cast<std::uint32_t>(crc32(0, nia.data(), static_cast<uInt>(nia.size())));
}

const std::map<std::string, Deviation>& WuffsDeviations() {
  static const std::map<std::string, Deviation> table = {
      {"no-frames.gif", {Outcome::kFails, {}, "no image: no picture"}},
      {"frame-out-of-bounds.gif",
       {Outcome::kDecodes,
        {},
        "the suite widens the canvas to the first image; our canvas is "
        "the screen and images are cut to it"}},
      {"empty-palette.gif",
       {Outcome::kDecodes,
        {},
        "the second image has no colour table: its colours are not settled"}},
      {"pixel-data-none.gif",
       {Outcome::kDecodes,
        {},
        "the end code comes before any pixel: the image ends there; "
        "the missing pixels are not settled"}},
      {"pixel-data-not-enough.gif",
       {Outcome::kDecodes,
        {},
        "the end code comes before the last pixel; the missing pixels "
        "are not settled"}},
      {"pixel-data-too-much-good-lzw.gif",
       {Outcome::kDecodes, {}, "indices beyond the last pixel are dropped"}},
      {"pixel-data-too-much-bad-lzw.gif",
       {Outcome::kEither, {}, "the data ends without an end code"}},
      {"zero-width-frame.gif",
       {Outcome::kDecodes, {}, "an empty image gives a frame of the canvas"}},
      {"hippopotamus.interlaced.truncated.gif",
       {Outcome::kEither, {}, "the file ends inside the only image"}},
      {"multiple-loop-counts.gif",
       {Outcome::kDecodes, {}, "which of several loop counts the suite reports is its own rule"}},
  };
  return table;
}

// One line of the checksum list: "OK." or "BAD", the CRC-32 in hex, the file's path.
void CheckWuffsFile(const std::string& status, const std::string& crc, const fs::path& file) {
  const std::string name = file.filename().string();
  const Bytes bytes = ReadFile(file);
  ASSERT_FALSE(bytes.empty()) << file;
  const std::optional<SpritePicture> ours = Decode(bytes);
  EXPECT_TRUE(
      giflib_ref::MatchesGiflib(giflib_ref::ComposeWithGiflib(bytes, kNoColorKey, false), ours));

  const auto found = WuffsDeviations().find(name);
  const Outcome outcome =
      found != WuffsDeviations().end() ? found->second.outcome : Outcome::kAsSuite;
  const char* why = found != WuffsDeviations().end() ? found->second.why : "";
  if (outcome == Outcome::kFails) {
    EXPECT_FALSE(ours.has_value()) << why;
    return;
  }
  if (outcome == Outcome::kEither) return;  // no suite frames for a cut file; giflib above
  ASSERT_TRUE(ours.has_value()) << why;
  // A BAD line is the suite's error exit; our rules decode these (see the table).
  if (outcome == Outcome::kDecodes || status != "OK.") return;
  EXPECT_EQ(NiaChecksum(*ours, bytes), static_cast<std::uint32_t>(std::stoul(crc, nullptr, 16)))
      << ours->frameCount() << " frames";
}

TEST(GifSuites, Wuffs) {
  std::ifstream sums(kWuffs / "nia-checksums-of-gifs.txt");
  if (!sums) GTEST_SKIP() << "no " << kWuffs;
  std::string line;
  int count = 0;
  while (std::getline(sums, line)) {
    std::istringstream fields(line);
    std::string status, crc, path;
    if (!(fields >> status >> crc >> path)) continue;
    SCOPED_TRACE(path);
    CheckWuffsFile(status, crc, kWuffs / fs::path(path).lexically_relative("test"));
    ++count;
  }
  EXPECT_EQ(count, 28);
}

}  // namespace
