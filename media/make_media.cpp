// make_media OUTDIR [FRAMEDIR]: writes every embedded picture, cursor, icon and sound to
// OUTDIR and the eight flight frames n1.png .. n8.png to FRAMEDIR (OUTDIR when not given).
// Prints how long the pictures and the sounds took. Exit status 1 on any failure.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/icon_writer.h"
#include "media/jpeg_writer.h"
#include "media/media_files.h"
#include "media/picture_layouts.h"
#include "media/pictures.h"
#include "media/png_writer.h"
#include "media/sounds.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generates the media files and writes them into one or two directories. main checks the
// arguments, creates the directories, then runs MakePictures and MakeSounds and times them. The
// drawing and synthesis functions hand back images or finished bytes, which reach the disk through
// WriteFile; PNGs first pass through WriteCheckedPng. Failures travel as exceptions to main, which
// turns them into a message and exit status 1.
void WriteFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open shows up here too, since writing to a stream that did not open leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Every PNG is read back through libpng, warnings counted as errors, and must match.
void WriteCheckedPng(const fs::path& path, const media::Image& image, const media::PngLayout& layout) {
  const std::vector<std::uint8_t> bytes = media::WritePng(image, layout);
  const auto back = media::ReadPngStrict(bytes);
  // This runs before WriteFile, so a picture that fails the comparison does not replace a file
  // already there.
  if (!back || back->rgba != image.rgba) throw std::runtime_error("libpng does not read back " + path.string());
  WriteFile(path, bytes);
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void MakePictures(const fs::path& out, const fs::path& frames) {
  using namespace media;
  const Image field = DrawFieldBackground();
  WriteFile(out / files::kFieldBackground, WriteJpeg(field, 88));
  // Taken from the drawn field, not from the JPEG, so compression loss does not enter the banners.
  // DrawRestartBanner throws unless it is 239 x 125.
  const Image beneath = FieldUnderButton(field);
  WriteCheckedPng(out / files::kShotBird, DrawShotBird(), ShotBirdLayout());
  const PngLayout banner = BannerLayout();
  WriteCheckedPng(out / files::kRestartNormal, DrawRestartBanner(false, beneath), banner);
  WriteCheckedPng(out / files::kRestartHover, DrawRestartBanner(true, beneath), banner);
  // Pixel (15, 15) touches the centre of the 32 x 32 image; sharing it keeps the aim point still
  // when one cursor replaces the other.
  WriteFile(out / files::kAimCursor, WriteCursor(DrawAimCursor(), 15, 15));
  WriteFile(out / files::kFireCursor, WriteCursor(DrawFireCursor(), 15, 15));
  WriteFile(out / files::kWindowIcon, WriteIcon(DrawWindowIcon()));
  for (int size : kIconSizes) WriteCheckedPng(out / files::IconName(size), DrawIcon(size), PlainLayout());
  const auto birds = DrawBirdFrames();
  for (int i = 0; i < kFrameCount; ++i) {
    // File numbers start at 1: birds[0] becomes n1.png.
    WriteCheckedPng(frames / files::FrameName(i + 1), birds[static_cast<std::size_t>(i)], PlainLayout());
  }
}

void MakeSounds(const fs::path& out) {
  WriteFile(out / media::files::kShotSound, media::MakeShotSound());
  WriteFile(out / media::files::kBackgroundMusic, media::MakeBackgroundMusic());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_media OUTDIR [FRAMEDIR]\n");
    return 1;
  }
  try {
    const fs::path out = argv[1];
    const fs::path frames = argc == 3 ? fs::path(argv[2]) : out;
    // Existing directories are accepted and missing parents are made; WriteFile itself creates
    // none.
    fs::create_directories(out);
    fs::create_directories(frames);
    const auto start = Clock::now();
    MakePictures(out, frames);
    const double pictures = Seconds(start);
    const auto soundStart = Clock::now();
    MakeSounds(out);
    const double sounds = Seconds(soundStart);
    std::printf("make_media: pictures %.2f s, sounds %.2f s, total %.2f s\n", pictures, sounds, Seconds(start));
    return 0;
  } catch (const std::exception& e) {
    // Files written before the failure stay on disk.
    std::fprintf(stderr, "make_media: %s\n", e.what());
    return 1;
  }
}
