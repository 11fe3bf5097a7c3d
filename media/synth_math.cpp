#include "media/synth_math.h"

namespace media::synth {

double Sine(double x) {
  // Fold into [-pi/2, pi/2], where the series converges fastest.
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 9; ++n) {
    term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double ExpSmall(double x) {
  return 1.0 - x * (1.0 - x / 2.0 * (1.0 - x / 3.0 * (1.0 - x / 4.0 * (1.0 - x / 5.0))));
}

double DecayPerSample(double seconds) { return ExpSmall(1.0 / (seconds * kRate)); }

double NoteFrequency(int midi_note, double cents) {
  // 2^(k/12) for k = 0..11, to double precision.
  static constexpr double kSemitone[12] = {
      1.0,
      1.0594630943592953,
      1.1224620483093730,
      1.1892071150027210,
      1.2599210498948732,
      1.3348398541700344,
      1.4142135623730951,
      1.4983070768766815,
      1.5874010519681994,
      1.6817928305074290,
      1.7817974362806785,
      1.8877486253633868,
  };
  const int from_a = midi_note - 69;
  int octave = from_a >= 0 ? from_a / 12 : -((11 - from_a) / 12);
  const int semis = from_a - octave * 12;
  double hz = 440.0 * kSemitone[semis];
  for (; octave > 0; --octave) hz *= 2.0;
  for (; octave < 0; ++octave) hz *= 0.5;
  // A few cents of detune: 2^(c/1200) ~ 1 + c * ln2/1200 (+ its square term), ample for |c| < 30.
  const double d = cents * (0.69314718055994531 / 1200.0);
  return hz * (1.0 + d + d * d / 2.0);
}

std::uint32_t PhaseStep(double hz) { return static_cast<std::uint32_t>(hz / kRate * 4294967296.0); }

WaveTable MakeHarmonicTable(const float* amplitudes, int count) {
  WaveTable table;
  std::array<double, kTableSize> sum{};
  for (int k = 1; k <= count; ++k) {
    for (int i = 0; i < kTableSize; ++i) {
      // Phase of harmonic k at point i, folded into [-pi, pi).
      const int turn = (i * k) % kTableSize;
      const double x = 2.0 * kPi * static_cast<double>(turn) / kTableSize;
      sum[i] += amplitudes[k - 1] * Sine(x >= kPi ? x - 2.0 * kPi : x);
    }
  }
  double peak = 0.0;
  for (const double v : sum) peak = v > peak ? v : (-v > peak ? -v : peak);
  const double scale = peak > 0.0 ? 1.0 / peak : 0.0;
  for (int i = 0; i < kTableSize; ++i) table.points[i] = static_cast<float>(sum[i] * scale);
  table.points[kTableSize] = table.points[0];
  return table;
}

const WaveTable& SineTable() {
  static const WaveTable table = [] {
    const float one = 1.0f;
    return MakeHarmonicTable(&one, 1);
  }();
  return table;
}

float OnePoleCoefficient(double hz) {
  // 1 - exp(-2 pi f / rate), by the series; exact enough below a few kHz, clamped above.
  const double x = 2.0 * kPi * hz / kRate;
  if (x >= 0.05) {
    // Above ~350 Hz: square four times a quarter-step factor to stay inside ExpSmall's range.
    double e = ExpSmall(x / 16.0);
    for (int i = 0; i < 4; ++i) e *= e;
    return static_cast<float>(1.0 - e);
  }
  return static_cast<float>(1.0 - ExpSmall(x));
}

}  // namespace media::synth
