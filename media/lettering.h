// Lettering for the pictures: a CJK-capable face picked by fontconfig, drawn by cairo.
#pragma once

#include <cairo.h>

#include <memory>
#include <string_view>

namespace media {

struct FontFaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;

// A sans face that covers Chinese (fontconfig's best match for sans-serif, lang zh-cn), bold
// when asked. Throws std::runtime_error when fontconfig finds no face at all.
FontFacePtr ChineseFace(bool bold);

// Sets the face and size and appends the outline of one line of UTF-8 text to the current
// path, centred on cx with its baseline at baseline. Returns the text's advance width.
double CenteredTextPath(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view utf8,
                        double cx, double baseline);

}  // namespace media
