/*
 * Finds a font face through fontconfig and adds centred text to a cairo path. The caller fills or
 * strokes the path, so one outline can serve several passes.
 */
#include "media/lettering.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <stdexcept>
#include <string>

namespace media {

FontFacePtr ChineseFace(bool bold) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  if (pattern == nullptr) throw std::runtime_error("fontconfig: cannot parse the pattern");
  // The weight goes in before the substitutions, which fill in what the pattern leaves open, and
  // both have to run before matching.
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) throw std::runtime_error("fontconfig found no face for Chinese text");
  // The face keeps its own reference to the pattern.
  FontFacePtr face(cairo_ft_font_face_create_for_pattern(match));
  FcPatternDestroy(match);
  // cairo reports failure through the face's status, not a null pointer.
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo cannot use the matched face");
  }
  return face;
}

double CenteredTextPath(cairo_t* cr, cairo_font_face_t* face, double size, std::string_view utf8,
                        double cx, double baseline) {
  const std::string text(utf8);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_move_to(cr, cx - ext.x_advance / 2.0, baseline);
  cairo_text_path(cr, text.c_str());
  return ext.x_advance;
}

}  // namespace media
