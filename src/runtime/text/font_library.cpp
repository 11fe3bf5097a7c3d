/*
 * Turns a font request into an open FreeType face in two steps: fontconfig picks a file and face
 * index, then FreeType opens them. What Match returns is fed to Open, and both work on handles
 * made once in the constructor. A handle that failed to start stays null, which each method tests
 * before using it.
 */
#include "runtime/text/font_library.h"

namespace rt {
namespace {

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

const FcChar8* FcText(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

}  // namespace

std::shared_ptr<FontLibrary> FontLibrary::Shared() {
  // The platform's font service, like a system font table: one per process, kept alive by every
  // font that uses it.
  static const std::shared_ptr<FontLibrary> library = std::make_shared<FontLibrary>();
  return library;
}

FontLibrary::FontLibrary() {
  FT_Library ft = nullptr;
  if (FT_Init_FreeType(&ft) == 0) freetype_.reset(ft);
  config_.reset(FcInitLoadConfigAndFonts());
}

FontLibrary::~FontLibrary() = default;

std::optional<FaceMatch> FontLibrary::Match(const FaceRequest& request) const {
  if (!config_) return std::nullopt;
  const PatternPtr pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, FcText(request.family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.fcWeight);
  FcPatternAddInteger(pattern.get(), FC_SLANT,
                      request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern.get(), FC_LANG, FcText("zh-cn"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Both substitutions must precede FcFontMatch: the configuration's rules expand aliases such as
  // sans-serif, then defaults fill properties still unset.
  if (!FcConfigSubstitute(config_.get(), pattern.get(), FcMatchPattern)) return std::nullopt;
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  // This yields the closest face, not an exact one, so its family may differ from the requested
  // one.
  const PatternPtr found(FcFontMatch(config_.get(), pattern.get(), &result));
  if (!found || result != FcResultMatch) return std::nullopt;

  FaceMatch match;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    return std::nullopt;
  }
  // The string belongs to found, which is destroyed on return, so it is copied.
  match.file = reinterpret_cast<const char*>(file);
  if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &match.index) != FcResultMatch) {
    match.index = 0;
  }
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(found.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (family) match.families.emplace_back(reinterpret_cast<const char*>(family));
  }
  return match;
}

// FT_Done_FreeType also frees faces still open, so the returned face must be destroyed before this
// library.
FacePtr FontLibrary::Open(const FaceMatch& match) const {
  if (!freetype_) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(freetype_.get(), match.file.c_str(), match.index, &face) != 0) return nullptr;
  return FacePtr(face);
}

}  // namespace rt
