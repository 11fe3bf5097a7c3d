// The row kernels behind BlendPixels: one already clipped row of source over destination.
//
// BlendPixels (blend.h) clips once, picks BestRowKernel and hands it every row. The kernels trust
// their input: both spans have the same length, nothing else is checked. Every kernel gives
// bit-identical results; the portable one is the fallback where no SIMD path is built and is
// kept callable so that it stays tested on every machine.
//
// The exact division-free rounding they share: for 0 <= o <= 255 and colour bytes s, d,
//   t = s * (255 - o) + d * o + 128,   (t + (t >> 8)) >> 8  ==  d + MulDiv(s - d, 255 - o, 255)
// (255 is odd, so the quotient is never a half and MulDiv's rounding of halves plays no part).
#pragma once

#include <cstdint>
#include <span>

namespace sprite {

// What a blend call fixes for all its pixels.
struct BlendParams {
  int a = 0;                    // MulDiv(alpha, 255, 100), clamped to -255..255 (same outcome)
  bool hasKey = false;          // a colour key is honoured
  std::uint32_t keyColour = 0;  // ColorToPixel(key) & 0xFFFFFF when hasKey
};

// The parameters of BlendPixels' alpha and key (a colour value or kNoColorKey).
BlendParams MakeBlendParams(int alpha, std::uint32_t key);

// True when a call with these parameters can change no pixel (a >= 255).
constexpr bool DrawsNothing(const BlendParams& p) { return p.a >= 255; }

// The blend rule for one pixel pair, in the division-free form.
constexpr std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, const BlendParams& p) {
  if (p.hasKey && (s & 0xFFFFFFu) == p.keyColour) return d;
  const int o = static_cast<int>(s >> 24) + p.a;
  if (o <= 0) return s;
  if (o >= 255) return d;
  const std::uint32_t ws = 255u - static_cast<std::uint32_t>(o);
  const std::uint32_t wd = static_cast<std::uint32_t>(o);
  std::uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t t = ((s >> shift) & 0xFFu) * ws + ((d >> shift) & 0xFFu) * wd + 128u;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

// Blends src over dst pixel by pixel (dst.size() == src.size()), skipping transparent runs
// and copying opaque ones whole; plain C++.
void BlendRowPortable(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                      const BlendParams& p);

#ifdef __SSE2__
// The same with SSE2, four pixels at a time, sixteen at a time over transparent, copied or
// single-T runs.
void BlendRowSse2(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                  const BlendParams& p);
#endif

#ifdef BIRDSHOOT_SSSE3_ROWS
// The same with SSSE3 arithmetic. Only for a CPU where HasSsse3() is true.
void BlendRowSsse3(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                   const BlendParams& p);

// True when this CPU runs SSSE3 instructions. Safe even before static constructors have run.
inline bool HasSsse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}
#endif

#ifdef BIRDSHOOT_AVX2_ROWS
// The same with AVX2, eight pixels at a time, thirty-two at a time over transparent, copied or
// single-T runs. Only for a CPU where HasAvx2() is true.
void BlendRowAvx2(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                  const BlendParams& p);

// True when this CPU runs AVX2 instructions. Safe even before static constructors have run.
inline bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#endif

// A row kernel: any of the above.
using RowKernel = void (*)(std::span<std::uint32_t> dst, std::span<const std::uint32_t> src,
                           const BlendParams& p);

// The fastest kernel built for this machine and supported by the CPU it runs on.
RowKernel BestRowKernel();

// Many short rows of one blend at once: the same rule, but the kernel's constants are made
// once for all of them and no call is paid per row, which counts when a composition blends
// thousands of row spans of a few dozen pixels. Pieces are blended in order, each as
// BlendRow*({dst, n}, {src, n}, p) would; they trust their pointers as the row kernels do.
// The SIMD piece kernels are laid out for such short pieces: a register at a time, with no
// block tests, and a piece's last pixels in one whole register overlapping the one before
// (blend_rows_x86.h), so a piece of n pixels reads and writes only pixels [0, n) of its rows
// and needs no padding.
struct RowPiece {
  std::uint32_t* dst;
  const std::uint32_t* src;
  std::size_t n;
};
using PieceKernel = void (*)(std::span<const RowPiece> pieces, const BlendParams& p);

void BlendPiecesPortable(std::span<const RowPiece> pieces, const BlendParams& p);
#ifdef __SSE2__
void BlendPiecesSse2(std::span<const RowPiece> pieces, const BlendParams& p);
#endif
#ifdef BIRDSHOOT_SSSE3_ROWS
void BlendPiecesSsse3(std::span<const RowPiece> pieces, const BlendParams& p);  // HasSsse3()
#endif
#ifdef BIRDSHOOT_AVX2_ROWS
void BlendPiecesAvx2(std::span<const RowPiece> pieces, const BlendParams& p);  // HasAvx2()
#endif

// The piece kernel of the same instruction set as BestRowKernel.
PieceKernel BestPieceKernel();

}  // namespace sprite
