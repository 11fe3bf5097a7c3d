// BlendPixels and CopyPixels: every row kernel against the literal rule over all its inputs,
// the rectangle rules as a table, and the pixel rule's named cases.
#include "sprite/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "sprite/blend_rows.h"
#include "sprite/mul_div.h"
#include "sprite/pixel.h"
#include "support/blend_reference.h"
#include "support/pixel_compare.h"

namespace {

using Pixels = std::vector<std::uint32_t>;
using testing_support::SamePixels;

struct Kernel {
  const char* name;
  sprite::RowKernel blend;
  sprite::PieceKernel pieces;  // the same instruction set's piece kernel
};

// Every kernel built here and runnable on this CPU, so that the portable one stays proven where
// SIMD is used. BestRowKernel's choice among them is exercised through BlendPixels below.
std::vector<Kernel> Kernels() {
  std::vector<Kernel> k{{"portable", &sprite::BlendRowPortable, &sprite::BlendPiecesPortable}};
#ifdef __SSE2__
  k.push_back({"sse2", &sprite::BlendRowSse2, &sprite::BlendPiecesSse2});
#endif
#ifdef BIRDSHOOT_SSSE3_ROWS
  if (sprite::HasSsse3()) k.push_back({"ssse3", &sprite::BlendRowSsse3, &sprite::BlendPiecesSsse3});
#endif
#ifdef BIRDSHOOT_AVX2_ROWS
  if (sprite::HasAvx2()) k.push_back({"avx2", &sprite::BlendRowAvx2, &sprite::BlendPiecesAvx2});
#endif
  return k;
}

// One row drawn by a kernel: by its row kernel, or by its piece kernel as a single piece (the
// two loops differ, so every row check runs both).
struct RowDraw {
  std::string name;
  std::function<void(std::span<std::uint32_t>, std::span<const std::uint32_t>,
                     const sprite::BlendParams&)>
      draw;
};

std::vector<RowDraw> RowDraws() {
  std::vector<RowDraw> draws;
  for (const Kernel& k : Kernels()) {
    draws.push_back({std::string(k.name) + " row", k.blend});
    draws.push_back({std::string(k.name) + " piece",
                     [pieces = k.pieces](std::span<std::uint32_t> d, std::span<const std::uint32_t> s,
                                         const sprite::BlendParams& p) {
                       const sprite::RowPiece one{d.data(), s.data(), d.size()};
                       pieces({&one, 1}, p);
                     }});
  }
  return draws;
}

TEST(BlendRounding, DivisionFreeFormEqualsMulDivForEveryInput) {
  int wrong = 0;
  for (int o = 0; o <= 255; ++o) {
    for (int s = 0; s <= 255; ++s) {
      for (int d = 0; d <= 255; ++d) {
        const int t = s * (255 - o) + d * o + 128;
        if (((t + (t >> 8)) >> 8) != d + sprite::MulDiv(s - d, 255 - o, 255) && wrong++ == 0) {
          ADD_FAILURE() << "first mismatch at o " << o << ", s " << s << ", d " << d;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The SIMD kernels finish the same rounding with one 16-bit high multiply.
  for (std::uint32_t t = 0; t < 65536; ++t) {
    ASSERT_EQ((t * 257) >> 16, (t + (t >> 8)) >> 8) << "t " << t;
  }
}

// Rows holding every (s, d) byte pair of the pair list, three pairs per pixel (one per colour
// byte), at every T of the source; d's own T byte varies so that keeping it is checked. Each
// row is laid out twice: with one T for the whole row, which drives the whole-block paths
// (transparent, copied, single weight), and with neighbours of different T, which drives the
// per-pixel paths. Both layouts hold the same (T, pixel) cells, so the rule runs once per cell.
class AllPairs {
 public:
  AllPairs(int alpha, std::uint32_t key, int pairStride) : alpha_(alpha), key_(key) {
    for (int q = 0; q < 65536; q += pairStride) pairs_.push_back(q);
    n_ = (pairs_.size() + 2) / 3;
    for (std::size_t j = 0; j < n_; ++j) {
      std::uint32_t sc = 0, dc = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        const int q = pairs_[(3 * j + c) % pairs_.size()];
        sc |= static_cast<std::uint32_t>(q & 0xFF) << (8 * c);
        dc |= static_cast<std::uint32_t>(q >> 8) << (8 * c);
      }
      srcColour_.push_back(sc);
      dstColour_.push_back(dc);
    }
    expected_.resize(256 * n_);
    const std::int64_t a = sprite::MulDiv(alpha, 255, 100);
    for (std::uint32_t t = 0; t < 256; ++t) {
      for (std::size_t j = 0; j < n_; ++j)
        expected_[t * n_ + j] = reference::BlendPixel(Src(t, j), Dst(t, j), a, key);
    }
  }

  void Check(bool mixedT) const {
    const sprite::BlendParams params = sprite::MakeBlendParams(alpha_, key_);
    Pixels src(n_), dst(n_), expected(n_), actual(n_);
    const std::vector<RowDraw> kernels = RowDraws();
    for (std::uint32_t row = 0; row < 256; ++row) {
      for (std::size_t j = 0; j < n_; ++j) {
        const std::uint32_t t = mixedT ? (row + static_cast<std::uint32_t>(j) * 97u) & 0xFFu : row;
        src[j] = Src(t, j);
        dst[j] = Dst(t, j);
        expected[j] = expected_[t * n_ + j];
      }
      for (const RowDraw& k : kernels) {
        actual = dst;
        k.draw(actual, src, params);
        const testing::AssertionResult same = SamePixels(expected, actual, static_cast<int>(n_));
        if (!same) {
          ADD_FAILURE() << k.name << ", alpha " << alpha_ << ", row " << row
                        << (mixedT ? " (mixed T)" : "") << ": " << same.message();
          return;
        }
      }
    }
  }

 private:
  std::uint32_t Src(std::uint32_t t, std::size_t j) const { return srcColour_[j] | (t << 24); }
  std::uint32_t Dst(std::uint32_t t, std::size_t j) const {
    return dstColour_[j] | (((static_cast<std::uint32_t>(j) * 31u + t * 7u) & 0xFFu) << 24);
  }

  int alpha_;
  std::uint32_t key_;
  std::vector<int> pairs_;
  std::size_t n_ = 0;
  Pixels srcColour_, dstColour_;  // by pixel
  Pixels expected_;               // by T, then pixel
};

void CheckAllPairs(int alpha, std::uint32_t key, int pairStride) {
  const AllPairs cells(alpha, key, pairStride);
  cells.Check(false);
  cells.Check(true);
}

TEST(BlendRowKernels, EveryPairAtEveryTransparencySum) {
  // At alpha 0, o = T: every o from 0 to 255 over every (s, d).
  CheckAllPairs(0, sprite::kNoColorKey, 1);
}

TEST(BlendRowKernels, SampledPairsAtEveryKindOfAlpha) {
  // Each alpha moves the copy and keep thresholds; the extremes are MulDiv's failure value -1.
  for (const int alpha :
       {1, 30, 49, 50, 99, 100, 101, -1, -30, -100, -101, 250, INT_MIN, INT_MAX}) {
    CheckAllPairs(alpha, sprite::kNoColorKey, 29);
  }
}

TEST(BlendRowKernels, KeyGivenButRarelyHit) {
  // Key present in the parameters: the keyed kernels must still take the fast paths correctly.
  CheckAllPairs(30, 0x00102030u, 7);
}

// Rows of random runs: transparent, opaque, random T, key colour with any T, and T right at
// the copy and keep thresholds; guard pixels around. Every length to 100 reaches each kernel's
// whole blocks (16 or 32 pixels), single registers (4 or 8) and padded tail (1 to 7) in every
// combination; eight offsets put the rows at every alignment of a 256-bit register.
TEST(BlendRowKernels, EveryLengthOffsetAndRunMix) {
  constexpr std::uint32_t kKey = 0x00445566u;
  const std::uint32_t keyPixel = sprite::ColorToPixel(kKey);
  std::mt19937 rng(20240611u);
  const std::vector<RowDraw> kernels = RowDraws();
  for (const int alpha : {0, 30, -30, 60}) {
    const int a = sprite::MulDiv(alpha, 255, 100);
    for (const std::uint32_t key : {sprite::kNoColorKey, kKey}) {
      const sprite::BlendParams params = sprite::MakeBlendParams(alpha, key);
      for (int n = 0; n <= 100; ++n) {
        for (int offset = 0; offset < 8; ++offset) {
          const std::size_t total = static_cast<std::size_t>(n + offset + 4);
          Pixels src(total), dst(total);
          for (std::size_t i = 0; i < total;) {
            const int kind = static_cast<int>(rng() % 5);
            const std::size_t run = 1 + rng() % 20;
            for (std::size_t r = 0; r < run && i < total; ++r, ++i) {
              std::uint32_t t = 0;
              switch (kind) {
                case 0:
                  t = 255;
                  break;
                case 1:
                  t = 0;
                  break;
                case 2:
                  t = rng() & 0xFF;
                  break;
                case 3:
                  t = rng() & 0xFF;
                  break;
                default:
                  t = static_cast<std::uint32_t>(
                      std::clamp((r % 2 ? 255 - a : -a) + static_cast<int>(rng() % 3) - 1, 0, 255));
              }
              const std::uint32_t colour = kind == 3 ? keyPixel : (rng() & 0xFFFFFFu);
              src[i] = colour | (t << 24);
              dst[i] = rng();
            }
          }
          Pixels expected = dst;
          for (int i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(offset + i);
            expected[at] = reference::BlendPixel(src[at], dst[at], a, key);
          }
          for (const RowDraw& k : kernels) {
            Pixels actual = dst;
            k.draw(std::span(actual).subspan(static_cast<std::size_t>(offset),
                                              static_cast<std::size_t>(n)),
                    std::span<const std::uint32_t>(src).subspan(static_cast<std::size_t>(offset),
                                                                static_cast<std::size_t>(n)),
                    params);
            ASSERT_TRUE(SamePixels(expected, actual, static_cast<int>(total)))
                << k.name << ", alpha " << alpha << ", key " << (key != sprite::kNoColorKey)
                << ", length " << n << ", offset " << offset;
          }
        }
      }
    }
  }
}

// The piece kernels: many rows of one call, each exactly as the rule draws it, nothing between
// them touched. Pieces of every length to 70 (blocks, registers and tails) lie side by side in
// one buffer with a guard pixel between neighbours.
TEST(BlendPieceKernels, EveryPieceAsTheRuleDrawsIt) {
  std::vector<Kernel> kernels = Kernels();
  kernels.push_back({"best", nullptr, sprite::BestPieceKernel()});
  constexpr std::uint32_t kKey = 0x00445566u;
  std::mt19937 rng(20261219u);
  for (const int alpha : {0, 30, -30}) {
    for (const std::uint32_t key : {sprite::kNoColorKey, kKey}) {
      const sprite::BlendParams params = sprite::MakeBlendParams(alpha, key);
      const int a = sprite::MulDiv(alpha, 255, 100);
      std::vector<std::size_t> starts, lengths;
      std::size_t total = 1;
      for (std::size_t n = 0; n <= 70; ++n) {
        starts.push_back(total);
        lengths.push_back(n);
        total += n + 1;
      }
      Pixels src(total), dst(total);
      for (std::size_t i = 0; i < total; ++i) {
        const std::uint32_t kind = rng() % 4;
        const std::uint32_t t = kind == 0 ? 255 : kind == 1 ? 0 : (rng() & 0xFF);
        src[i] = (rng() % 9 == 0 ? sprite::ColorToPixel(kKey) : (rng() & 0xFFFFFFu)) | (t << 24);
        dst[i] = rng();
      }
      Pixels expected = dst;
      for (std::size_t k = 0; k < starts.size(); ++k) {
        for (std::size_t x = starts[k]; x < starts[k] + lengths[k]; ++x)
          expected[x] = reference::BlendPixel(src[x], dst[x], a, key);
      }
      for (const Kernel& k : kernels) {
        Pixels actual = dst;
        std::vector<sprite::RowPiece> pieces;
        // Backwards, so the order of pieces is not that of memory.
        for (std::size_t p = starts.size(); p-- > 0;)
          pieces.push_back({actual.data() + starts[p], src.data() + starts[p], lengths[p]});
        k.pieces(pieces, params);
        EXPECT_TRUE(SamePixels(expected, actual, static_cast<int>(total)))
            << k.name << ", alpha " << alpha << ", key " << (key != sprite::kNoColorKey);
      }
    }
  }
}

// One source pixel over one destination pixel through BlendPixels.
struct PixelCase {
  const char* what;
  std::uint32_t s, d;
  int alpha;
  std::uint32_t key;
  std::uint32_t expected;
};

TEST(BlendPixels, PixelRule) {
  constexpr std::uint32_t kNo = sprite::kNoColorKey;
  constexpr std::uint32_t kKey = 0x00332211u;  // red 0x11, green 0x22, blue 0x33
  const PixelCase cases[] = {
      {"alpha 0 copies an opaque pixel with its T byte", 0x00A1B2C3u, 0x55000000u, 0, kNo,
       0x00A1B2C3u},
      {"alpha 100 draws nothing", 0x00A1B2C3u, 0x11223344u, 100, kNo, 0x11223344u},
      {"T 127 at alpha 50 draws nothing", 0x7FA1B2C3u, 0x11223344u, 50, kNo, 0x11223344u},
      {"T 126 at alpha 50 moves one step and keeps d's T", 0x7EFF0000u, 0x33000000u, 50, kNo,
       0x33010000u},
      {"alpha 50: half way, rounded", 0x00FF8000u, 0x000080FFu, 50, kNo, 0x007F8080u},
      {"T 255 draws nothing at alpha 0", 0xFFA1B2C3u, 0x11223344u, 0, kNo, 0x11223344u},
      {"negative alpha lowers o: T 127 at -50 copies", 0x7F123456u, 0x00FFFFFFu, -50, kNo,
       0x7F123456u},
      {"alpha 101 (a 258) draws nothing", 0x00A1B2C3u, 0x11223344u, 101, kNo, 0x11223344u},
      {"MulDiv's -1 for a huge alpha: T 1 copies", 0x01A1B2C3u, 0x11223344u, INT_MIN, kNo,
       0x01A1B2C3u},
      {"the key leaves d", 0x00112233u, 0x11223344u, 0, kKey, 0x11223344u},
      {"the key ignores T", 0x40112233u, 0x11223344u, -100, kKey, 0x11223344u},
      {"a colour next to the key is drawn", 0x00112234u, 0x11223344u, 0, kKey, 0x00112234u},
      {"no key: black is drawn", 0x00000000u, 0x11223344u, 0, kNo, 0x00000000u},
  };
  for (const PixelCase& c : cases) {
    std::vector<std::uint32_t> dst{c.d};
    const std::vector<std::uint32_t> src{c.s};
    sprite::BlendPixels({dst, 1, 1}, {0, 0}, {src, 1, 1}, {0, 0, 1, 1}, {c.alpha, c.key});
    EXPECT_EQ(dst[0], c.expected) << c.what << std::hex << ": got 0x" << dst[0];
  }
}

// A rectangle request and where it lands: either nothing, or source (sx, sy, w, h) at (dx, dy).
struct RectCase {
  const char* what;
  int dx, dy, sx, sy, w, h;
  bool draws;
  int edx, edy, esx, esy, ew, eh;
  int dstShort = 0, srcShort = 0;  // pixels missing from the spans
  int dstW = 8, dstH = 6, srcW = 9, srcH = 4;
  int dstStride = 0;  // 0: the width
};

const RectCase kRects[] = {
    {"inside", 1, 1, 2, 0, 5, 4, true, 1, 1, 2, 0, 5, 4},
    {"dx -5 draws from source column 5 at the left edge", -5, 0, 0, 0, 9, 2, true, 0, 0, 5, 0, 4,
     2},
    {"dy -2 draws from source row 2 at the top", 1, -2, 0, 0, 3, 4, true, 1, 0, 0, 2, 3, 2},
    {"cut at the right", 6, 0, 0, 0, 5, 2, true, 6, 0, 0, 0, 2, 2},
    {"cut at the bottom", 0, 5, 0, 0, 3, 3, true, 0, 5, 0, 0, 3, 1},
    {"cut at right and bottom with an offset source", 5, 4, 4, 1, 5, 3, true, 5, 4, 4, 1, 3, 2},
    {"one pixel wider than the source", 0, 0, 0, 0, 10, 1, false, 0, 0, 0, 0, 0, 0},
    {"one row taller than the source", 0, 0, 0, 0, 1, 5, false, 0, 0, 0, 0, 0, 0},
    {"shifted past the source's right side", 0, 0, 1, 0, 9, 1, false, 0, 0, 0, 0, 0, 0},
    {"dx < 0 moves sx beyond the source", -1, 0, 0, 0, 10, 1, false, 0, 0, 0, 0, 0, 0},
    {"wholly left of the destination", -5, 0, 0, 0, 5, 1, false, 0, 0, 0, 0, 0, 0},
    {"at the destination's right edge", 8, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"below the destination", 0, 6, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"negative source x", 0, 0, -1, 0, 2, 1, false, 0, 0, 0, 0, 0, 0},
    {"zero width", 0, 0, 0, 0, 0, 1, false, 0, 0, 0, 0, 0, 0},
    {"negative height", 0, 0, 0, 0, 1, -1, false, 0, 0, 0, 0, 0, 0},
    {"extreme dx and width", INT_MIN, 0, 0, 0, INT_MAX, 1, false, 0, 0, 0, 0, 0, 0},
    {"extreme source x", 0, 0, INT_MAX - 1, 0, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"extreme source x and a negative dx", INT_MIN, 0, INT_MAX - 1, 0, 1, 1, false, 0, 0, 0, 0,
     0, 0},
    {"extreme dx", INT_MAX, INT_MAX, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0},
    {"destination span one pixel short", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 1, 0},
    {"source span one pixel short", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 1},
    {"negative destination width", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0, -8, 6},
    {"negative source height", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 9, -4},
    {"sizes whose product overflows 32 bits", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 0, 0,
     65536, 65536},
    {"a destination stride shorter than its width", 0, 0, 0, 0, 1, 1, false, 0, 0, 0, 0, 0, 0, 0,
     0, 8, 6, 9, 4, 7},
    {"a destination of 4 x 6 inside rows of 8, cut at its right", 2, 1, 0, 0, 5, 2, true, 2, 1, 0,
     0, 2, 2, 0, 0, 4, 6, 9, 4, 8},
};

// The source part of a case, (sx, sy, w, h) as a rectangle; no case's right or bottom edge
// leaves the 32-bit range.
rt::Rect Part(const RectCase& c) { return {c.sx, c.sy, c.sx + c.w, c.sy + c.h}; }

// The destination after a case: original pixels with the landed rectangle copied in.
Pixels Landed(const RectCase& c, const Pixels& dst, const Pixels& src, int dstW, int srcW) {
  Pixels out = dst;
  if (!c.draws) return out;
  for (int y = 0; y < c.eh; ++y) {
    for (int x = 0; x < c.ew; ++x) {
      out[static_cast<std::size_t>((c.edy + y) * dstW + c.edx + x)] =
          src[static_cast<std::size_t>((c.esy + y) * srcW + c.esx + x)];
    }
  }
  return out;
}

TEST(BlendAndCopyPixels, RectangleRules) {
  for (const RectCase& c : kRects) {
    // Buffers are sized by the valid default sizes; the odd sizes only go into the views.
    constexpr int kDstW = 8, kDstH = 6, kSrcW = 9, kSrcH = 4;
    Pixels dst(kDstW * kDstH - c.dstShort), src(kSrcW * kSrcH - c.srcShort);
    for (std::size_t i = 0; i < dst.size(); ++i)
      dst[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    // Opaque, and each pixel names its own place, so a wrong source offset shows.
    for (std::size_t i = 0; i < src.size(); ++i)
      src[i] = 0x00AB0000u | static_cast<std::uint32_t>(i);
    const Pixels expected = Landed(c, dst, src, kDstW, kSrcW);
    const int stride = c.dstStride != 0 ? c.dstStride : c.dstW;
    const sprite::ConstSpriteView from(src, c.srcW, c.srcH);

    Pixels blended = dst;
    sprite::BlendPixels({blended, c.dstW, c.dstH, stride}, {c.dx, c.dy}, from, Part(c), {});
    EXPECT_TRUE(SamePixels(expected, blended, kDstW)) << "BlendPixels: " << c.what;

    Pixels copied = dst;
    sprite::CopyPixels({copied, c.dstW, c.dstH, stride}, {c.dx, c.dy}, from, Part(c));
    EXPECT_TRUE(SamePixels(expected, copied, kDstW)) << "CopyPixels: " << c.what;
  }
}

TEST(CopyPixels, CopiesAllFourBytesWithoutBlending) {
  // Fully transparent and half-transparent source pixels still land as they are.
  Pixels dst(6, 0x00101010u);
  const Pixels src{0xFF123456u, 0x7F654321u, 0x00000000u};
  sprite::CopyPixels({dst, 3, 2}, {0, 1}, {src, 3, 1}, {0, 0, 3, 1});
  EXPECT_TRUE(SamePixels(
      Pixels({0x00101010u, 0x00101010u, 0x00101010u, 0xFF123456u, 0x7F654321u, 0x00000000u}), dst,
      3));
}

// Random rectangles, many off the buffer, with random alpha and key, into a destination that
// is a part of a larger buffer (rows further apart than its width): BlendPixels and CopyPixels
// as a whole (clipping and row hand-off) agree with the literal rule and touch nothing else.
TEST(BlendAndCopyPixels, RandomRectanglesMatchTheRule) {
  constexpr int kBufW = 41, kBufH = 27, kSrcW = 29, kSrcH = 19;
  const rt::Rect kDstPart{3, 2, 40, 25};  // 37 x 23 of the 41 x 27 buffer
  std::mt19937 rng(77u);
  Pixels src(kSrcW * kSrcH);
  for (std::uint32_t& p : src) {
    const std::uint32_t kind = rng() % 4;
    const std::uint32_t t = kind == 0 ? 255 : kind == 1 ? 0 : rng() & 0xFF;
    p = (t << 24) | (rng() % 8 == 0 ? 0x00665544u : rng() & 0xFFFFFFu);
  }
  const sprite::ConstSpriteView from(src, kSrcW, kSrcH);
  Pixels base(kBufW * kBufH);
  for (std::uint32_t& p : base) p = rng();
  for (int round = 0; round < 400; ++round) {
    const auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    const rt::Point at{pick(-35, 40), pick(-25, 25)};
    const int sx = pick(-2, 30), sy = pick(-2, 20);
    const rt::Rect part{sx, sy, sx + pick(-1, 31), sy + pick(-1, 21)};
    const int alpha = pick(-20, 110);
    const std::uint32_t key = rng() % 2 ? sprite::kNoColorKey : 0x00445566u;
    Pixels expected = base, actual = base;
    reference::BlendPixels(sprite::SpriteView(expected, kBufW, kBufH).Sub(kDstPart), at, from,
                           part, alpha, key);
    sprite::BlendPixels(sprite::SpriteView(actual, kBufW, kBufH).Sub(kDstPart), at, from, part,
                        {alpha, key});
    ASSERT_TRUE(SamePixels(expected, actual, kBufW))
        << "blend at " << at.x << ", " << at.y << " of (" << part.left << ", " << part.top
        << ")-(" << part.right << ", " << part.bottom << ") alpha " << alpha;
    expected = base;
    actual = base;
    reference::CopyPixels(sprite::SpriteView(expected, kBufW, kBufH).Sub(kDstPart), at, from,
                          part);
    sprite::CopyPixels(sprite::SpriteView(actual, kBufW, kBufH).Sub(kDstPart), at, from, part);
    ASSERT_TRUE(SamePixels(expected, actual, kBufW)) << "copy, round " << round;
  }
}

}  // namespace
