// spritedump: decodes a picture file exactly as the sprite engine does and shows what came out.
//
//   spritedump [--key RRGGBB | --auto-key] FILE [OUTDIR]
//
// Prints the format the first bytes name, the picture's size, its frame count and each frame's
// delay and colour key, then writes every frame as OUTDIR/<name>-<index>.png (the current folder
// when OUTDIR is left out), transparency turned back into alpha. Exit status: 0 when the file
// decoded, 1 when it decoded to an empty picture, 2 for a usage or file error.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/image/bmp_decoder.h"
#include "runtime/image/icon_reader.h"
#include "runtime/image/jpeg_decoder.h"
#include "runtime/image/limits.h"
#include "sprite/gif_decoder.h"
#include "sprite/png_decoder.h"
#include "sprite/sprite_picture.h"

namespace {

constexpr const char* kUsage =
    "usage: spritedump [--key RRGGBB | --auto-key] FILE [OUTDIR]\n"
    "  --key RRGGBB  colour key for every frame (hex red, green, blue)\n"
    "  --auto-key    each frame's key is the colour of its top-left pixel\n";

struct Options {
  std::uint32_t keyColor = sprite::kNoColorKey;
  bool autoKey = false;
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
  if (sprite::LooksLikePng(bytes)) return "PNG";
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

  sprite::SpritePicture picture;
  picture.LoadFromBytes(bytes, options->keyColor, options->autoKey);

  std::printf("file:   %s (%zu bytes)\n", options->file.c_str(), bytes.size());
  std::printf("format: %s\n", FormatName(bytes));
  if (picture.empty()) {
    std::printf("result: empty picture\n");
    return 1;
  }
  std::printf("size:   %d x %d\n", picture.width(), picture.height());
  std::printf("frames: %d\n", picture.frameCount());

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
