// The SIMD row loop shared by the SSE2 and SSSE3 kernels (blend_rows.h), private to them.
//
// Everything here sits in an unnamed namespace on purpose: each kernel's file includes it and
// gets its own copy compiled for its own instruction set, so no inline function of one set can
// be picked by the linker for the other.
//
// A Mixer supplies the arithmetic (the exact rounding of blend_rows.h):
//   explicit Mixer(const BlendParams&);
//   __m128i PerPixel(__m128i s, __m128i d, __m128i keep) const;  four pixels, each its own o;
//       keep marks byte lanes that must stay d's (weight 255)
//   __m128i Uniform(int o) const;            prepared weights for one o of all four pixels
//   __m128i Mix(__m128i s, __m128i d, __m128i weights) const;   four pixels, prepared weights
// The loop decides per sixteen and per four pixels what needs mixing at all.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "sprite/blend_rows.h"

namespace sprite {
namespace {

struct RowConstants {
  explicit RowConstants(const BlendParams& p)
      : a(p.a),
        skipAbove(_mm_set1_epi32(254 - p.a)),
        copyBelow(_mm_set1_epi32(1 - p.a)),
        key(_mm_set1_epi32(static_cast<int>(p.keyColour))) {}
  int a;
  __m128i skipAbove;  // T above this: o >= 255, d stays
  __m128i copyBelow;  // T below this: o <= 0, s is copied
  __m128i key;
  __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
  __m128i tByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i zero = _mm_setzero_si128();
};

inline __m128i Load(const std::uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline bool All(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// Any four pixels: each is kept, copied or mixed as its T and the key say.
template <class Mixer, bool kKey>
inline void Group4(std::uint32_t* d, __m128i s, const RowConstants& c, const Mixer& m) {
  const __m128i t = _mm_srli_epi32(s, 24);
  __m128i keyHit = c.zero;
  __m128i hold = _mm_cmpgt_epi32(t, c.skipAbove);
  if constexpr (kKey) {
    keyHit = _mm_cmpeq_epi32(_mm_and_si128(s, c.colourMask), c.key);
    hold = _mm_or_si128(hold, keyHit);
  }
  if (All(hold)) return;
  const __m128i copy = _mm_andnot_si128(keyHit, _mm_cmplt_epi32(t, c.copyBelow));
  if (All(copy)) {
    Store(d, s);
    return;
  }
  // A copied pixel has o <= 0 in every lane, so only the others need their T byte held.
  const __m128i keep = _mm_or_si128(_mm_andnot_si128(copy, c.tByte), keyHit);
  Store(d, m.PerPixel(s, Load(d), keep));
}

// Sixteen pixels without key hits: all copied, or all of one T, are done whole.
template <class Mixer>
inline void Block16NoKey(std::uint32_t* d, const __m128i (&v)[4], __m128i tMin,
                         const RowConstants& c, const Mixer& m) {
  const __m128i tMax =
      _mm_srli_epi32(_mm_max_epu8(_mm_max_epu8(v[0], v[1]), _mm_max_epu8(v[2], v[3])), 24);
  if (All(_mm_cmplt_epi32(tMax, c.copyBelow))) {
    for (int k = 0; k < 4; ++k) Store(d + 4 * k, v[k]);
    return;
  }
  const __m128i first = _mm_shuffle_epi32(tMin, 0);
  if (All(_mm_and_si128(_mm_cmpeq_epi32(first, tMin), _mm_cmpeq_epi32(first, tMax)))) {
    // One T for all sixteen, neither copied nor kept (both were ruled out above).
    const __m128i weights = m.Uniform(_mm_cvtsi128_si32(tMin) + c.a);
    for (int k = 0; k < 4; ++k) Store(d + 4 * k, m.Mix(v[k], Load(d + 4 * k), weights));
    return;
  }
  for (int k = 0; k < 4; ++k) Group4<Mixer, false>(d + 4 * k, v[k], c, m);
}

template <class Mixer, bool kKey>
void BlendRowImpl(std::uint32_t* d, const std::uint32_t* s, std::size_t n, const BlendParams& p) {
  const RowConstants c(p);
  const Mixer m(p);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v[4] = {Load(s + i), Load(s + i + 4), Load(s + i + 8), Load(s + i + 12)};
    const __m128i tMin =
        _mm_srli_epi32(_mm_min_epu8(_mm_min_epu8(v[0], v[1]), _mm_min_epu8(v[2], v[3])), 24);
    if (All(_mm_cmpgt_epi32(tMin, c.skipAbove))) continue;  // all sixteen transparent
    if constexpr (kKey) {
      __m128i hits = c.zero;
      for (const __m128i& x : v) {
        hits = _mm_or_si128(hits, _mm_cmpeq_epi32(_mm_and_si128(x, c.colourMask), c.key));
      }
      if (_mm_movemask_epi8(hits) != 0) {
        for (int k = 0; k < 4; ++k) Group4<Mixer, true>(d + i + 4 * k, v[k], c, m);
        continue;
      }
    }
    Block16NoKey(d + i, v, tMin, c, m);
  }
  for (; i + 4 <= n; i += 4) Group4<Mixer, kKey>(d + i, Load(s + i), c, m);
  if (i < n) {
    // The last one to three pixels go through a padded copy; the padding is never written back.
    const std::size_t rest = (n - i) * sizeof(std::uint32_t);
    std::uint32_t sb[4] = {}, db[4] = {};
    std::memcpy(sb, s + i, rest);
    std::memcpy(db, d + i, rest);
    Group4<Mixer, kKey>(db, Load(sb), c, m);
    std::memcpy(d + i, db, rest);
  }
}

template <class Mixer>
void BlendRowWith(std::uint32_t* d, const std::uint32_t* s, std::size_t n, const BlendParams& p) {
  if (p.hasKey) {
    BlendRowImpl<Mixer, true>(d, s, n, p);
  } else {
    BlendRowImpl<Mixer, false>(d, s, n, p);
  }
}

}  // namespace
}  // namespace sprite
