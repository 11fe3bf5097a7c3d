// The arithmetic every sound is made of, built only from IEEE-exact +, -, * and / so the same
// code gives the same bytes on every machine and every build: no libm anywhere in the sounds.
#pragma once

#include <array>
#include <cstdint>

namespace media::synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRate = 44'100.0;

// sin(x) for x in [-pi, pi], by its Taylor series to x^19 (error below 1e-9 over the range).
double Sine(double x);

// exp(-x) for 0 <= x <= 0.2, by its series to x^5 (relative error below 1e-7).
double ExpSmall(double x);

// The factor that, applied once per sample, shrinks a level by e over `seconds`.
double DecayPerSample(double seconds);

// Frequency in Hz of a MIDI note number (69 = A 440), equal temperament, plus `cents`.
double NoteFrequency(int midi_note, double cents = 0.0);

// Phase increment of a 32-bit phase accumulator (2^32 = one cycle) for `hz`.
std::uint32_t PhaseStep(double hz);

// One cycle of a waveform in kTableSize points; Lookup interpolates linearly between them
// and indexes with the top bits of a 32-bit phase.
inline constexpr int kTableBits = 12;
inline constexpr int kTableSize = 1 << kTableBits;
struct WaveTable {
  std::array<float, kTableSize + 1> points{};  // the last repeats the first, for interpolation

  float Lookup(std::uint32_t phase) const {
    const std::uint32_t index = phase >> (32 - kTableBits);
    const float frac = static_cast<float>(phase & ((1u << (32 - kTableBits)) - 1)) *
                       (1.0f / static_cast<float>(1u << (32 - kTableBits)));
    return points[index] + (points[index + 1] - points[index]) * frac;
  }
};

// A sum of harmonics: amplitudes[k] is the level of harmonic k + 1. Peak normalised to 1.
WaveTable MakeHarmonicTable(const float* amplitudes, int count);

// The pure sine table, made once.
const WaveTable& SineTable();

// A small, fast, seeded noise source (xorshift32): the same sequence for the same seed.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  // Uniform in [-1, 1).
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(static_cast<std::int32_t>(state_)) * (1.0f / 2147483648.0f);
  }
  // Uniform integer in [0, n).
  std::uint32_t Below(std::uint32_t n) {
    Next();
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
  }

 private:
  std::uint32_t state_;
};

// Coefficient of a one-pole low-pass with corner `hz`: y += c * (x - y).
float OnePoleCoefficient(double hz);

// 0 at t <= 0, 1 at t >= 1, a smooth S between: fades that start and end without a corner.
inline float SmoothStep(float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace media::synth
