// make_contact_sheet MEDIADIR FRAMEDIR OUT.png: one picture that shows every generated picture
// as its file decodes (the field halved, the restart banners and the button on the field, the
// shot bird as the file holds it and as the game shows it, the eight frames over the field, a
// hit frame by frame, the cursors and icon enlarged 4x, the desktop icon at every size, the
// small sizes also enlarged), each labelled, on a checkerboard that shows transparency.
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

// A label just above (x, y).
void Label(cairo_t* cr, double x, double y, const std::string& label) {
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  cairo_move_to(cr, x, y - 6);
  cairo_show_text(cr, label.c_str());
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
  Label(cr, x, y, label);
}

// A w x h piece of the field as the game shows it (stretched to 952 x 600), from (fx, fy) of
// the field, placed at (x, y) of the sheet.
void FieldPanel(cairo_t* cr, cairo_surface_t* field, double x, double y, double w, double h, double fx, double fy) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x - fx, y - fy);
  cairo_scale(cr, double(media::kFieldClientWidth) / cairo_image_surface_get_width(field),
              double(media::kFieldClientHeight) / cairo_image_surface_get_height(field));
  cairo_set_source_surface(cr, field, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The picture upside down, as the shot-bird template shows it.
void PlaceFlipped(cairo_t* cr, cairo_surface_t* s, double x, double y, const std::string& label) {
  cairo_save(cr);
  cairo_translate(cr, x, y + cairo_image_surface_get_height(s));
  cairo_scale(cr, 1, -1);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  Label(cr, x, y, label);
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
    media::Canvas sheet(1720, 1420);
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
    cairo_paint(cr);
    const auto field = LoadJpeg(dir / f::kFieldBackground);
    const auto shot = LoadPng(dir / f::kShotBird);
    std::vector<media::SurfacePtr> frames;
    for (int i = 0; i < media::kFrameCount; ++i) frames.push_back(LoadPng(frameDir / f::FrameName(i + 1)));
    Place(cr, field.get(), 20, 30, 0.5, false, "FieldBackground 1200 x 700 (shown at 1/2)");
    Place(cr, LoadPng(dir / f::kRestartNormal).get(), 650, 30, 1, false, "RestartPictureNormal");
    Place(cr, LoadPng(dir / f::kRestartHover).get(), 910, 30, 1, false, "RestartPictureHover");
    // The button on the field as the game lays it out: the banner over its place.
    FieldPanel(cr, field.get(), 1170, 30, 1330 - 1170 + 370, 190, 358 - 140, 456 - 40);
    Place(cr, LoadPng(dir / f::kRestartNormal).get(), 1170 + 140, 30 + 40, 1, false, "the button on the field");
    Place(cr, shot.get(), 650, 210, 1, true, "ShotBirdPicture (the file)");
    FieldPanel(cr, field.get(), 870, 210, 192, 157, 400, 150);
    PlaceFlipped(cr, shot.get(), 870, 210, "as the game shows it, flipped");
    // The eight frames in flight over the sky, as the player sees them.
    FieldPanel(cr, field.get(), 20, 420, media::kFieldClientWidth, 157, 0, 120);
    FieldPanel(cr, field.get(), 20 + media::kFieldClientWidth, 420, 8 * 205 - media::kFieldClientWidth, 157, 100, 120);
    for (int i = 0; i < media::kFrameCount; ++i) {
      Place(cr, frames[static_cast<std::size_t>(i)].get(), 20 + i * 205, 420, 1, false, f::FrameName(i + 1) + " over the field");
    }
    // A hit frame by frame: the bird flies on, is shot, and the burning bird falls from its place
    // (10 pixels a beat, a panel every third beat).
    const int panelW = 225, panelH = 330, y0 = 630;
    for (int k = 0; k < 7; ++k) {
      const int x = 20 + k * (panelW + 12);
      FieldPanel(cr, field.get(), x, y0, panelW, panelH, 300, 60);
      const int fall = k >= 3 ? (k - 3) * 30 : 0;
      if (k < 3) {
        Place(cr, frames[static_cast<std::size_t>(k * 3 % 8)].get(), x + 4 + k * 10, y0 + 20, 1, false,
              k == 2 ? "hit here" : "flying");
      } else {
        PlaceFlipped(cr, shot.get(), x + 24, y0 + 20 + fall,
                     k == 3 ? "just after the shot" : "+" + std::to_string(k - 3) + " x 3 beats");
      }
      cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
      cairo_rectangle(cr, x + 24 - 3, y0 + 20 - 3, 6, 6);  // the top-left they share
      cairo_fill(cr);
    }
    const int y1 = 1000;
    Place(cr, LoadIcon(dir / f::kAimCursor).get(), 1200, y1, 4, true, "AimCursor (4x)");
    Place(cr, LoadIcon(dir / f::kFireCursor).get(), 1350, y1, 4, true, "FireCursor (4x)");
    Place(cr, LoadIcon(dir / f::kWindowIcon).get(), 1500, y1, 4, true, "WindowIcon (4x)");
    Place(cr, LoadIcon(dir / f::kWindowIcon).get(), 1200, y1 + 170, 1, false, "all at 1x");
    Place(cr, LoadIcon(dir / f::kAimCursor).get(), 1240, y1 + 170, 1, false, "");
    Place(cr, LoadIcon(dir / f::kFireCursor).get(), 1280, y1 + 170, 1, false, "");
    // The desktop icon at every size, on the dark sheet and on a checkerboard, then the small
    // sizes enlarged to 128 pixels.
    double x = 20;
    for (auto it = media::kIconSizes.rbegin(); it != media::kIconSizes.rend(); ++it) {
      const auto icon = LoadPng(dir / f::IconName(*it));
      Place(cr, icon.get(), x, y1, 1, false, std::to_string(*it));
      if (*it <= 64) Place(cr, icon.get(), x, y1 + *it + 30, 1, true, "");
      x += *it + 16;
    }
    for (int size : {16, 32, 64}) {
      Place(cr, LoadPng(dir / f::IconName(size)).get(), x, y1, 128.0 / size, true,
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
