// The SIMD row loop shared by the SSE2, SSSE3 and AVX2 kernels (blend_rows.h), private to them.
//
// Everything here sits in an unnamed namespace on purpose: each kernel's file includes it and
// gets its own copy compiled for its own instruction set, so no inline function of one set can
// be picked by the linker for the other.
//
// The loop is written once over a vector type V, which supplies the register and the few
// pixel-wise operations it needs (Vec128 below is the 128-bit one; the AVX2 file defines its
// 256-bit twin with the same members):
//   using Reg; static constexpr std::size_t kPixels;      pixels per register
//   Load, Store, Set1 (all lanes one 32-bit value), Zero, Srl24 (each pixel's T),
//   LoadPart, StorePart (the first 1 .. kPixels - 1 pixels only, the other lanes read as 0 and
//   never written, so a row's last pixels need no padded copy),
//   CmpGt, CmpLt, CmpEq (32-bit lanes), And, Or, AndNot, MinU8, MaxU8,
//   All, Any (of a byte mask), NoneIn (no bit of a mask set in any lane), BroadcastFirst (lane
//   0 into every lane), First (lane 0)
// A Mixer supplies the arithmetic (the exact rounding of blend_rows.h) on V::Reg:
//   explicit Mixer(const BlendParams&);
//   Reg PerPixel(Reg s, Reg d, Reg keep) const;  every pixel its own o; keep marks byte lanes
//       that must stay d's (weight 255)
//   Reg Uniform(int o) const;               prepared weights for one o of every pixel
//   Reg Mix(Reg s, Reg d, Reg weights) const;   every pixel with the prepared weights
// The row loop decides per block of four registers and per register what needs mixing at all;
// the piece loop, for the short pieces of drawing spans, per register only.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "sprite/blend_rows.h"

namespace sprite {
namespace {

// Four pixels in an SSE2 register.
struct Vec128 {
  using Reg = __m128i;
  static constexpr std::size_t kPixels = 4;

  static Reg Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void Store(std::uint32_t* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Set1(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static Reg Zero() { return _mm_setzero_si128(); }
  static Reg Srl24(Reg v) { return _mm_srli_epi32(v, 24); }
  static Reg CmpGt(Reg a, Reg b) { return _mm_cmpgt_epi32(a, b); }
  static Reg CmpLt(Reg a, Reg b) { return _mm_cmplt_epi32(a, b); }
  static Reg CmpEq(Reg a, Reg b) { return _mm_cmpeq_epi32(a, b); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static Reg MinU8(Reg a, Reg b) { return _mm_min_epu8(a, b); }
  static Reg MaxU8(Reg a, Reg b) { return _mm_max_epu8(a, b); }
  static bool All(Reg mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
  static bool Any(Reg mask) { return _mm_movemask_epi8(mask) != 0; }
  static bool NoneIn(Reg v, Reg bits) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, bits), _mm_setzero_si128())) == 0xFFFF;
  }
  static Reg BroadcastFirst(Reg v) { return _mm_shuffle_epi32(v, 0); }
  static int First(Reg v) { return _mm_cvtsi128_si32(v); }
  static Reg LoadPart(const std::uint32_t* p, std::size_t n) {
    const Reg first = _mm_cvtsi32_si128(static_cast<int>(p[0]));
    if (n == 1) return first;
    const Reg two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if (n == 2) return two;
    return _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(static_cast<int>(p[2])));
  }
  static void StorePart(std::uint32_t* p, Reg v, std::size_t n) {
    if (n == 1) {
      p[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
      return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (n == 3) p[2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  }
};

template <class V>
struct RowConstants {
  using Reg = typename V::Reg;
  explicit RowConstants(const BlendParams& p)
      : a(p.a),
        skipAbove(V::Set1(static_cast<std::uint32_t>(254 - p.a))),
        copyBelow(V::Set1(static_cast<std::uint32_t>(1 - p.a))),
        key(V::Set1(p.keyColour)) {}
  int a;
  Reg skipAbove;  // T above this: o >= 255, d stays
  Reg copyBelow;  // T below this: o <= 0, s is copied
  Reg key;
  Reg colourMask = V::Set1(0x00FFFFFFu);
  Reg tByte = V::Set1(0xFF000000u);
  Reg zero = V::Zero();
};

// The arithmetic over one register whose copied pixels (`copy`) and key hits are marked: a
// copied pixel has o <= 0 in every lane, so only the others need their T byte held.
template <class V, class Mixer>
inline typename V::Reg MixMarked(typename V::Reg s, typename V::Reg d, typename V::Reg copy,
                                 typename V::Reg keyHit, const RowConstants<V>& c,
                                 const Mixer& m) {
  return m.PerPixel(s, d, V::Or(V::AndNot(copy, c.tByte), keyHit));
}

// One register of pixels: each is kept, copied or mixed as its T and the key say. The
// destination is read through loadD and written through storeD, and only when a pixel changes.
template <class V, class Mixer, bool kKey, class LoadD, class StoreD>
inline void GroupWith(typename V::Reg s, LoadD loadD, StoreD storeD, const RowConstants<V>& c,
                      const Mixer& m) {
  using Reg = typename V::Reg;
  const Reg t = V::Srl24(s);
  Reg keyHit = c.zero;
  Reg hold = V::CmpGt(t, c.skipAbove);
  if constexpr (kKey) {
    keyHit = V::CmpEq(V::And(s, c.colourMask), c.key);
    hold = V::Or(hold, keyHit);
  }
  if (V::All(hold)) return;
  const Reg copy = V::AndNot(keyHit, V::CmpLt(t, c.copyBelow));
  if (V::All(copy)) {
    storeD(s);
    return;
  }
  if (V::All(V::Or(hold, copy))) {
    // Only kept and copied pixels, as at the edge of a solid shape: no arithmetic.
    storeD(V::Or(V::And(copy, s), V::AndNot(copy, loadD())));
    return;
  }
  storeD(MixMarked<V, Mixer>(s, loadD(), copy, keyHit, c, m));
}

// The same over a whole register of the destination.
template <class V, class Mixer, bool kKey>
inline void Group(std::uint32_t* d, typename V::Reg s, const RowConstants<V>& c, const Mixer& m) {
  GroupWith<V, Mixer, kKey>(
      s, [d] { return V::Load(d); }, [d](typename V::Reg v) { V::Store(d, v); }, c, m);
}

// Four registers without key hits: all copied, or all of one T, are done whole.
template <class V, class Mixer>
inline void BlockNoKey(std::uint32_t* d, const typename V::Reg (&v)[4], typename V::Reg tMin,
                       const RowConstants<V>& c, const Mixer& m) {
  using Reg = typename V::Reg;
  constexpr std::size_t kStep = V::kPixels;
  const Reg tMax = V::Srl24(V::MaxU8(V::MaxU8(v[0], v[1]), V::MaxU8(v[2], v[3])));
  if (V::All(V::CmpLt(tMax, c.copyBelow))) {
    for (std::size_t k = 0; k < 4; ++k) V::Store(d + kStep * k, v[k]);
    return;
  }
  const Reg first = V::BroadcastFirst(tMin);
  if (V::All(V::And(V::CmpEq(first, tMin), V::CmpEq(first, tMax)))) {
    // One T for the whole block, neither copied nor kept (both were ruled out above).
    const Reg weights = m.Uniform(V::First(tMin) + c.a);
    for (std::size_t k = 0; k < 4; ++k) {
      V::Store(d + kStep * k, m.Mix(v[k], V::Load(d + kStep * k), weights));
    }
    return;
  }
  for (std::size_t k = 0; k < 4; ++k) Group<V, Mixer, false>(d + kStep * k, v[k], c, m);
}

template <class V, class Mixer, bool kKey>
void BlendRowImpl(std::uint32_t* d, const std::uint32_t* s, std::size_t n,
                  const RowConstants<V>& c, const Mixer& m) {
  using Reg = typename V::Reg;
  constexpr std::size_t kStep = V::kPixels;
  constexpr std::size_t kBlock = 4 * kStep;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    const Reg v[4] = {V::Load(s + i), V::Load(s + i + kStep), V::Load(s + i + 2 * kStep),
                      V::Load(s + i + 3 * kStep)};
    const Reg tMin = V::Srl24(V::MinU8(V::MinU8(v[0], v[1]), V::MinU8(v[2], v[3])));
    if (V::All(V::CmpGt(tMin, c.skipAbove))) continue;  // the whole block transparent
    if constexpr (kKey) {
      Reg hits = c.zero;
      for (const Reg& x : v) hits = V::Or(hits, V::CmpEq(V::And(x, c.colourMask), c.key));
      if (V::Any(hits)) {
        for (std::size_t k = 0; k < 4; ++k) Group<V, Mixer, true>(d + i + kStep * k, v[k], c, m);
        continue;
      }
    }
    BlockNoKey<V, Mixer>(d + i, v, tMin, c, m);
  }
  for (; i + kStep <= n; i += kStep) Group<V, Mixer, kKey>(d + i, V::Load(s + i), c, m);
  if (i < n) {
    // The last pixels, fewer than a register, in a partial one: its other lanes read as 0
    // (copied pixels) and are never written.
    const std::size_t rest = n - i;
    std::uint32_t* dr = d + i;
    GroupWith<V, Mixer, kKey>(
        V::LoadPart(s + i, rest), [dr, rest] { return V::LoadPart(dr, rest); },
        [dr, rest](Reg v) { V::StorePart(dr, v, rest); }, c, m);
  }
}

template <class V, class Mixer>
void BlendRowWith(std::uint32_t* d, const std::uint32_t* s, std::size_t n, const BlendParams& p) {
  const RowConstants<V> c(p);
  const Mixer m(p);
  if (p.hasKey) {
    BlendRowImpl<V, Mixer, true>(d, s, n, c, m);
  } else {
    BlendRowImpl<V, Mixer, false>(d, s, n, c, m);
  }
}

// One register of pixels with no branch: the arithmetic alone keeps, copies or mixes each
// pixel, since a weight of 255 gives d and one of 0 gives s exactly (blend_rows.h).
template <class V, class Mixer, bool kKey>
inline typename V::Reg MixAny(typename V::Reg s, typename V::Reg d, const RowConstants<V>& c,
                              const Mixer& m) {
  using Reg = typename V::Reg;
  Reg keyHit = c.zero;
  if constexpr (kKey) keyHit = V::CmpEq(V::And(s, c.colourMask), c.key);
  const Reg copy = V::AndNot(keyHit, V::CmpLt(V::Srl24(s), c.copyBelow));
  return MixMarked<V, Mixer>(s, d, copy, keyHit, c, m);
}

// A piece of a row span, laid out for the few dozen pixels a span has: the registers whose
// pixels are all copied or all kept take the short way, any other register the arithmetic
// with no further branch. A length that is not a whole number of registers ends in one
// register that overlaps the one before it: its result is computed from the destination as it
// was before any pixel of the piece was written and stored last, so the overlapped pixels get
// the very values the register before gave them. A piece shorter than a register is done in a
// partial one.
template <class V, class Mixer, bool kKey>
inline void BlendPieceImpl(std::uint32_t* d, const std::uint32_t* s, std::size_t n,
                           const RowConstants<V>& c, const Mixer& m) {
  using Reg = typename V::Reg;
  constexpr std::size_t kStep = V::kPixels;
  if (n == 0) return;
  if (n < kStep) {
    V::StorePart(d, MixAny<V, Mixer, kKey>(V::LoadPart(s, n), V::LoadPart(d, n), c, m), n);
    return;
  }
  const std::size_t last = n - kStep;
  const Reg tail = MixAny<V, Mixer, kKey>(V::Load(s + last), V::Load(d + last), c, m);
  const auto one = [&](std::size_t i, Reg v) {
    const Reg t = V::Srl24(v);
    if constexpr (kKey) {
      if (V::Any(V::CmpEq(V::And(v, c.colourMask), c.key))) {
        V::Store(d + i, MixAny<V, Mixer, true>(v, V::Load(d + i), c, m));
        return;
      }
    }
    if (V::All(V::CmpLt(t, c.copyBelow))) {
      V::Store(d + i, v);
    } else if (!V::All(V::CmpGt(t, c.skipAbove))) {
      V::Store(d + i, MixAny<V, Mixer, false>(v, V::Load(d + i), c, m));
    }
  };
  std::size_t i = 0;
  if (!kKey && c.a == 0) {
    // Two registers a step; an opaque pair, as in a shape's body, is copied after one test.
    for (; i + kStep < last; i += 2 * kStep) {
      const Reg v0 = V::Load(s + i);
      const Reg v1 = V::Load(s + i + kStep);
      if (V::NoneIn(V::Or(v0, v1), c.tByte)) {
        V::Store(d + i, v0);
        V::Store(d + i + kStep, v1);
        continue;
      }
      one(i, v0);
      one(i + kStep, v1);
    }
  }
  for (; i < last; i += kStep) one(i, V::Load(s + i));
  V::Store(d + last, tail);
}

// Every piece with the constants made once.
template <class V, class Mixer>
void BlendPiecesWith(std::span<const RowPiece> pieces, const BlendParams& p) {
  const RowConstants<V> c(p);
  const Mixer m(p);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const RowPiece& r = pieces[k];
    if (p.hasKey) {
      BlendPieceImpl<V, Mixer, true>(r.dst, r.src, r.n, c, m);
    } else {
      BlendPieceImpl<V, Mixer, false>(r.dst, r.src, r.n, c, m);
    }
  }
}

}  // namespace
}  // namespace sprite
