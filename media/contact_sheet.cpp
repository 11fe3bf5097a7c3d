// make_contact_sheet MEDIADIR FRAMEDIR OUT.png: one picture that shows every generated picture
// as its file decodes (the field halved, the restart banners, the shot bird, the eight
// frames, the cursors and icon enlarged 4x, the desktop icon at every size, the small sizes
// also enlarged), each labelled, on a checkerboard that shows
// transparency.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/canvas.h"
#include "media/media_files.h"
#include "media/pictures.h"

namespace {

namespace fs = std::filesystem;
using media::Image;

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

media::SurfacePtr Surface(const Image& image) {
  media::Canvas canvas(image.width, image.height);
  canvas.FromImage(image);
  return media::SurfacePtr(cairo_surface_reference(canvas.surface()));
}

media::SurfacePtr LoadPng(const fs::path& path) {
  media::SurfacePtr s(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("bad PNG " + path.string());
  return s;
}

struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

media::SurfacePtr LoadJpeg(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(path);
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  Image image;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw std::runtime_error("bad JPEG " + path.string());
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  image.width = static_cast<int>(cinfo.output_width);
  image.height = static_cast<int>(cinfo.output_height);
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::size_t y = cinfo.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* o = &image.rgba[(y * image.width + x) * 4];
      o[0] = row[x * 3];
      o[1] = row[x * 3 + 1];
      o[2] = row[x * 3 + 2];
      o[3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return Surface(image);
}

// The generator's own icon layout: one 32-bit DIB, rows bottom-up, at the entry's offset.
media::SurfacePtr LoadIcon(const fs::path& path) {
  const std::vector<std::uint8_t> b = ReadAll(path);
  if (b.size() < 22 + 40 + 32 * 32 * 4) throw std::runtime_error("short icon " + path.string());
  const std::size_t pixels = 22 + 40;
  Image image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* s = &b[pixels + (static_cast<std::size_t>(31 - y) * 32 + x) * 4];
      std::uint8_t* o = &image.rgba[(static_cast<std::size_t>(y) * 32 + x) * 4];
      o[0] = s[2];
      o[1] = s[1];
      o[2] = s[0];
      o[3] = s[3];
    }
  }
  return Surface(image);
}

void Checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 8 < h; ++j) {
    for (int i = 0; i * 8 < w; ++i) {
      const double v = (i + j) % 2 ? 0.78 : 0.62;
      cairo_set_source_rgb(cr, v, v, v);
      cairo_rectangle(cr, x + i * 8, y + j * 8, 8, 8);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

void Place(cairo_t* cr, cairo_surface_t* s, double x, double y, double scale, bool checker, const std::string& label) {
  const double w = cairo_image_surface_get_width(s) * scale, h = cairo_image_surface_get_height(s) * scale;
  if (checker) Checker(cr, x, y, w, h);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), scale >= 2 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, x, y - 6);
  cairo_show_text(cr, label.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_contact_sheet MEDIADIR FRAMEDIR OUT.png\n");
    return 1;
  }
  try {
    namespace f = media::files;
    const fs::path dir = argv[1], frameDir = argv[2];
    media::Canvas sheet(1340, 1040);
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_paint(cr);
    const auto field = LoadJpeg(dir / f::kFieldBackground);
    const auto shot = LoadPng(dir / f::kShotBird);
    Place(cr, field.get(), 20, 30, 0.5, false, "FieldBackground 1200 x 700 (shown at 1/2)");
    Place(cr, LoadPng(dir / f::kRestartNormal).get(), 650, 30, 1, false, "RestartPictureNormal");
    Place(cr, LoadPng(dir / f::kRestartHover).get(), 910, 30, 1, false, "RestartPictureHover");
    Place(cr, shot.get(), 650, 190, 1, true, "ShotBirdPicture");
    // The shot bird as the game shows it: over the field.
    cairo_save(cr);
    cairo_rectangle(cr, 870, 190, 192, 157);
    cairo_clip(cr);
    cairo_set_source_surface(cr, field.get(), 870 - 700, 190 - 150);
    cairo_paint(cr);
    cairo_restore(cr);
    Place(cr, shot.get(), 870, 190, 1, false, "ShotBirdPicture over the field");
    for (int i = 0; i < media::kFrameCount; ++i) {
      Place(cr, LoadPng(frameDir / f::FrameName(i + 1)).get(), 20 + i * 126, 410, 1, true, f::FrameName(i + 1));
    }
    // The frames in flight over the sky, as the player sees them.
    cairo_save(cr);
    cairo_rectangle(cr, 20, 530, 1000, 100);
    cairo_clip(cr);
    cairo_set_source_surface(cr, field.get(), 20 - 300, 530 - 200);
    cairo_paint(cr);
    cairo_restore(cr);
    for (int i = 0; i < media::kFrameCount; ++i) {
      Place(cr, LoadPng(frameDir / f::FrameName(i + 1)).get(), 20 + i * 126, 535, 1, false, i == 0 ? "frames over the field" : "");
    }
    Place(cr, LoadIcon(dir / f::kAimCursor).get(), 1040, 410, 4, true, "AimCursor (4x)");
    Place(cr, LoadIcon(dir / f::kFireCursor).get(), 1190, 410, 4, true, "FireCursor (4x)");
    Place(cr, LoadIcon(dir / f::kWindowIcon).get(), 1040, 580, 4, true, "WindowIcon (4x)");
    Place(cr, LoadIcon(dir / f::kWindowIcon).get(), 1190, 580, 1, false, "all at 1x");
    Place(cr, LoadIcon(dir / f::kAimCursor).get(), 1230, 580, 1, false, "");
    Place(cr, LoadIcon(dir / f::kFireCursor).get(), 1270, 580, 1, false, "");
    // The desktop icon at every size, on the dark sheet and on a checkerboard, then the small
    // sizes enlarged to 128 pixels.
    double x = 20;
    for (auto it = media::kIconSizes.rbegin(); it != media::kIconSizes.rend(); ++it) {
      const auto icon = LoadPng(dir / f::IconName(*it));
      Place(cr, icon.get(), x, 760, 1, false, std::to_string(*it));
      if (*it <= 64) Place(cr, icon.get(), x, 760 + *it + 30, 1, true, "");
      x += *it + 16;
    }
    for (int size : {16, 32, 64}) {
      Place(cr, LoadPng(dir / f::IconName(size)).get(), x, 760, 128.0 / size, true,
            std::to_string(size) + " (" + std::to_string(128 / size) + "x)");
      x += 128 + 16;
    }
    if (cairo_surface_write_to_png(sheet.surface(), argv[3]) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(std::string("cannot write ") + argv[3]);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_contact_sheet: %s\n", e.what());
    return 1;
  }
}
