// The AVX2 row kernel: the SSSE3 arithmetic on 256-bit registers, eight pixels per register and
// thirty-two per block. This file alone is built with -mavx2 (see CMakeLists.txt); BestRowKernel
// picks it only on a CPU that reports AVX2. It uses no library template, so no inline function
// compiled here for AVX2 can stand in for another file's copy.
#include "sprite/blend_rows.h"

#ifdef BIRDSHOOT_AVX2_ROWS
#ifndef __AVX2__
#error "blend_rows_avx2.cpp must be compiled with -mavx2"
#endif

#include <immintrin.h>

#include "sprite/blend_rows_x86.h"

namespace sprite {
namespace {

// Eight pixels in an AVX2 register; the members of Vec128 (blend_rows_x86.h).
struct Vec256 {
  using Reg = __m256i;
  static constexpr std::size_t kPixels = 8;

  static Reg Load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void Store(std::uint32_t* p, Reg v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static Reg Set1(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Srl24(Reg v) { return _mm256_srli_epi32(v, 24); }
  static Reg CmpGt(Reg a, Reg b) { return _mm256_cmpgt_epi32(a, b); }
  static Reg CmpLt(Reg a, Reg b) { return _mm256_cmpgt_epi32(b, a); }
  static Reg CmpEq(Reg a, Reg b) { return _mm256_cmpeq_epi32(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static Reg MinU8(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
  static Reg MaxU8(Reg a, Reg b) { return _mm256_max_epu8(a, b); }
  static bool All(Reg mask) { return _mm256_movemask_epi8(mask) == -1; }
  static bool Any(Reg mask) { return _mm256_movemask_epi8(mask) != 0; }
  static bool NoneIn(Reg v, Reg bits) { return _mm256_testz_si256(v, bits) != 0; }
  static Reg BroadcastFirst(Reg v) { return _mm256_broadcastd_epi32(_mm256_castsi256_si128(v)); }
  static int First(Reg v) { return _mm_cvtsi128_si32(_mm256_castsi256_si128(v)); }
  static Reg LoadPart(const std::uint32_t* p, std::size_t n) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
  }
  static void StorePart(std::uint32_t* p, Reg v, std::size_t n) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
  }

 private:
  // All bits set in the first n lanes.
  static Reg FirstLanes(std::size_t n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n)),
                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
};

// The SSSE3 kernel's arithmetic, widened: s and d interleaved as signed bytes (value - 128) and
// multiplied by their weight pair (255 - o, o) in one vpmaddubsw per sixteen channels; the sum
// plus 32768 (a sign flip) is exactly s * w + d * o + 128. The byte unpacks and the final pack
// all work within each 128-bit half, so they undo each other and pixel order is kept.
struct Avx2Mixer {
  explicit Avx2Mixer(const BlendParams& p)
      : raise(_mm256_set1_epi8(static_cast<char>(p.a > 0 ? p.a : 0))),
        lower(_mm256_set1_epi8(static_cast<char>(p.a < 0 ? -p.a : 0))) {}

  __m256i PerPixel(__m256i s, __m256i d, __m256i keep) const {
    // T + a clamped to 0..255 by saturating byte arithmetic, then spread over the pixel.
    __m256i o = _mm256_adds_epu8(_mm256_subs_epu8(s, lower), raise);
    o = _mm256_or_si256(_mm256_shuffle_epi8(o, spreadT), keep);
    const __m256i w = _mm256_xor_si256(o, ones);
    return Blend(s, d, _mm256_unpacklo_epi8(w, o), _mm256_unpackhi_epi8(w, o));
  }
  __m256i Uniform(int o) const {
    const __m256i ov = _mm256_or_si256(_mm256_set1_epi8(static_cast<char>(o)), tBytes);
    return _mm256_unpacklo_epi8(_mm256_xor_si256(ov, ones), ov);  // both halves alike
  }
  __m256i Mix(__m256i s, __m256i d, __m256i pairs) const { return Blend(s, d, pairs, pairs); }

 private:
  __m256i Blend(__m256i s, __m256i d, __m256i pairsLo, __m256i pairsHi) const {
    const __m256i ss = _mm256_xor_si256(s, sign8);
    const __m256i ds = _mm256_xor_si256(d, sign8);
    const __m256i lo = _mm256_mulhi_epu16(
        _mm256_xor_si256(_mm256_maddubs_epi16(pairsLo, _mm256_unpacklo_epi8(ss, ds)), sign16),
        c257);
    const __m256i hi = _mm256_mulhi_epu16(
        _mm256_xor_si256(_mm256_maddubs_epi16(pairsHi, _mm256_unpackhi_epi8(ss, ds)), sign16),
        c257);
    return _mm256_packus_epi16(lo, hi);
  }

  __m256i raise;
  __m256i lower;
  __m256i spreadT = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,  //
                                     3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  __m256i tBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  __m256i ones = _mm256_set1_epi8(-1);
  __m256i sign8 = _mm256_set1_epi8(-128);
  __m256i sign16 = _mm256_set1_epi16(-32768);
  __m256i c257 = _mm256_set1_epi16(257);
};

}  // namespace

void BlendRowAvx2(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                  const BlendParams& p) {
  BlendRowWith<Vec256, Avx2Mixer>(dst.data(), src.data(), dst.size(), p);
}

void BlendPiecesAvx2(std::span<const RowPiece> pieces, const BlendParams& p) {
  BlendPiecesWith<Vec256, Avx2Mixer>(pieces, p);
}

}  // namespace sprite
#endif
