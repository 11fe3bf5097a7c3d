// The GIF decoder frame by frame against giflib's records composed by the same rules
// (support/giflib_frames.h), on GIFs made by the test encoder that exercise every feature.
//
// Each case also states how many frames the rules settle and whether giflib defines the whole
// file, so that a wrong reference cannot pass unnoticed: where giflib refuses what the rules
// accept (a cut image), only the frames before it are compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sprite/gif_decoder.h"
#include "sprite/pixel.h"
#include "support/gif_encoder.h"
#include "support/giflib_compare.h"
#include "support/giflib_frames.h"
#include "support/pixel_compare.h"

namespace {

using sprite::kNoColorKey;
using testgif::GifImage;
using testgif::GifWriter;
using testgif::ImageAt;
using testgif::GraphicControl;
using testgif::Rgb;
using Bytes = std::vector<std::uint8_t>;

// n distinct colours (red runs 0..n-1), so that only the transparent index has its colour.
std::vector<Rgb> Palette(int n) {
  std::vector<Rgb> out;
  for (int i = 0; i < n; ++i) {
    // Red is the index itself, so entries stay distinct up to 256. Blue wraps at 256: index 37
    // gives 259 & 0xFF = 3, which is harmless because red already tells the entries apart.
    out.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                   static_cast<std::uint8_t>((i * 7) & 0xFF)});
  }
  return out;
}

// Another set of n distinct colours, for local tables: green runs 0..n-1.
std::vector<Rgb> LocalPalette(int n) {
  std::vector<Rgb> out;
  for (int i = 0; i < n; ++i) {
    // With up to 64 entries no colour here equals one of Palette's. There red + green is 255 for
    // each entry, while here the sum runs from 200 to 232 (index 63: 169 + 63). A decoder that
    // reads the wrong table therefore shows up in every pixel it colours.
    out.push_back({static_cast<std::uint8_t>(200 - i / 2), static_cast<std::uint8_t>(i),
                   static_cast<std::uint8_t>(90 + i / 3)});
  }
  return out;
}

// Gradients crossed by a ring: runs and repeats of varied lengths, as real pictures give.
std::vector<std::uint8_t> Scene(int w, int h, int colors, int phase = 0) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // phase moves the ring sideways and also shifts the indices below, so images of one
      // animation differ even where they overlap. Callers pass zero or more; a negative value
      // could make v negative, and the remainder with it.
      const int dx = x - w / 2 - phase, dy = y - h / 2;
      // The bounds are integer quotients of the width: for w = 24 the ring takes squared distances
      // 24 to 63 (576 / 25 = 23, 576 / 9 = 64, both excluded). At widths of 5 or less no pixel
      // meets both bounds and only the gradient is left.
      const bool ring = dx * dx + dy * dy < (w * w) / 9 && dx * dx + dy * dy > (w * w) / 25;
      const int v = ring ? (x * y + phase) : ((x * 3 + y * 5) / 4 + phase);
      // The remainder keeps each index below colors, so colors must not exceed the table the image
      // uses, nor 256, or the cast would lose bits.
      out[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v % colors);
    }
  }
  return out;
}

// Pseudo-random indices: almost no repeats, so the code table fills fast.
std::vector<std::uint8_t> Noise(int w, int h, int colors) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  // The seed is fixed, so each run encodes the same bytes and a failure can be repeated.
  std::uint32_t s = 12345;
  for (auto& v : out) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The value comes from
    // bit 16 upwards because the low bits of such a generator repeat after very short periods.
    s = s * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>((s >> 16) % static_cast<std::uint32_t>(colors));
  }
  return out;
}

// One GIF and what is expected of it. The file is built only when CheckCase calls make, so make
// must own whatever it needs: it runs after Cases() has returned.
struct Case {
  std::string name;
  std::function<Bytes()> make;
  int frames;        // frames the rules settle (and the decoder must give at least)
  bool giflibExact;  // giflib defines the whole file: the frame count must match too
  // The key settings go unchanged to both the reference and the decoder, so both compose under the
  // same key.
  std::uint32_t keyColor = kNoColorKey;
  bool autoKey = false;
};

// A three-image animation whose middle image is disposed with `disposal`.
Bytes Disposal(int disposal) {
  GifWriter gif(24, 20, Palette(64));
  gif.Control({0, false, 0, 3}).Image(ImageAt(0, 0, 24, 20, Scene(24, 20, 64)));
  // The middle image covers x 4..15, y 3..12 and the last one x 8..19, y 6..15. What disposal did
  // to the canvas is then visible in the part left uncovered, and also through the last image's
  // transparent pixels (index 5).
  gif.Control({disposal, true, 5, 4}).Image(ImageAt(4, 3, 12, 10, Scene(12, 10, 64, 2)));
  gif.Control({0, true, 5, 5}).Image(ImageAt(8, 6, 12, 10, Scene(12, 10, 64, 5)));
  return gif.Trailer().bytes();
}

// The palette has exactly 2^bits entries and the scene draws its indices from that range, so with
// bits = 3 the indices are 0..7 and each has a colour. Cases() passes 2 to 8, the range GIF allows
// for 8-bit indices.
Bytes MinCodeSize(int bits) {
  GifWriter gif(19, 11, Palette(1 << bits));
  GifImage image = ImageAt(0, 0, 19, 11, Scene(19, 11, 1 << bits));
  image.minCodeSize = bits;
  return gif.Image(image).Trailer().bytes();
}

// Only the splitting of the compressed data changes with size, so the decoded picture must be the
// same for each. The length is stored in one byte, which makes 255 the largest size.
Bytes SubBlocks(int size) {
  GifWriter gif(40, 30, Palette(256));
  GifImage image = ImageAt(0, 0, 40, 30, Scene(40, 30, 256));
  image.subBlockSize = size;
  return gif.Image(image).Trailer().bytes();
}

// Interlaced rows are stored in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
// then the odd ones. A height of 37 gives passes of 5, 5, 9 and 18 rows.
Bytes Interlaced(int w, int h) {
  GifWriter gif(w, h, Palette(32));
  GifImage image = ImageAt(0, 0, w, h, Scene(w, h, 32));
  image.interlaced = true;
  return gif.Image(image).Trailer().bytes();
}

// Builds the table of cases: hand-written ones first, then those generated over a range of sizes.
// A new case must state its settled frame count and whether giflib agrees on the whole file, since
// CheckCase asserts both before it looks at the decoder.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"single image, no control: 50 ms",
       [] {
         return GifWriter(33, 21, Palette(256))
             .Image(ImageAt(0, 0, 33, 21, Scene(33, 21, 256)))
             .Trailer()
             .bytes();
       },
       1, true},
      {"gif87a, image smaller than the screen leaves the rest empty",
       [] {
         return GifWriter(30, 30, Palette(16), false)
             .Image(ImageAt(10, 10, 12, 9, Scene(12, 9, 16)))
             .Trailer()
             .bytes();
       },
       1, true},
      {"local palettes and the global one in turn",
       [] {
         GifWriter gif(20, 16, Palette(128));
         gif.Control({1, false, 0, 7}).Image(ImageAt(0, 0, 20, 16, Scene(20, 16, 128)));
         GifImage local = ImageAt(2, 2, 15, 11, Scene(15, 11, 64, 3));
         local.localPalette = LocalPalette(64);
         gif.Control({1, false, 0, 2}).Image(local);
         // This image has neither a control nor a local table, so it must go back to the global
         // table and not keep the one of the image before.
         gif.Image(ImageAt(5, 1, 9, 9, Scene(9, 9, 128, 4)));
         return gif.Trailer().bytes();
       },
       3, true},
      {"transparency over earlier frames; local table gives the transparent colour",
       [] {
         GifWriter gif(18, 14, Palette(32));
         gif.Image(ImageAt(0, 0, 18, 14, Scene(18, 14, 32)));
         gif.Control({0, true, 3, 0}).Image(ImageAt(3, 2, 12, 10, Scene(12, 10, 8, 1)));
         GifImage local = ImageAt(0, 0, 18, 14, Scene(18, 14, 16, 2));
         local.localPalette = LocalPalette(16);
         // Index 9 must be looked up in this image's local table. The global entry 9 is a
         // different colour, which none of this image's pixels has.
         gif.Control({0, true, 9, 0}).Image(local);
         return gif.Trailer().bytes();
       },
       3, true},
      {"transparent colour shared by two indices: both keep the canvas",
       [] {
         std::vector<Rgb> palette = Palette(16);
         // Transparency goes by colour, not by index: index 4 is named transparent below, and
         // index 11 now has the same colour (4, 251, 28), so pixels of both must show the first
         // image's index 7.
         palette[11] = palette[4];
         GifWriter gif(16, 8, palette);
         gif.Image(ImageAt(0, 0, 16, 8, std::vector<std::uint8_t>(128, 7)));
         gif.Control({0, true, 4, 0}).Image(ImageAt(0, 0, 16, 8, Scene(16, 8, 16)));
         return gif.Trailer().bytes();
       },
       2, true},
      {"disposal 0", [] { return Disposal(0); }, 3, true},
      {"disposal 1", [] { return Disposal(1); }, 3, true},
      {"disposal 2 restores what was under the image", [] { return Disposal(2); }, 3, true},
      {"disposal 3", [] { return Disposal(3); }, 3, true},
      {"disposal 2 of the first image restores the empty canvas",
       [] {
         GifWriter gif(12, 12, Palette(8));
         gif.Control({2, false, 0, 1}).Image(ImageAt(2, 2, 8, 8, Scene(8, 8, 8)));
         // The image covers the whole canvas with index 0 transparent, so wherever it uses 0 the
         // canvas left by the disposal shows through.
         gif.Control({0, true, 0, 1}).Image(ImageAt(0, 0, 12, 12, Scene(12, 12, 8, 1)));
         return gif.Trailer().bytes();
       },
       2, true},
      {"no control on the second image: transparency and delay inherited, disposal not",
       [] {
         GifWriter gif(16, 16, Palette(16));
         gif.Control({0, false, 0, 0}).Image(ImageAt(0, 0, 16, 16, Scene(16, 16, 16)));
         gif.Control({3, true, 2, 7}).Image(ImageAt(2, 2, 10, 10, Scene(10, 10, 16, 1)));
         // Index 2 stays transparent and the delay stays 7, but disposal 3 does not carry over.
         // The next image covers only x and y 0..5, so most of this one remains in view and a
         // wrongly inherited disposal would show.
         gif.Image(ImageAt(4, 4, 10, 10, Scene(10, 10, 16, 3)));
         gif.Image(ImageAt(0, 0, 6, 6, Scene(6, 6, 16, 5)));
         return gif.Trailer().bytes();
       },
       4, true},
      {"several controls before one image: the last one counts",
       [] {
         GifWriter gif(10, 10, Palette(8));
         gif.Image(ImageAt(0, 0, 10, 10, Scene(10, 10, 8)));
         // The two controls differ in delay (40 and 6) and in transparency, so both using the
         // first and mixing the two give a different frame.
         gif.Control({0, false, 0, 40}).Control({0, true, 1, 6});
         gif.Image(ImageAt(0, 0, 10, 10, Scene(10, 10, 8, 2)));
         return gif.Trailer().bytes();
       },
       2, true},
      {"full table without a clear code",
       [] {
         GifWriter gif(96, 80, Palette(256));
         // The LZW table holds 4096 codes, of which 256 pixel values and two control codes take
         // 258. The 3838 left are used up well before the end of these 7680 pixels, so the rest
         // must be decoded with a table that no longer grows.
         GifImage image = ImageAt(0, 0, 96, 80, Noise(96, 80, 256));
         image.lzw.clearWhenFull = false;
         return gif.Image(image).Trailer().bytes();
       },
       1, true},
      {"full table without a clear code, 2-bit codes",
       [] {
         GifWriter gif(200, 160, Palette(4));
         // With four values runs repeat far more and one code stands for several pixels, so it
         // takes a much larger picture, 32000 pixels, to fill the table.
         GifImage image = ImageAt(0, 0, 200, 160, Noise(200, 160, 4));
         image.lzw.clearWhenFull = false;
         return gif.Image(image).Trailer().bytes();
       },
       1, true},
      {"clear codes whenever the table is full",
       [] {
         return GifWriter(128, 64, Palette(256))
             .Image(ImageAt(0, 0, 128, 64, Noise(128, 64, 256)))
             .Trailer()
             .bytes();
       },
       1, true},
      {"no clear code at the start",
       [] {
         GifWriter gif(20, 20, Palette(32));
         GifImage image = ImageAt(0, 0, 20, 20, Scene(20, 20, 32));
         image.lzw.clearFirst = false;
         return gif.Image(image).Trailer().bytes();
       },
       1, true},
      {"comment, application and plain text blocks are stepped over",
       [] {
         GifWriter gif(12, 10, Palette(8));
         const std::vector<std::uint8_t> loop = {1, 0, 0};
         gif.Application("NETSCAPE2.0", loop).Comment("made for a test");
         gif.Image(ImageAt(0, 0, 12, 10, Scene(12, 10, 8)));
         // 300 bytes do not fit one sub-block of at most 255, so the comment spans at least two
         // (255 + 45) and must be followed to its terminator.
         gif.PlainText("hi").Comment(std::string(300, 'c'));
         gif.Control({0, false, 0, 9}).Image(ImageAt(1, 1, 5, 5, Scene(5, 5, 8, 1)));
         return gif.Trailer().bytes();
       },
       2, true},
      {"image partly outside the screen is cut off",
       [] {
         GifWriter gif(16, 12, Palette(16));
         gif.Image(ImageAt(0, 0, 16, 12, Scene(16, 12, 16)));
         // Columns 10..21 and rows 7..15 are stored, but only 6 columns and 5 rows lie on the 16 x
         // 12 screen. The hidden pixels must still be consumed, or the following rows would shift.
         gif.Image(ImageAt(10, 7, 12, 9, Scene(12, 9, 16, 2)));
         return gif.Trailer().bytes();
       },
       2, true},
      {"autoKey of a never-painted top-left pixel is white",
       [] {
         return GifWriter(14, 14, Palette(16))
             .Image(ImageAt(3, 3, 8, 8, Scene(8, 8, 16)))
             .Trailer()
             .bytes();
       },
       1, true, kNoColorKey, true},
      {"autoKey follows the top-left pixel from frame to frame",
       [] {
         GifWriter gif(14, 14, Palette(16));
         gif.Image(ImageAt(3, 3, 8, 8, Scene(8, 8, 16)));
         // This image paints the top-left pixel with index 1, so the key changes from white in the
         // first frame to the colour (1, 254, 7) in the second.
         gif.Image(ImageAt(0, 0, 4, 4, Scene(4, 4, 16, 1)));
         return gif.Trailer().bytes();
       },
       2, true, kNoColorKey, true},
      {"a fixed key colour goes to every frame", [] { return Disposal(1); }, 3, true, 0x00123456u,
       false},
      {"no trailer: the frames up to the end of the data",
       [] {
         GifWriter gif(10, 10, Palette(8));
         gif.Image(ImageAt(0, 0, 10, 10, Scene(10, 10, 8)));
         // bytes() is taken without Trailer(), so the data stops right after the second image, and
         // both images still count.
         return gif.Image(ImageAt(2, 2, 4, 4, Scene(4, 4, 8, 1))).bytes();
       },
       2, true},
      {"an unknown extension label ends the frames before it",
       [] {
         GifWriter gif(10, 10, Palette(8));
         gif.Image(ImageAt(0, 0, 10, 10, Scene(10, 10, 8)));
         // The block is well formed: introducer, label, a sub-block of two bytes and the
         // terminator. It could be stepped over by its lengths, yet the rules stop at the label,
         // so the image after it does not count.
         const std::vector<std::uint8_t> unknown = {0x21, 0x99, 0x02, 0xAA, 0xBB, 0x00};
         gif.Raw(unknown).Image(ImageAt(2, 2, 4, 4, Scene(4, 4, 8, 1)));
         return gif.Trailer().bytes();
       },
       1, true},
      {"an unknown block byte ends the frames",
       [] {
         GifWriter gif(10, 10, Palette(8));
         gif.Image(ImageAt(0, 0, 10, 10, Scene(10, 10, 8)));
         // The byte is none of those that open a GIF block: 0x21 for an extension, 0x2C for an
         // image, 0x3B for the trailer.
         const std::vector<std::uint8_t> junk = {0x55};
         gif.Raw(junk).Image(ImageAt(2, 2, 4, 4, Scene(4, 4, 8, 1)));
         return gif.Trailer().bytes();
       },
       1, true},
      // giflib fails a cut image where the rules leave its end to the decoder: the frames
      // before it are compared, what the decoder makes of the cut one is not.
      {"second image cut short",
       [] {
         GifWriter gif(40, 30, Palette(64));
         gif.Control({0, false, 0, 4}).Image(ImageAt(0, 0, 40, 30, Scene(40, 30, 64)));
         // Noise hardly compresses: 1200 pixels of 64 values need far more than 200 bytes, so the
         // cut surely falls inside the image data.
         GifImage cut = ImageAt(0, 0, 40, 30, Noise(40, 30, 64));
         cut.cutDataAt = 200;
         return gif.Image(cut).bytes();
       },
       1, false},
      {"first image cut short: nothing settled",
       [] {
         GifWriter gif(40, 30, Palette(64));
         GifImage cut = ImageAt(0, 0, 40, 30, Noise(40, 30, 64));
         cut.cutDataAt = 100;
         return gif.Image(cut).bytes();
       },
       0, false},
  };
  // Cases our rules leave open: the frames before the open point are still compared.
  cases.push_back({"disposed image reaching beyond the screen: later frames not settled",
                   [] {
                     GifWriter gif(12, 10, Palette(16));
                     gif.Image(ImageAt(0, 0, 12, 10, Scene(12, 10, 16)));
                     // The image spans x 6..15 and y 5..12 on a 12 x 10 screen. Its own frame is
                     // settled; the one after its disposal is not, hence two frames out of three.
                     gif.Control({2, false, 0, 2}).Image(ImageAt(6, 5, 10, 8, Scene(10, 8, 16, 1)));
                     gif.Control({0, false, 0, 2}).Image(ImageAt(0, 0, 4, 4, Scene(4, 4, 16, 2)));
                     return gif.Trailer().bytes();
                   },
                   2, false});
  cases.push_back({"index beyond a local table: that frame not settled",
                   [] {
                     GifWriter gif(8, 8, Palette(64));
                     gif.Image(ImageAt(0, 0, 8, 8, Scene(8, 8, 64)));
                     GifImage local = ImageAt(0, 0, 8, 8, Scene(8, 8, 32, 1));
                     local.localPalette = LocalPalette(4);
                     // A code size of 5 lets all 32 indices be written although the local table
                     // has 4 colours, so the LZW data is valid and only the colour lookup has no
                     // answer.
                     local.minCodeSize = 5;
                     gif.Image(local);
                     return gif.Trailer().bytes();
                   },
                   1, false});
  cases.push_back({"interlaced animation with local tables, transparency and an image off screen",
                   [] {
                     GifWriter gif(30, 26, Palette(128));
                     gif.Control({1, false, 0, 3}).Image(ImageAt(0, 0, 30, 26, Scene(30, 26, 128)));
                     for (int i = 1; i < 5; ++i) {
                       GifImage image = ImageAt(i * 3, i * 2, 17, 13, Scene(17, 13, 32, i));
                       image.interlaced = true;
                       if (i % 2 == 0) image.localPalette = LocalPalette(32);
                       // The four images go through disposals 1, 2, 3 and 0, each with a
                       // transparent index of its own, and the even ones use a local table. All
                       // stay on the screen: the last reaches x 28 and y 20.
                       gif.Control({i % 4, true, static_cast<std::uint8_t>(i), 4}).Image(image);
                     }
                     // The image lies wholly outside the 30 x 26 screen and changes no pixel, but
                     // it still counts as the sixth frame.
                     gif.Control({0, false, 0, 4}).Image(ImageAt(40, 40, 5, 5, Scene(5, 5, 128)));
                     return gif.Trailer().bytes();
                   },
                   6, true});
  cases.push_back({"third image cut inside its sub-block sizes",
                   [] {
                     GifWriter gif(20, 20, Palette(32));
                     gif.Image(ImageAt(0, 0, 20, 20, Scene(20, 20, 32)));
                     gif.Image(ImageAt(5, 5, 10, 10, Scene(10, 10, 32, 1)));
                     GifImage cut = ImageAt(0, 0, 20, 20, Noise(20, 20, 32));
                     cut.subBlockSize = 16;
                     // The cut position counts the length bytes too: each sub-block takes 1 + 16 =
                     // 17 bytes, so 51 bytes end exactly where the next length would stand.
                     cut.cutDataAt = 17 * 3;  // just after the third sub-block
                     return gif.Image(cut).bytes();
                   },
                   2, false});
  // The lambdas in these loops capture by value because they run after the loop variables are
  // gone.
  for (int bits = 2; bits <= 8; ++bits) {
    cases.push_back({"minimum code size " + std::to_string(bits),
                     [bits] { return MinCodeSize(bits); }, 1, true});
  }
  // The sizes cover a length byte before each data byte, an odd size that splits codes across
  // blocks, and the largest size with its neighbour.
  for (int size : {1, 7, 254, 255}) {
    cases.push_back({"sub-blocks of " + std::to_string(size) + " bytes",
                     [size] { return SubBlocks(size); }, 1, true});
  }
  // The first element spells out std::pair, which gives the list its type. Heights 1, 2 and 3
  // leave interlace passes empty: height 2 has rows only in the first and last. Height 5 is the
  // smallest that fills all four, and 9 is the first to put two rows in the first pass.
  for (auto [w, h] : {std::pair{13, 37}, {5, 1}, {5, 2}, {5, 3}, {5, 5}, {7, 8}, {3, 9}}) {
    cases.push_back({"interlaced " + std::to_string(w) + " x " + std::to_string(h),
                     [w, h] { return Interlaced(w, h); }, 1, true});
  }
  return cases;
}

// One case: the reference's own verdict first, then the decoder's frames against it.
void CheckCase(const Case& c) {
  const Bytes bytes = c.make();
  const giflib_ref::ComposedGif ref = giflib_ref::ComposeWithGiflib(bytes, c.keyColor, c.autoKey);
  // These two checks guard the expectation itself: a reference that settles fewer frames than
  // stated would otherwise compare less and still pass. A failed ASSERT leaves only this function,
  // so the remaining cases still run.
  ASSERT_EQ(ref.exact, c.giflibExact) << ref.note;
  ASSERT_EQ(ref.settledFrames, c.frames) << ref.note;

  const std::optional<sprite::SpritePicture> ours =
      sprite::DecodeGif(bytes, c.keyColor, c.autoKey).ToOptional();
  EXPECT_TRUE(giflib_ref::MatchesGiflib(ref, ours));
}

TEST(GifAgainstGiflib, EveryFeatureFrameByFrame) {
  for (const Case& c : Cases()) {
    // The trace adds the case name to failures reported inside CheckCase, which would otherwise
    // look alike for all cases.
    SCOPED_TRACE(c.name);
    CheckCase(c);
  }
}

// The reference itself on a hand-checked case, so that a composer fault that the decoder
// happened to share cannot hide: disposal 2 brings back the first image's pixels, index 5
// (transparent) keeps them, and the delays are the file's times ten.
TEST(GifAgainstGiflib, ReferenceComposesByTheRules) {
  GifWriter gif(4, 1, Palette(8));
  gif.Control({0, false, 0, 0}).Image(ImageAt(0, 0, 4, 1, {1, 2, 3, 4}));
  gif.Control({2, true, 5, 7}).Image(ImageAt(1, 0, 2, 1, {6, 5}));
  // With no control of its own the image inherits transparent index 5 and delay 7. Its single
  // pixel is therefore transparent, and the frame shows the canvas as disposal 2 left it.
  gif.Image(ImageAt(3, 0, 1, 1, {5}));
  gif.Image(ImageAt(0, 0, 1, 1, {7}));
  const giflib_ref::ComposedGif ref =
      giflib_ref::ComposeWithGiflib(gif.Trailer().bytes(), kNoColorKey, false);
  ASSERT_TRUE(ref.exact);
  // The count must be asserted before the loop below, which reads frames 0 to 3.
  ASSERT_EQ(ref.settledFrames, 4);
  const auto px = [](int i) {
    // Repeats Palette's formula independently, with red in the low byte: px(7) starts from 7, 248,
    // 49, that is 0x31F807. Blue needs no mask while i stays at 7 or below. A change to Palette
    // must be made here too.
    return sprite::ColorToPixel(static_cast<std::uint32_t>(i) | (255u - i) << 8 | (i * 7u) << 16);
  };
  const std::vector<std::vector<std::uint32_t>> expected = {
      {px(1), px(2), px(3), px(4)},
      {px(1), px(6), px(3), px(4)},
      {px(1), px(2), px(3), px(4)},  // restored; image 3 is all transparent (inherited)
      {px(7), px(2), px(3), px(4)},
  };
  // A delay of 0 in the file becomes 50 ms, and 7 becomes 70; the last two images have no control
  // and keep the 70.
  const std::vector<int> delays = {50, 70, 70, 70};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(testing_support::SamePixels(expected[i], ref.picture.frame(i).pixels, 4)) << i;
    EXPECT_EQ(ref.picture.frame(i).delayMs, delays[i]) << i;
  }
}

}  // namespace
