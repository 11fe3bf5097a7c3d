// Fonts and RenderText: face fallbacks, size rules, styles, drawing, and the text picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/base/straight_alpha.h"
#include "runtime/text/font.h"
#include "sprite/pixel.h"
#include "sprite/sprite_picture.h"

namespace {

using rt::Font;
using rt::FontRecord;
using sprite::ColorToPixel;
using sprite::SpritePicture;

// The caption the game shows, in full-width punctuation: the text that must always render.
const std::string kCaption =
    "\xE5\x85\xB1\xE6\x9C\x89\xEF\xBC\x9A" "50 \xE5\x8F\xAA\xEF\xBC\x8C\xE6\x89\x93\xE4\xB8\xAD"
    "\xEF\xBC\x9A" "0 \xE5\x8F\xAA\xEF\xBC\x8C\xE8\xB7\x91\xE4\xBA\x86\xEF\xBC\x9A" "0 "
    "\xE5\x8F\xAA";
// Both characters also occur in kCaption, and each takes three UTF-8 bytes. Tests draw them side
// by side to tell real glyphs from a repeated placeholder.
const std::string kGong = "\xE5\x85\xB1";  // 共
const std::string kZhi = "\xE5\x8F\xAA";   // 只

// The sign of height matters throughout: a negative value asks for an em of that many pixels, a
// positive one for a whole line cell of that height, and 0 must act like -12. Fields not set here
// keep FontRecord's defaults, so a test changes just the one it is about.
FontRecord Record(std::int32_t height, std::string face = "", std::int32_t weight = 400) {
  FontRecord r;
  r.height = height;
  r.weight = weight;
  r.faceName = std::move(face);
  return r;
}

std::shared_ptr<const Font> Make(const FontRecord& r) { return Font::Create(r); }

// One line drawn in black on white, on a surface exactly as large as the font measures it.
struct Drawn {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  // Pixels are stored row by row, so (3, 2) at width 10 is index 23. Every value other than paper
  // counts, including the half-covered edges of a glyph. There is no bounds check: x and y must
  // lie within width and height.
  bool Ink(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != kPaper; }
  int InkCount() const {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(),
                                          [](std::uint32_t p) { return p != kPaper; }));
  }
  // Rows in which every pixel is ink: what an underline or strike-out adds.
  std::vector<int> FullRows() const {
    std::vector<int> rows;
    for (int y = 0; y < height; ++y) {
      // A drawing of width 0 has no pixel that could disprove "every pixel is ink", so it starts
      // as not full; otherwise each of its rows would be reported.
      bool full = width > 0;
      for (int x = 0; x < width && full; ++x) full = Ink(x, y);
      if (full) rows.push_back(y);
    }
    return rows;
  }
  // White with a zero top byte. Drawing clears the top byte of the pixels it touches, so a pixel
  // touched with zero coverage still equals paper; with 0xFF on top it would be mistaken for ink.
  static constexpr std::uint32_t kPaper = 0x00FFFFFFu;
};

// The surface takes its size from the font's own measures, so comparing two results compares width
// and line height along with the pixels. Anything drawn beyond the measured width is clipped and
// does not show up here.
Drawn Draw(const Font& font, const std::string& text) {
  Drawn d;
  d.width = font.MeasureWidth(text);
  d.height = font.LineHeight();
  d.pixels.assign(static_cast<std::size_t>(d.width) * d.height, Drawn::kPaper);
  font.DrawLine(rt::XrgbView(d.pixels, d.width, d.height), {0, 0}, text, 0);
  return d;
}

// How two pixel buffers differ: the count and the first differing pixel, or "" when equal.
std::string Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                       int width) {
  // Equal sizes are needed before the loop, which indexes both buffers with one counter. The width
  // serves only to turn an index into a position for the message.
  if (a.size() != b.size()) return "sizes differ";
  std::size_t count = 0, first = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The increment runs only for differing pixels because && stops early, and its old value is 0
    // just once, so first keeps the earliest index while count goes on.
    if (a[i] != b[i] && count++ == 0) first = i;
  }
  if (count == 0) return "";
  std::ostringstream s;
  // The remainder gives x and the quotient y: index 23 at width 10 is (3, 2). A zero width cannot
  // reach this division as long as it is the buffers' real width, since such buffers are empty and
  // returned above.
  s << count << " pixels differ, first at (" << first % width << ", " << first / width
    << "): " << std::hex << a[first] << " vs " << b[first];
  return s.str();
}

std::string PictureDifference(const SpritePicture& a, const SpritePicture& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.frameCount() != b.frameCount()) {
    return "sizes or frame counts differ";
  }
  // The counts are known to be equal here, so two empty pictures match, and frame(0) is read only
  // when it exists. Later frames are not compared, which is enough for text pictures: they have
  // one.
  if (a.frameCount() == 0) return "";
  if (a.frame(0).colorKey != b.frame(0).colorKey) return "keys differ";
  return Difference(a.frame(0).pixels, b.frame(0).pixels, a.width());
}

// ---- Faces and fallbacks ----

TEST(Font, EveryFaceNameStillDrawsChinese) {
  // A known face without Chinese ("DejaVu Sans") takes the characters from the fallback face.
  for (const char* face : {"", "NoSuchFace123", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    const auto font = Make(Record(-12, face));
    const Drawn caption = Draw(*font, kCaption);
    EXPECT_GT(caption.width, 0);
    EXPECT_GT(caption.InkCount(), 100);
    // Two different characters drawn the same would both be the missing-glyph box.
    const Drawn gong = Draw(*font, kGong);
    const Drawn zhi = Draw(*font, kZhi);
    EXPECT_GT(gong.InkCount(), 0);
    // Glyphs of different widths give "sizes differ", which is also not empty and so rightly
    // counts as distinct.
    EXPECT_NE(Difference(gong.pixels, zhi.pixels, gong.width), "")
        << "distinct characters draw alike";
  }
}

TEST(Font, UnknownFaceIsTheEmptyFacesFallback) {
  // Not fontconfig's nearest stand-in for the name, which may lack Chinese.
  const Drawn unknown = Draw(*Make(Record(-12, "NoSuchFace123")), "Hello");
  const Drawn empty = Draw(*Make(Record(-12)), "Hello");
  EXPECT_EQ(Difference(unknown.pixels, empty.pixels, empty.width), "");
}

TEST(Font, DefaultGuiIsTheTwelvePixelFallbackFace) {
  const auto gui = Font::DefaultGui();
  ASSERT_TRUE(gui);
  EXPECT_EQ(gui->record().height, -12);
  EXPECT_EQ(gui->record().weight, 400);
  EXPECT_TRUE(gui->record().faceName.empty());
  const auto same = Make(Record(-12));
  EXPECT_EQ(gui->LineHeight(), same->LineHeight());
  // The width of 1 affects only the failure message, where the second coordinate then is the plain
  // pixel index.
  EXPECT_EQ(Difference(Draw(*gui, kCaption).pixels, Draw(*same, kCaption).pixels, 1), "");
}

// ---- Sizes ----

TEST(Font, CellHeightIsExactAndCharacterHeightIsTheEm) {
  for (std::int32_t h : {1, 12, 13, 30, 100}) {
    EXPECT_EQ(Make(Record(h))->LineHeight(), h) << "cell height " << h;
    EXPECT_EQ(Make(Record(h, "DejaVu Sans"))->LineHeight(), h) << "cell height " << h;
  }
  const auto em12 = Make(Record(-12));
  const auto cell12 = Make(Record(12));
  const auto zero = Make(Record(0));
  // The cell of a 12-pixel em is taller than 12: ascent + descent exceed the em.
  EXPECT_GT(em12->LineHeight(), 12);
  // A 12-pixel cell has to hold ascent and descent together, so its em is smaller than 12 and the
  // same text comes out narrower.
  EXPECT_GT(em12->MeasureWidth("Hello"), cell12->MeasureWidth("Hello"));
  EXPECT_EQ(zero->LineHeight(), em12->LineHeight());
  EXPECT_EQ(zero->MeasureWidth(kCaption), em12->MeasureWidth(kCaption));
  // Twice the em, about twice the width.
  const int w12 = em12->MeasureWidth("Hello world");
  const int w24 = Make(Record(-24))->MeasureWidth("Hello world");
  // Whole-pixel widths need not scale exactly, so a fifth of the smaller width is allowed either
  // way: if w12 is 60, w24 may be 108 to 132.
  EXPECT_NEAR(w24, 2 * w12, w12 / 5);
}

TEST(Font, WidthAsksForTheAverageCharacterWidth) {
  FontRecord narrow = Record(-16, "DejaVu Sans");
  narrow.width = 4;
  FontRecord wide = narrow;
  wide.width = 16;
  const int n = Make(narrow)->MeasureWidth("Hello world");
  const int d = Make(Record(-16, "DejaVu Sans"))->MeasureWidth("Hello world");
  const int w = Make(wide)->MeasureWidth("Hello world");
  EXPECT_LT(n, d);
  EXPECT_GT(w, d);
  EXPECT_EQ(Make(narrow)->LineHeight(), Make(Record(-16, "DejaVu Sans"))->LineHeight())
      << "the width leaves the height alone";
}

TEST(Font, ExtremeRecordsMakeAUsableFont) {
  struct Case {
    std::int32_t height, width, weight;
  };
  // The order is height, width, weight. INT_MIN is the hard one for height and width, as its
  // magnitude does not fit in an int and a plain negation would overflow.
  const Case cases[] = {{INT_MIN, 0, 0},      {INT_MAX, INT_MAX, INT_MAX}, {-12, INT_MIN, -5},
                        {-12, 0, INT_MIN},    {-1, 1, 1000}};
  for (const Case& c : cases) {
    FontRecord r = Record(c.height, "", c.weight);
    r.width = c.width;
    const auto font = Make(r);
    EXPECT_GT(font->LineHeight(), 0) << c.height;
    EXPECT_LE(font->LineHeight(), 4 * rt::kMaxFontPixelSize) << c.height;
    EXPECT_GE(font->MeasureWidth("Ab"), 0) << c.height;
  }
  EXPECT_EQ(Make(Record(-12))->MeasureWidth(""), 0);
}

// ---- Styles ----

TEST(Font, BoldIsWiderAndHeavier) {
  // The fallback face has no bold, so it is emboldened; DejaVu Sans has a real bold face.
  for (const char* face : {"", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    const auto normal = Make(Record(-16, face, 400));
    const auto bold = Make(Record(-16, face, 700));
    const Drawn n = Draw(*normal, "Hello world");
    const Drawn b = Draw(*bold, "Hello world");
    EXPECT_GT(b.width, n.width);
    // At least a tenth more ink is asked for, in integer arithmetic: with 200 ink pixels in the
    // normal face, bold needs more than 220.
    EXPECT_GT(b.InkCount(), n.InkCount() * 11 / 10);
    EXPECT_EQ(bold->LineHeight(), normal->LineHeight());
  }
}

TEST(Font, ItalicLeansToTheRight) {
  // The mean ink column of an upright stroke moves right from its bottom rows to its top rows.
  const auto lean = [](const Drawn& d) {
    // Row 0 is at the top, so y < height / 2 is the upper half. Each half sums its ink columns and
    // counts them; the result is the difference of the two means, for example 9.0 above and 6.5
    // below gives a lean of 2.5. The max with 1 keeps a half without ink from dividing by zero.
    double top = 0, bottom = 0;
    int topN = 0, bottomN = 0;
    for (int y = 0; y < d.height; ++y) {
      for (int x = 0; x < d.width; ++x) {
        if (!d.Ink(x, y)) continue;
        (y < d.height / 2 ? top : bottom) += x;
        ++(y < d.height / 2 ? topN : bottomN);
      }
    }
    return top / std::max(topN, 1) - bottom / std::max(bottomN, 1);
  };
  FontRecord italic = Record(-32);
  italic.italic = 1;
  const double upright = lean(Draw(*Make(Record(-32)), "l"));
  const double leaning = lean(Draw(*Make(italic), "l"));
  EXPECT_LT(std::abs(upright), 1.0);
  EXPECT_GT(leaning, upright + 1.5);
}

TEST(Font, UnderlineAndStrikeOutAddFullRows) {
  for (const char* face : {"", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    FontRecord plain = Record(-16, face);
    FontRecord under = plain;
    under.underline = 1;
    FontRecord strike = plain;
    strike.strikeOut = 1;
    const Drawn p = Draw(*Make(plain), "ace");
    const Drawn u = Draw(*Make(under), "ace");
    const Drawn s = Draw(*Make(strike), "ace");
    ASSERT_EQ(p.width, u.width);
    // The gaps between the letters leave paper in each row, so a full row in the other two
    // drawings can come only from their line.
    EXPECT_TRUE(p.FullRows().empty());
    // These two must stop the test when they fail, because front() and back() on an empty vector
    // are undefined.
    ASSERT_FALSE(u.FullRows().empty());
    ASSERT_FALSE(s.FullRows().empty());
    // The strike-out crosses the letters' middle, the underline lies below them.
    const int ascent = p.height * 3 / 4;
    // Three quarters of the height stands in for the baseline: in a 20-pixel line the strike-out
    // must end above row 15, and the underline must start below row 10.
    EXPECT_LT(s.FullRows().back(), ascent);
    EXPECT_GE(u.FullRows().front(), s.FullRows().back());
    EXPECT_GT(u.FullRows().front(), p.height / 2);
    // Full-coverage rows are exactly the text colour.
    EXPECT_EQ(u.pixels[static_cast<std::size_t>(u.FullRows().front()) * u.width], 0u);
  }
}

// ---- Drawing ----

TEST(CoverageBlend, StraightOverRoundedWithTheTopByteCleared) {
  struct Case {
    std::uint32_t dst, color, coverage, want;
  };
  // Each channel moves from dst towards color by coverage / 255 and is rounded to the nearest
  // value: 174.9 becomes 175, which is 0xAF, where truncation would give 0xAE.
  const Case cases[] = {
      {0x00FFFFFF, 0x000000, 255, 0x00000000},  // full coverage is the colour
      {0xFF123456, 0x000000, 0, 0x00123456},    // no coverage keeps the colour, clears T
      {0x00FFFFFF, 0x000000, 128, 0x007F7F7F},  // 255 - 128
      {0x00000000, 0x0000FF, 1, 0x00000001},    // 255 / 255
      {0x00000000, 0x000064, 128, 0x00000032},  // 100 * 128 / 255 = 50.2
      {0x000000C8, 0x000064, 64, 0x000000AF},   // 200 - 100 * 64 / 255 = 174.9
      {0x00102030, 0x00A0B0C0, 255, 0x00A0B0C0},
  };
  for (const Case& c : cases) {
    // The colour comes first in the call, while a Case lists the destination first.
    EXPECT_EQ(rt::BlendOver(c.color, c.dst, c.coverage), c.want)
        << std::hex << c.dst << " " << c.color << " " << std::dec << c.coverage;
  }
}

TEST(Font, DrawLineStaysInsideTheSurfaceAndClearsTouchedTopBytes) {
  // A 10 x 12 surface inside a 16 x 20 buffer: columns 10-15 and rows 12-19 must stay as they are.
  constexpr std::uint32_t kSentinel = 0xFF808080u;
  // The stride counts pixels, not bytes, so row y starts at y * 16 and the last 6 pixels of each
  // surface row lie outside it.
  constexpr int kW = 10, kH = 12, kStride = 16, kRows = 20;
  const auto font = Make(Record(-16));
  struct Case {
    int x, top;
  };
  // The first two positions cut the text at the left and top, then at the right and bottom; the
  // others lie wholly outside. Halving the int limits leaves room to add glyph offsets without
  // overflow.
  for (const Case c : {Case{-3, -4}, Case{4, 6}, Case{-1000, 0}, Case{1000, 1000},
                       Case{INT_MIN / 2, INT_MAX / 2}}) {
    std::vector<std::uint32_t> buffer(kStride * kRows, kSentinel);
    font->DrawLine(rt::XrgbView(buffer, kW, kH, kStride), {c.x, c.top}, "WWWW", 0x00123456);
    int touched = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kStride; ++x) {
        const std::uint32_t p = buffer[y * kStride + x];
        if (x >= kW || y >= kH) {
          ASSERT_EQ(p, kSentinel) << "outside the surface at (" << x << ", " << y << ")";
        } else if (p != kSentinel) {
          // Any touched pixel shows up here, even one with no coverage, since the sentinel's top
          // byte is 0xFF and touching clears it.
          ++touched;
          EXPECT_EQ(p >> 24, 0u) << "T of a touched pixel";
        }
      }
    }
    if (c.x == -3 || c.x == 4) {
      EXPECT_GT(touched, 0) << c.x;
    } else {
      EXPECT_EQ(touched, 0) << c.x;
    }
  }
  font->DrawLine(rt::XrgbView(), {0, 0}, "W", 0);  // no surface: nothing happens
}

TEST(Font, IsSafeToShareAcrossThreads) {
  const auto font = Make(Record(-14));
  const Drawn want = Draw(*font, kCaption);
  std::vector<std::thread> threads;
  // The slots exist before any thread starts, so the vector never reallocates, and each thread
  // writes only its own string. They are read after the joins, which also keeps every variable
  // captured by reference alive long enough.
  std::vector<std::string> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    // The index is captured by value because the loop changes t while the threads already run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const Drawn got = Draw(*font, kCaption);
        if (std::string d = Difference(got.pixels, want.pixels, want.width); !d.empty()) {
          results[t] = d;
          return;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, "");
}

// ---- RenderText ----

TEST(RenderText, LinesAndPictureSize) {
  const auto font = Make(Record(12));  // a 12-pixel cell makes every height exact
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one letter", "a", {"a"}},
      {"CR LF then a final LF", "a\r\nb\n", {"a", "b"}},
      {"two LFs in a row", "a\n\nb", {"a", "", "b"}},
      {"a final LF starts no line", "Wide\n", {"Wide"}},
      {"a leading LF", "\nab", {"", "ab"}},
      {"the widest line counts", "i\nWWW\nii", {"i", "WWW", "ii"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SpritePicture p;
    ASSERT_TRUE(p.RenderText(c.text, font.get(), 0));
    int width = 0;
    for (const std::string& line : c.lines) width = std::max(width, font->MeasureWidth(line));
    const int n = static_cast<int>(c.lines.size());
    EXPECT_EQ(p.width(), width);
    // Two pixels separate neighbouring lines and none follow the last: three lines give 36 + 4 =
    // 40, one line gives 12.
    EXPECT_EQ(p.height(), 12 * n + 2 * (n - 1));
    ASSERT_EQ(p.frameCount(), 1);
    EXPECT_EQ(p.frame(0).delayMs, 0);
  }
}

TEST(RenderText, CarriageReturnBeforeLineFeedIsDropped) {
  const auto font = Make(Record(-12));
  SpritePicture crlf, lf;
  ASSERT_TRUE(crlf.RenderText("AB\r\nC", font.get(), 0));
  ASSERT_TRUE(lf.RenderText("AB\nC", font.get(), 0));
  EXPECT_EQ(PictureDifference(crlf, lf), "");
}

TEST(RenderText, EmptyMiddleLineIsBlankButAsHighAsTheFont) {
  const auto font = Make(Record(-12));
  const int lh = font->LineHeight();
  SpritePicture p;
  ASSERT_TRUE(p.RenderText("W\n\nW", font.get(), 0x0000FF));
  ASSERT_EQ(p.height(), 3 * lh + 4);
  // Frame pixels are in converted form, so the background colour has to go through ColorToPixel
  // before it can be compared with them.
  const std::uint32_t bg = ColorToPixel(0xFFFFFF);
  const auto row = [&](int y) {
    return std::vector<std::uint32_t>(p.frame(0).pixels.begin() + y * p.width(),
                                      p.frame(0).pixels.begin() + (y + 1) * p.width());
  };
  const auto hasInk = [&](int from, int to) {
    for (int y = from; y < to; ++y) {
      for (std::uint32_t px : row(y)) {
        if (px != bg) return true;
      }
    }
    return false;
  };
  // With a line height of 14, rows 0-13 hold the first W, rows 14-31 must be blank and rows 32-45
  // hold the last one, which fills the height of 46 exactly.
  EXPECT_TRUE(hasInk(0, lh));
  EXPECT_FALSE(hasInk(lh, 2 * lh + 4)) << "the gap, the empty line and the gap";
  EXPECT_TRUE(hasInk(2 * lh + 4, 3 * lh + 4));
}

TEST(RenderText, BackgroundKeyAndSolidTextColour) {
  const auto font = Make(Record(-12));
  struct Case {
    std::uint32_t textColor, background;
  };
  // Only pure white text switches the background to black; 0xFEFFFF, one step away, still gets
  // white. The last row checks that a set top byte does not change the choice.
  const Case cases[] = {
      {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0x0000FF, 0xFFFFFF},
      {0xFEFFFF, 0xFFFFFF}, {0x123456, 0xFFFFFF}, {0xFF000000, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.textColor);
    SpritePicture p;
    ASSERT_TRUE(p.RenderText(kCaption, font.get(), c.textColor));
    EXPECT_EQ(p.frame(0).colorKey, c.background);
    const std::uint32_t bg = ColorToPixel(c.background);
    const std::uint32_t ink = ColorToPixel(c.textColor);
    std::size_t inkCount = 0, other = 0, firstOther = 0;
    for (std::size_t i = 0; i < p.frame(0).pixels.size(); ++i) {
      const std::uint32_t px = p.frame(0).pixels[i];
      // No blended edge shades are allowed: with a colour key they would remain as a fringe of the
      // background colour around the letters.
      if (px == ink) {
        ++inkCount;
      } else if (px != bg && other++ == 0) {
        firstOther = i;
      }
    }
    EXPECT_EQ(other, 0u) << "pixels neither background nor text, first at index " << firstOther;
    EXPECT_GT(inkCount, 100u);
    // Ink on more than half the picture would mean that text and background had been swapped or
    // the glyphs filled solid.
    EXPECT_LT(inkCount, p.frame(0).pixels.size() / 2);
  }
}

TEST(RenderText, NothingToDrawLeavesThePictureEmpty) {
  const auto font = Make(Record(-12));
  struct Case {
    const char* why;
    std::string text;
  };
  const Case cases[] = {
      {"empty text", ""},
      {"one final line feed: one empty line, 0 wide", "\n"},
      {"only empty lines", "\n\r\n\n"},
      // A side may be long, but this one row of text (about 2.7 million pixels wide) holds
      // more pixels than any picture may.
      {"more pixels than any picture may hold", std::string(250000, 'W')},
  };
  for (const Case& c : cases) {
    SpritePicture p;
    // The picture is filled first, so that the checks below can tell a cleared picture from one
    // that was never drawn.
    ASSERT_TRUE(p.RenderText("x", font.get(), 0));
    EXPECT_FALSE(p.RenderText(c.text, font.get(), 0)) << c.why;
    EXPECT_TRUE(p.empty()) << c.why << ": the old content is gone too";
    EXPECT_EQ(p.width(), 0) << c.why;
  }
}

TEST(RenderText, BrokenUtf8StillRenders) {
  SpritePicture p;
  // FF and FE never occur in UTF-8, and the final two bytes begin a three-byte character that is
  // cut short. The literal is split before "a" because the hex escape would otherwise take that
  // letter as another digit.
  EXPECT_TRUE(p.RenderText("\xFF\xFE" "a\xE5\x85", nullptr, 0));
}

TEST(RenderText, NoFontMeansTheDefaultGuiFont) {
  SpritePicture none, gui;
  ASSERT_TRUE(none.RenderText(kCaption, nullptr, 0));
  // The temporary shared_ptr lives until the full expression ends, so the raw pointer stays valid
  // for the whole call.
  ASSERT_TRUE(gui.RenderText(kCaption, Font::DefaultGui().get(), 0));
  EXPECT_EQ(PictureDifference(none, gui), "");
}

TEST(LoadContent, TextIsRenderedAndTheBytesIgnored) {
  const std::vector<std::uint8_t> garbage = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 2, 3};
  const auto font = Make(Record(-12));
  SpritePicture text, viaContent;
  ASSERT_TRUE(text.RenderText("Hi", font.get(), 0x00FF00));
  ASSERT_TRUE(viaContent.LoadContent(garbage, sprite::kNoColorKey, true, "Hi", font.get(),
                                     0x00FF00));
  EXPECT_EQ(PictureDifference(viaContent, text), "");
  // This picture still holds "Hi" from the call above, so the empty() check that follows also
  // proves that a failed load discards the old content.
  EXPECT_FALSE(viaContent.LoadContent(garbage, sprite::kNoColorKey, true, "", font.get(), 0))
      << "no text: the (undecodable) bytes are loaded";
  EXPECT_TRUE(viaContent.empty());
}

}  // namespace
