#include "runtime/text/font.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/base/straight_alpha.h"
#include "runtime/text/font_library.h"
#include "runtime/text/utf8.h"

#include <ft2build.h>
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace rt {
namespace {

constexpr const char* kFallbackFamily = "sans-serif";
constexpr int kDefaultCharHeight = 12;
constexpr int kDefaultWeight = 400;
constexpr int kBoldWeight = 600;  // from here on a face counts as bold
// Rendered glyphs kept per font so repeated captions reuse them; the cache is emptied when it
// would pass either bound.
constexpr std::size_t kMaxCachedGlyphs = 1024;
constexpr std::size_t kMaxCachedBytes = std::size_t{4} << 20;

// One rendered glyph: coverage bytes, placed relative to the pen on the baseline.
struct Glyph {
  int left = 0;   // first column, right of the pen
  int top = 0;    // rows above the baseline
  int width = 0;
  int rows = 0;
  FT_Pos advance = 0;  // 26.6 pixels
  std::vector<std::uint8_t> coverage;  // rows * width
};

struct FaceSlot {
  FacePtr face;
  bool syntheticBold = false;
  bool syntheticItalic = false;
  FT_Int32 loadFlags = FT_LOAD_DEFAULT;
  FT_Pos boldStrength = 0;  // 26.6 pixels added to every emboldened glyph
};

// Design-unit vertical metrics of a face: the platform's cell (ascent + descent) comes from
// the OS/2 table when the face has one.
struct CellUnits {
  double ascent = 0;
  double descent = 0;
  double unitsPerEm = 0;
};

CellUnits CellUnitsOf(FT_Face face) {
  CellUnits u;
  u.unitsPerEm = face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    u.ascent = os2->usWinAscent;
    u.descent = os2->usWinDescent;
  } else {
    u.ascent = face->ascender;
    u.descent = -face->descender;
  }
  if (u.unitsPerEm <= 0) u.unitsPerEm = 1000;
  if (u.ascent + u.descent <= 0) {
    u.ascent = 0.8 * u.unitsPerEm;
    u.descent = 0.2 * u.unitsPerEm;
  }
  return u;
}

int FaceWeight(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0) return os2->usWeightClass;
  return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

int RequestedWeight(const FontRecord& record) {
  if (record.weight <= 0) return kDefaultWeight;
  return std::min(record.weight, 1000);
}

bool ContainsIgnoringCase(std::string_view haystack, std::string_view needle) {
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != haystack.end();
}

bool FamilyMatches(const FaceMatch& match, std::string_view faceName) {
  return std::any_of(match.families.begin(), match.families.end(),
                     [&](const std::string& f) { return ContainsIgnoringCase(f, faceName); });
}

bool SameFace(const FaceMatch& a, const FaceMatch& b) {
  return a.file == b.file && a.index == b.index;
}

FT_F26Dot6 To26Dot6(double pixels) { return static_cast<FT_F26Dot6>(std::lround(pixels * 64)); }

class FreeTypeFont final : public Font {
 public:
  FreeTypeFont(FontRecord record, std::shared_ptr<FontLibrary> library)
      : Font(std::move(record)), library_(std::move(library)) {
    const auto lock = library_->Lock();
    OpenFaces();
    SetSizes();
  }

  ~FreeTypeFont() override {
    // FT_Done_Face touches the shared library, so faces go while it is locked.
    const auto lock = library_->Lock();
    cache_.clear();
    faces_.clear();
  }

  int LineHeight() const override { return ascent_ + descent_; }

  int MeasureWidth(std::string_view utf8) const override {
    const auto lock = library_->Lock();
    const FT_Pos pen = Layout(utf8, [](const Glyph&, FT_Pos) {});
    return PenToPixels(pen);
  }

  void DrawLine(const XrgbView& surface, Point at, std::string_view utf8,
                std::uint32_t color) const override {
    if (surface.empty()) return;
    const int x = at.x;
    const int top = at.y;
    const auto lock = library_->Lock();
    const std::int64_t baseline = std::int64_t{top} + ascent_;
    const FT_Pos end = Layout(utf8, [&](const Glyph& g, FT_Pos pen) {
      const std::int64_t gx = x + std::int64_t{PenToPixels(pen)} + g.left;
      const std::int64_t gy = baseline - g.top;
      // The glyph's rows and columns that land on the surface.
      const std::int64_t col0 = std::max<std::int64_t>(0, -gx);
      const std::int64_t col1 = std::min<std::int64_t>(g.width, surface.width() - gx);
      const std::int64_t row0 = std::max<std::int64_t>(0, -gy);
      const std::int64_t row1 = std::min<std::int64_t>(g.rows, surface.height() - gy);
      for (std::int64_t row = row0; row < row1; ++row) {
        const std::uint8_t* src = g.coverage.data() + row * g.width + col0;
        std::uint32_t* dst = surface.Row(static_cast<std::int32_t>(gy + row)).data() + (gx + col0);
        for (std::int64_t i = 0; i < col1 - col0; ++i) {
          if (src[i] != 0) dst[i] = BlendOver(color, dst[i], src[i]);
        }
      }
    });
    const std::int64_t lineEnd = x + std::int64_t{PenToPixels(end)};
    if (record().underline) {
      FillRows(surface, x, lineEnd, top + std::int64_t{underlineTop_}, underlineThickness_,
               color);
    }
    if (record().strikeOut) {
      FillRows(surface, x, lineEnd, top + std::int64_t{strikeTop_}, strikeThickness_, color);
    }
  }

 private:
  static int PenToPixels(FT_Pos pen) {
    const FT_Pos px = (pen + 32) >> 6;
    return static_cast<int>(std::clamp<FT_Pos>(px, 0, INT_MAX));
  }

  static void FillRows(const XrgbView& s, std::int64_t x0, std::int64_t x1, std::int64_t y0,
                       int rows, std::uint32_t color) {
    // Clamped to the surface first, so the rectangle fits in 32 bits.
    const auto clamp = [](std::int64_t v, std::int32_t hi) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, hi));
    };
    Fill(s.Sub({clamp(x0, s.width()), clamp(y0, s.height()), clamp(x1, s.width()),
                clamp(y0 + rows, s.height())}),
         color & 0xFFFFFFu);
  }

  void OpenFaces() {
    const FontRecord& r = record();
    const int weight = RequestedWeight(r);
    FaceRequest request{r.faceName.empty() ? kFallbackFamily : r.faceName,
                        FcWeightFromOpenType(weight), r.italic != 0};
    FaceRequest fallbackRequest = request;
    fallbackRequest.family = kFallbackFamily;

    std::optional<FaceMatch> primary = library_->Match(request);
    // A face fontconfig does not know gets its nearest stand-in, which may lack Chinese.
    if (primary && !r.faceName.empty() && !FamilyMatches(*primary, r.faceName)) {
      primary = library_->Match(fallbackRequest);
    }
    const std::optional<FaceMatch> fallback = library_->Match(fallbackRequest);
    if (primary) AddFace(*primary, weight);
    if (fallback && (!primary || !SameFace(*primary, *fallback) || faces_.empty())) {
      AddFace(*fallback, weight);
    }
  }

  void AddFace(const FaceMatch& match, int weight) {
    FaceSlot slot;
    slot.face = library_->Open(match);
    if (!slot.face) return;
    FT_Face f = slot.face.get();
    slot.syntheticBold = weight >= kBoldWeight && FaceWeight(f) < kBoldWeight;
    slot.syntheticItalic = record().italic != 0 && !(f->style_flags & FT_STYLE_FLAG_ITALIC);
    slot.loadFlags = FT_LOAD_TARGET_LIGHT;
    // Embedded bitmaps would ignore the synthetic styles.
    if (slot.syntheticBold || slot.syntheticItalic) slot.loadFlags |= FT_LOAD_NO_BITMAP;
    faces_.push_back(std::move(slot));
  }

  void SetSizes() {
    const FontRecord& r = record();
    const int h = std::clamp(r.height, -kMaxFontPixelSize, kMaxFontPixelSize);
    const int w = std::clamp(r.width, 0, kMaxFontPixelSize);
    CellUnits cell;
    cell.ascent = 0.8;
    cell.descent = 0.2;
    cell.unitsPerEm = 1;
    FT_Face primary = faces_.empty() ? nullptr : faces_.front().face.get();
    if (primary) cell = CellUnitsOf(primary);
    const double cellUnits = cell.ascent + cell.descent;

    double emY = 0;
    if (h > 0) {  // cell height: ascent + descent is exactly h
      emY = h * cell.unitsPerEm / cellUnits;
      ascent_ = static_cast<int>(std::lround(h * cell.ascent / cellUnits));
      descent_ = h - ascent_;
    } else {  // character (em) height
      emY = h < 0 ? -h : kDefaultCharHeight;
      const int total = static_cast<int>(std::lround(emY * cellUnits / cell.unitsPerEm));
      ascent_ = static_cast<int>(std::lround(emY * cell.ascent / cell.unitsPerEm));
      descent_ = std::max(0, total - ascent_);
    }
    double emX = emY;
    if (w > 0) {
      // The width asks for an average character width, as the face itself states it.
      const auto* os2 =
          primary ? static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2)) : nullptr;
      emX = (os2 && os2->xAvgCharWidth > 0) ? w * cell.unitsPerEm / os2->xAvgCharWidth : w;
      emX = std::clamp(emX, 1.0, static_cast<double>(kMaxFontPixelSize));
    }
    emY = std::clamp(emY, 1.0, static_cast<double>(kMaxFontPixelSize));

    for (FaceSlot& slot : faces_) {
      if (FT_Set_Char_Size(slot.face.get(), To26Dot6(emX), To26Dot6(emY), 72, 72) != 0 &&
          slot.face->num_fixed_sizes > 0) {
        FT_Select_Size(slot.face.get(), 0);
      }
      // Synthetic bold widens every glyph by about a 24th of the em, at least one pixel.
      slot.boldStrength = std::max<FT_Pos>(64, To26Dot6(emY / 24.0) & ~FT_Pos{63});
    }
    SetLineMetrics(primary, emY / cell.unitsPerEm);
  }

  // Underline and strike-out rows relative to the line's top, kept inside the line.
  void SetLineMetrics(FT_Face primary, double scale) {
    const int lineHeight = ascent_ + descent_;
    const auto px = [&](double units) { return static_cast<int>(std::lround(units * scale)); };
    int thick = std::max(1, lineHeight / 14);
    int center = std::max(1, descent_ / 2);  // below the baseline
    int strikeThick = thick;
    int strikeTop = ascent_ - ascent_ * 3 / 10 - thick / 2;
    if (primary && FT_IS_SCALABLE(primary)) {
      if (primary->underline_thickness > 0) thick = std::max(1, px(primary->underline_thickness));
      center = px(-primary->underline_position);
      strikeThick = thick;
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
      if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        strikeThick = std::max(1, px(os2->yStrikeoutSize));
        strikeTop = ascent_ - px(os2->yStrikeoutPosition);
      }
    }
    const auto inside = [&](int top, int rows) {
      return std::clamp(top, 0, std::max(0, lineHeight - rows));
    };
    underlineThickness_ = std::min(thick, std::max(1, lineHeight));
    underlineTop_ = inside(ascent_ + center - thick / 2, underlineThickness_);
    strikeThickness_ = std::min(strikeThick, std::max(1, lineHeight));
    strikeTop_ = inside(strikeTop, strikeThickness_);
  }

  // Calls onGlyph(glyph, pen) for every glyph of the line in order; returns the pen after the
  // last one (26.6 pixels).
  template <class OnGlyph>
  FT_Pos Layout(std::string_view utf8, OnGlyph&& onGlyph) const {
    FT_Pos pen = 0;
    std::size_t prevFace = SIZE_MAX;
    FT_UInt prevGlyph = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
      const char32_t cp = DecodeUtf8(utf8, pos);
      const auto [faceIndex, glyphIndex] = Lookup(cp);
      if (faceIndex == SIZE_MAX) break;
      FT_Face face = faces_[faceIndex].face.get();
      if (faceIndex == prevFace && prevGlyph != 0 && glyphIndex != 0 && FT_HAS_KERNING(face)) {
        FT_Vector kern{};
        if (FT_Get_Kerning(face, prevGlyph, glyphIndex, FT_KERNING_DEFAULT, &kern) == 0) {
          pen += kern.x;
        }
      }
      prevFace = faceIndex;
      prevGlyph = glyphIndex;
      const Glyph* glyph = GlyphFor(faceIndex, glyphIndex);
      if (!glyph) continue;
      onGlyph(*glyph, pen);
      pen += glyph->advance;
    }
    return pen;
  }

  // The face and glyph that draw cp: the first face that has it, else the primary's
  // missing-glyph box. SIZE_MAX when the font has no face at all.
  std::pair<std::size_t, FT_UInt> Lookup(char32_t cp) const {
    if (faces_.empty()) return {SIZE_MAX, 0};
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (const FT_UInt g = FT_Get_Char_Index(faces_[i].face.get(), cp); g != 0) return {i, g};
    }
    return {0, 0};
  }

  // The rendered glyph, valid until the next call; null when FreeType cannot load it.
  const Glyph* GlyphFor(std::size_t faceIndex, FT_UInt glyphIndex) const {
    const std::uint64_t key = (std::uint64_t{faceIndex} << 32) | glyphIndex;
    if (const auto it = cache_.find(key); it != cache_.end()) return &it->second;
    std::optional<Glyph> glyph = Render(faces_[faceIndex], glyphIndex);
    if (!glyph) return nullptr;
    const std::size_t bytes = glyph->coverage.size();
    if (bytes > kMaxCachedBytes) {  // a huge glyph is drawn once and not kept
      uncached_ = std::move(glyph);
      return &*uncached_;
    }
    if (cache_.size() >= kMaxCachedGlyphs || cacheBytes_ + bytes > kMaxCachedBytes) {
      cache_.clear();
      cacheBytes_ = 0;
    }
    cacheBytes_ += bytes;
    return &cache_.emplace(key, std::move(*glyph)).first->second;
  }

  static std::optional<Glyph> Render(const FaceSlot& slot, FT_UInt glyphIndex) {
    FT_Face face = slot.face.get();
    if (FT_Load_Glyph(face, glyphIndex, slot.loadFlags) != 0) return std::nullopt;
    FT_GlyphSlot gs = face->glyph;
    Glyph g;
    if (gs->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (slot.syntheticItalic) FT_GlyphSlot_Oblique(gs);
      if (slot.syntheticBold) {
        FT_Outline_EmboldenXY(&gs->outline, slot.boldStrength, 0);
        if (gs->advance.x) gs->advance.x += slot.boldStrength;
      }
    } else if (slot.syntheticBold) {
      FT_GlyphSlot_Embolden(gs);
    }
    g.advance = gs->advance.x;
    if (gs->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(gs, FT_RENDER_MODE_NORMAL) != 0) {
      return g;  // an advance without ink
    }
    const FT_Bitmap& bm = gs->bitmap;
    const auto width = static_cast<int>(bm.width);
    const auto rows = static_cast<int>(bm.rows);
    if (width <= 0 || rows <= 0 || width > kMaxFontPixelSize * 4 ||
        rows > kMaxFontPixelSize * 4) {
      return g;
    }
    g.left = gs->bitmap_left;
    g.top = gs->bitmap_top;
    g.width = width;
    g.rows = rows;
    g.coverage.resize(static_cast<std::size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
      std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        switch (bm.pixel_mode) {
          case FT_PIXEL_MODE_GRAY:
            dst[x] = static_cast<std::uint8_t>(
                bm.num_grays == 256 ? src[x] : src[x] * 255 / std::max(1, bm.num_grays - 1));
            break;
          case FT_PIXEL_MODE_MONO:
            dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            break;
          case FT_PIXEL_MODE_BGRA:
            dst[x] = src[4 * x + 3];
            break;
          default:
            dst[x] = 0;
        }
      }
    }
    return g;
  }

  std::shared_ptr<FontLibrary> library_;
  std::vector<FaceSlot> faces_;  // the chosen face, then the one for characters it lacks
  int ascent_ = 0;
  int descent_ = 0;
  int underlineTop_ = 0;
  int underlineThickness_ = 1;
  int strikeTop_ = 0;
  int strikeThickness_ = 1;
  // Guarded by the library's lock, like the faces.
  mutable std::unordered_map<std::uint64_t, Glyph> cache_;
  mutable std::size_t cacheBytes_ = 0;
  mutable std::optional<Glyph> uncached_;  // the last glyph too large to cache
};

}  // namespace

std::shared_ptr<const Font> Font::Create(const FontRecord& record) {
  return std::make_shared<FreeTypeFont>(record, FontLibrary::Shared());
}

void Font::StartFontService() { FontLibrary::Shared(); }

std::shared_ptr<const Font> Font::DefaultGui() {
  // The platform's stock GUI font, made once.
  static const std::shared_ptr<const Font> font = [] {
    FontRecord record;
    record.height = -kDefaultCharHeight;
    record.weight = kDefaultWeight;
    return Create(record);
  }();
  return font;
}

}  // namespace rt
