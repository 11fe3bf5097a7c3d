// Fonts: a FontRecord made into a face that measures and draws UTF-8 text.
//
// fontconfig picks the face from the record's face name, weight and italic flag; an empty face
// name, or one fontconfig does not know, falls back to a sans face that covers Chinese, so the
// game's texts always render. Characters the chosen face lacks are drawn from that fallback.
// FreeType draws the glyphs anti-aliased. Underline and strike-out are drawn as lines.
// Escapement and orientation are read but text is always drawn horizontally.
//
// Sizes: a record height < 0 is the em height in pixels, > 0 the cell height (ascent + descent
// is exactly that many pixels), 0 a 12-pixel em. A width > 0 asks for that average character
// width, as the face states its average. Both are clamped to kMaxFontPixelSize. Weight 0 means
// 400; weights from 600 on, and italic, are synthesised when the chosen face lacks them.
//
// A Font may be used from any thread; the font library behind it is shared by all fonts of the
// process and serialises access to itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "runtime/base/pixel_view.h"
#include "runtime/text/font_record.h"

namespace rt {

// Largest character height or width a record may ask for, in pixels; larger ones are clamped.
inline constexpr int kMaxFontPixelSize = 1024;

class Font {
 public:
  // The font a record describes. Never null: a record no face matches gets the fallback face.
  static std::shared_ptr<const Font> Create(const FontRecord& record);
  // The platform's default GUI font: the fallback face, 12-pixel character height, weight 400.
  static std::shared_ptr<const Font> DefaultGui();
  // Starts the process's font service (FreeType, and fontconfig's configuration and font list)
  // unless it has started already, and returns once it runs. Every font starts it on first use;
  // a program may call this on a thread of its own early, so that its first font does not wait.
  // Any thread.
  static void StartFontService();

  virtual ~Font() = default;

  const FontRecord& record() const { return record_; }

  // Height of one line of text (ascent + descent) in pixels, also for an empty line.
  virtual int LineHeight() const = 0;
  // Width in pixels of one line of UTF-8 text (no line breaks inside).
  virtual int MeasureWidth(std::string_view utf8) const = 0;
  // Draws one line with its top-left corner at `at` (surface pixels), blending anti-aliased
  // glyph edges over what the surface holds (a transparent background). `color` is a pixel
  // value 0x00RRGGBB; the top byte of every touched pixel is set to 0. Parts outside the
  // surface are cut off; an empty surface draws nothing.
  virtual void DrawLine(const XrgbView& surface, Point at, std::string_view utf8,
                        std::uint32_t color) const = 0;

 protected:
  explicit Font(FontRecord record) : record_(std::move(record)) {}

 private:
  FontRecord record_;
};

}  // namespace rt
