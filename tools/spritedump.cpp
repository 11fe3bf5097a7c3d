// spritedump: decodes a picture file exactly as the sprite engine does and shows what came out.
//
//   spritedump [--key RRGGBB | --auto-key] [--flip N] [--angle D] [--zoom X[,Y]]
//              [--trend RRGGBB:DEPTH] [--light P] FILE [OUTDIR]
//
// Prints the format the first bytes name, the picture's size, its frame count and each frame's
// delay and colour key, then writes every frame as OUTDIR/<name>-<index>.png (the current folder
// when OUTDIR is left out), transparency turned back into alpha. The transform options show what
// an object will look like: they are applied in the animation box's order (flip, rotation, zoom,
// trend colour, light) before the size is printed and the frames are written. A file the engine
// refuses prints why ("refused: PNG chunk CRC mismatch"); a GIF whose reading stopped before its
// trailer says why it stopped. Exit status: 0 when the file decoded, 1 when it was refused (or
// transformed to an empty picture), 2 for a usage or file error.
#include <png.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/base/limits.h"
#include "runtime/base/refusal.h"
#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/jpeg_decoder.h"
#include "runtime/image/png_chunks.h"
#include "sprite/gif_decoder.h"
#include "sprite/picture_loading.h"
#include "sprite/sprite_picture.h"
#include "sprite/transforms.h"

namespace {

constexpr const char* kUsage =
    "usage: spritedump [--key RRGGBB | --auto-key] [--flip N] [--angle D] [--zoom X[,Y]]\n"
    "                  [--trend RRGGBB:DEPTH] [--light P] FILE [OUTDIR]\n"
    "  --key RRGGBB          colour key for every frame (hex red, green, blue)\n"
    "  --auto-key            each frame's key is the colour of its top-left pixel\n"
    "  --flip N              mirror: 1 left-right, 2 upside down, 3 both\n"
    "  --angle D             turn clockwise by D whole degrees\n"
    "  --zoom X[,Y]          scale by X (and Y) per mille; Y defaults to X\n"
    "  --trend RRGGBB:DEPTH  move every colour towards RRGGBB by DEPTH percent\n"
    "  --light P             brighten (P > 0) or darken (P < 0) by P percent\n"
    "The transforms run in this order: flip, angle, zoom, trend, light.\n";

struct Options {
  std::uint32_t keyColor = sprite::kNoColorKey;
  bool autoKey = false;
  int flip = 0;
  int angle = 0;
  int zoomX = 1000;
  int zoomY = 1000;
  std::uint32_t trendColor = 0xFFFFFF;
  int trendDepth = 0;
  int light = 0;
  bool transformed = false;  // any transform option given
  std::string file;
  std::string outDir = ".";
};

// "RRGGBB" as a colour value (red in the low byte).
std::optional<std::uint32_t> ParseRgb(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  char* end = nullptr;
  const std::string s(text);
  const unsigned long rgb = std::strtoul(s.c_str(), &end, 16);
  if (end != s.c_str() + 6) return std::nullopt;
  return static_cast<std::uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// A whole decimal integer, sign allowed.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// "X" or "X,Y" per mille.
bool ParseZoom(std::string_view text, Options& o) {
  const std::size_t comma = text.find(',');
  const auto x = ParseInt(text.substr(0, comma));
  const auto y = comma == std::string_view::npos ? x : ParseInt(text.substr(comma + 1));
  if (!x || !y) return false;
  o.zoomX = *x;
  o.zoomY = *y;
  return true;
}

// "RRGGBB:DEPTH".
bool ParseTrend(std::string_view text, Options& o) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const auto color = ParseRgb(text.substr(0, colon));
  const auto depth = ParseInt(text.substr(colon + 1));
  if (!color || !depth) return false;
  o.trendColor = *color;
  o.trendDepth = *depth;
  return true;
}

// The option's value as an int, or nothing (with i left on the option) when it is missing or bad.
std::optional<int> IntValue(int argc, char** argv, int& i) {
  if (i + 1 >= argc) return std::nullopt;
  const auto value = ParseInt(argv[i + 1]);
  if (value) ++i;
  return value;
}

std::optional<Options> ParseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--auto-key") {
      o.autoKey = true;
    } else if (arg == "--key" && i + 1 < argc) {
      const auto key = ParseRgb(argv[++i]);
      if (!key) return std::nullopt;
      o.keyColor = *key;
    } else if (arg == "--flip" || arg == "--angle" || arg == "--light") {
      const auto value = IntValue(argc, argv, i);
      if (!value) return std::nullopt;
      (arg == "--flip" ? o.flip : arg == "--angle" ? o.angle : o.light) = *value;
      o.transformed = true;
    } else if (arg == "--zoom" && i + 1 < argc) {
      if (!ParseZoom(argv[++i], o)) return std::nullopt;
      o.transformed = true;
    } else if (arg == "--trend" && i + 1 < argc) {
      if (!ParseTrend(argv[++i], o)) return std::nullopt;
      o.transformed = true;
    } else if (arg.starts_with("--")) {
      return std::nullopt;
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.empty() || positional.size() > 2) return std::nullopt;
  o.file = positional[0];
  if (positional.size() == 2) o.outDir = positional[1];
  return o;
}

const char* FormatName(std::span<const std::uint8_t> bytes) {
  if (sprite::LooksLikeGif(bytes)) return "GIF";
  if (rt::LooksLikePng(bytes)) return "PNG";
  if (rt::LooksLikeJpeg(bytes)) return "JPEG";
  if (rt::LooksLikeBmp(bytes)) return "BMP";
  if (rt::LooksLikeIconFile(bytes)) return bytes[2] == 2 ? "CUR" : "ICO";
  return "unknown";
}

std::string KeyText(std::uint32_t key) {
  if (key == sprite::kNoColorKey) return "none";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF);
  return buf;
}

// One frame as an RGBA PNG; T becomes alpha = 255 - T.
bool WriteFramePng(const std::filesystem::path& path, const sprite::SpritePicture& picture,
                   const sprite::SpriteFrame& frame) {
  std::vector<std::uint8_t> bgra(frame.pixels.size() * 4);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const std::uint32_t p = frame.pixels[i];
    bgra[4 * i + 0] = p & 0xFF;
    bgra[4 * i + 1] = (p >> 8) & 0xFF;
    bgra[4 * i + 2] = (p >> 16) & 0xFF;
    bgra[4 * i + 3] = 255 - (p >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_BGRA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bgra.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The animation box's order: flip, rotation (replacing the picture), zoom, trend, light.
void ApplyTransforms(const Options& o, sprite::SpritePicture& picture) {
  sprite::Flip(picture, o.flip);
  if (o.angle != 0) {
    std::optional<sprite::SpritePicture> turned = sprite::Rotated(picture, o.angle);
    if (turned) {
      picture = std::move(*turned);
    } else {
      picture.Clear();
    }
  }
  sprite::Zoom(picture, o.zoomX, o.zoomY);
  sprite::ApplyTrendColor(picture, o.trendColor, o.trendDepth);
  sprite::ApplyLight(picture, o.light);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseArgs(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::error_code ec;
  const auto fileSize = std::filesystem::file_size(options->file, ec);
  if (ec || fileSize > rt::kMaxFileBytes) {
    std::fprintf(stderr, "spritedump: cannot read %s\n", options->file.c_str());
    return 2;
  }
  std::ifstream in(options->file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());

  // LoadFromBytes's own decode, which also tells why a file was refused and, for a GIF, what
  // its frame budget left out and why its reading stopped.
  sprite::GifDecodeReport gifReport;
  rt::Decoded<sprite::SpritePicture> decoded =
      sprite::DecodeSpritePicture(bytes, options->keyColor, options->autoKey, &gifReport);
  sprite::SpritePicture picture;
  if (decoded) picture = std::move(*decoded);

  std::printf("file:   %s (%zu bytes)\n", options->file.c_str(), bytes.size());
  std::printf("format: %s\n", FormatName(bytes));
  if (!decoded) {
    std::printf("result: empty picture\nrefused: %s\n", rt::RefusalText(decoded.refusal()).data());
    return 1;
  }
  if (options->transformed && !picture.empty()) {
    std::printf("decoded: %d x %d\n", picture.width(), picture.height());
    std::printf("transforms: flip %d, angle %d, zoom %d,%d, trend %s:%d, light %d\n",
                options->flip, options->angle, options->zoomX, options->zoomY,
                KeyText(options->trendColor).c_str(), options->trendDepth, options->light);
    ApplyTransforms(*options, picture);
  }
  if (picture.empty()) {
    std::printf("result: empty picture\n");
    return 1;
  }
  if (gifReport.stoppedBy && *gifReport.stoppedBy != rt::Refusal::kGifFrameBudget) {
    std::printf("stopped: %s\n", rt::RefusalText(*gifReport.stoppedBy).data());
  }
  std::printf("size:   %d x %d\n", picture.width(), picture.height());
  if (gifReport.imagesBeyondBudget > 0) {
    std::printf("frames: %d kept of %zu images (the rest beyond the frame budget)\n",
                picture.frameCount(),
                static_cast<std::size_t>(picture.frameCount()) + gifReport.imagesBeyondBudget);
  } else {
    std::printf("frames: %d\n", picture.frameCount());
  }

  std::filesystem::create_directories(options->outDir, ec);
  const std::string stem = std::filesystem::path(options->file).stem().string();
  int status = 0;
  for (std::int32_t i = 0; i < picture.frameCount(); ++i) {
    const sprite::SpriteFrame& frame = picture.frame(i);
    const auto out = std::filesystem::path(options->outDir) / (stem + "-" + std::to_string(i) + ".png");
    const bool written = WriteFramePng(out, picture, frame);
    std::printf("  frame %d: delay %d ms, key %s -> %s%s\n", i, frame.delayMs,
                KeyText(frame.colorKey).c_str(), out.c_str(), written ? "" : " (write failed)");
    if (!written) status = 2;
  }
  return status;
}
