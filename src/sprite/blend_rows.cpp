#include "sprite/blend_rows.h"

#include <algorithm>
#include <cstddef>

#include "sprite/mul_div.h"
#include "sprite/pixel.h"

#ifdef __SSE2__
#include "sprite/blend_rows_x86.h"
#endif

namespace sprite {

BlendParams MakeBlendParams(int alpha, std::uint32_t key) {
  BlendParams p;
  // Beyond +-255 every o is already <= 0 or >= 255, so the clamp changes no outcome.
  p.a = std::clamp(MulDiv(alpha, 255, 100), -255, 255);
  p.hasKey = key != kNoColorKey;
  p.keyColour = p.hasKey ? (ColorToPixel(key) & 0xFFFFFFu) : 0u;
  return p;
}

void BlendRowPortable(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                      const BlendParams& p) {
  const int skipAbove = 254 - p.a;  // T above this: o >= 255, keep d
  const int copyBelow = 1 - p.a;    // T below this: o <= 0, copy s
  std::uint32_t* d = dst.data();
  const std::uint32_t* s = src.data();
  const std::size_t n = dst.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t sv = s[i];
    const int t = static_cast<int>(sv >> 24);
    if (t > skipAbove) continue;
    if (p.hasKey && (sv & 0xFFFFFFu) == p.keyColour) continue;
    d[i] = t < copyBelow ? sv : BlendPixel(sv, d[i], p);
  }
}

void BlendPiecesPortable(std::span<const RowPiece> pieces, const BlendParams& p) {
  for (const RowPiece& r : pieces) BlendRowPortable({r.dst, r.n}, {r.src, r.n}, p);
}

#ifdef __SSE2__
namespace {

// SSE2 arithmetic: bytes widened to 16-bit lanes, two multiplies per lane.
struct Sse2Mixer {
  explicit Sse2Mixer(const BlendParams& p) : a16(_mm_set1_epi16(static_cast<short>(p.a))) {}

  __m128i PerPixel(__m128i s, __m128i d, __m128i keep) const {
    const __m128i slo = _mm_unpacklo_epi8(s, zero);
    const __m128i shi = _mm_unpackhi_epi8(s, zero);
    const __m128i lo =
        Half(slo, _mm_unpacklo_epi8(d, zero), Weights(slo, _mm_unpacklo_epi8(keep, zero)));
    const __m128i hi =
        Half(shi, _mm_unpackhi_epi8(d, zero), Weights(shi, _mm_unpackhi_epi8(keep, zero)));
    return _mm_packus_epi16(lo, hi);
  }
  __m128i Uniform(int o) const {
    return _mm_or_si128(_mm_set1_epi16(static_cast<short>(o)), tLanes);
  }
  __m128i Mix(__m128i s, __m128i d, __m128i o) const {
    const __m128i lo = Half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), o);
    const __m128i hi = Half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), o);
    return _mm_packus_epi16(lo, hi);
  }

 private:
  // Two widened pixels, o = weight of d per lane (0..255).
  __m128i Half(__m128i s16, __m128i d16, __m128i o) const {
    const __m128i w = _mm_sub_epi16(c255, o);
    const __m128i t =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, w), _mm_mullo_epi16(d16, o)), c128);
    // (t * 257) >> 16 is (t + (t >> 8)) >> 8 for every 16-bit t, in one instruction.
    return _mm_mulhi_epu16(t, c257);
  }
  // T + a clamped to 0..255 in all four lanes of each pixel, raised to 255 where kept.
  __m128i Weights(__m128i s16, __m128i keep16) const {
    __m128i o = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    o = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(o, a16), zero), c255);
    return _mm_or_si128(o, keep16);
  }

  __m128i a16;
  __m128i c255 = _mm_set1_epi16(255);
  __m128i c128 = _mm_set1_epi16(128);
  __m128i c257 = _mm_set1_epi16(257);
  __m128i tLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  __m128i zero = _mm_setzero_si128();
};

}  // namespace

void BlendRowSse2(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                  const BlendParams& p) {
  BlendRowWith<Vec128, Sse2Mixer>(dst.data(), src.data(), dst.size(), p);
}

void BlendPiecesSse2(std::span<const RowPiece> pieces, const BlendParams& p) {
  BlendPiecesWith<Vec128, Sse2Mixer>(pieces, p);
}
#endif

namespace {

// The row and piece kernels of the fastest instruction set built and supported here.
struct BestKernels {
  RowKernel row;
  PieceKernel pieces;
};

BestKernels Best() {
#ifdef BIRDSHOOT_AVX2_ROWS
  if (HasAvx2()) return {&BlendRowAvx2, &BlendPiecesAvx2};
#endif
#ifdef BIRDSHOOT_SSSE3_ROWS
  if (HasSsse3()) return {&BlendRowSsse3, &BlendPiecesSsse3};
#endif
#ifdef __SSE2__
  return {&BlendRowSse2, &BlendPiecesSse2};
#else
  return {&BlendRowPortable, &BlendPiecesPortable};
#endif
}

}  // namespace

RowKernel BestRowKernel() { return Best().row; }

PieceKernel BestPieceKernel() { return Best().pieces; }

}  // namespace sprite
