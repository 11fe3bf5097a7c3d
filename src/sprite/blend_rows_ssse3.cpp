// The SSSE3 row kernel. This file alone is built with -mssse3 (see CMakeLists.txt);
// BestRowKernel picks it only on a CPU that reports SSSE3, so the program still runs on plain
// SSE2. It uses no library template, so no inline function compiled here for SSSE3 can stand
// in for another file's copy.
#include "sprite/blend_rows.h"

#ifdef BIRDSHOOT_SSSE3_ROWS
#ifndef __SSSE3__
#error "blend_rows_ssse3.cpp must be compiled with -mssse3"
#endif

#include <tmmintrin.h>

#include "sprite/blend_rows_x86.h"

namespace sprite {
namespace {

// SSSE3 arithmetic: s and d interleaved as signed bytes (value - 128) and multiplied by their
// weight pair (255 - o, o) in one pmaddubsw per eight channels. The sum w(s - 128) + o(d - 128)
// lies in -32640..32385, so nothing saturates, and adding 32768 (a sign flip) gives exactly
// s * w + d * o + 128.
struct Ssse3Mixer {
  explicit Ssse3Mixer(const BlendParams& p)
      : raise(_mm_set1_epi8(static_cast<char>(p.a > 0 ? p.a : 0))),
        lower(_mm_set1_epi8(static_cast<char>(p.a < 0 ? -p.a : 0))) {}

  __m128i PerPixel(__m128i s, __m128i d, __m128i keep) const {
    // T + a clamped to 0..255 by saturating byte arithmetic, then spread over the pixel.
    __m128i o = _mm_adds_epu8(_mm_subs_epu8(s, lower), raise);
    o = _mm_or_si128(_mm_shuffle_epi8(o, spreadT), keep);
    const __m128i w = _mm_xor_si128(o, ones);
    return Blend(s, d, _mm_unpacklo_epi8(w, o), _mm_unpackhi_epi8(w, o));
  }
  __m128i Uniform(int o) const {
    const __m128i ov = _mm_or_si128(_mm_set1_epi8(static_cast<char>(o)), tBytes);
    return _mm_unpacklo_epi8(_mm_xor_si128(ov, ones), ov);  // both halves alike
  }
  __m128i Mix(__m128i s, __m128i d, __m128i pairs) const { return Blend(s, d, pairs, pairs); }

 private:
  __m128i Blend(__m128i s, __m128i d, __m128i pairsLo, __m128i pairsHi) const {
    const __m128i ss = _mm_xor_si128(s, sign8);
    const __m128i ds = _mm_xor_si128(d, sign8);
    const __m128i lo = _mm_mulhi_epu16(
        _mm_xor_si128(_mm_maddubs_epi16(pairsLo, _mm_unpacklo_epi8(ss, ds)), sign16), c257);
    const __m128i hi = _mm_mulhi_epu16(
        _mm_xor_si128(_mm_maddubs_epi16(pairsHi, _mm_unpackhi_epi8(ss, ds)), sign16), c257);
    return _mm_packus_epi16(lo, hi);
  }

  __m128i raise;
  __m128i lower;
  __m128i spreadT = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  __m128i tBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i ones = _mm_set1_epi8(-1);
  __m128i sign8 = _mm_set1_epi8(-128);
  __m128i sign16 = _mm_set1_epi16(-32768);
  __m128i c257 = _mm_set1_epi16(257);
};

}  // namespace

void BlendRowSsse3(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                   const BlendParams& p) {
  BlendRowWith<Vec128, Ssse3Mixer>(dst.data(), src.data(), dst.size(), p);
}

void BlendPiecesSsse3(std::span<const RowPiece> pieces, const BlendParams& p) {
  BlendPiecesWith<Vec128, Ssse3Mixer>(pieces, p);
}

}  // namespace sprite
#endif
