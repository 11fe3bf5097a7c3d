// The gunshot: a sharp crack from the very first milliseconds, so the shot is heard on the
// click, then the report itself (a noise burst and a low thump at 0.105 s), two darker echoes
// off a far wall, and a diffuse tail that is gone by 1.85 s.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "media/sounds.h"
#include "media/synth_math.h"
#include "media/wav_writer.h"

namespace media {
namespace {

using synth::SmoothStep;

constexpr std::int64_t kShotFrames = 81'782;  // 1.854 s: "data" of 327,128 bytes
constexpr std::int64_t Seconds(double s) { return static_cast<std::int64_t>(s * 44'100.0); }
constexpr std::int64_t kCrackAt = 20;  // samples: the first ones rise from silence
constexpr std::int64_t kOnset = Seconds(0.105);
constexpr std::int64_t kSilentFrom = Seconds(1.85);
constexpr std::int64_t kFadeFrames = Seconds(0.30);

// A one-pole low-pass run over a whole signal.
void LowPass(std::vector<float>& x, double hz) {
  const float c = synth::OnePoleCoefficient(hz);
  float y = 0.0f;
  for (float& v : x) v = (y += c * (v - y));
}

// The direct sound of the shot at one ear; `common` is the noise both ears hear.
std::vector<float> Report(const std::vector<float>& common, std::uint32_t seed) {
  const std::size_t n = common.size();
  synth::Noise own(seed);
  std::vector<float> noise(n);
  for (std::size_t i = 0; i < n; ++i) noise[i] = 0.85f * common[i] + 0.3f * own.Next();

  // The crack: the band 700 Hz - 7 kHz, over in a few tens of milliseconds.
  std::vector<float> band = noise;
  LowPass(band, 7000.0);
  std::vector<float> floor_part = band;
  LowPass(floor_part, 700.0);
  // The body: the same noise below 1.2 kHz, ringing longer.
  std::vector<float> body = noise;
  LowPass(body, 1200.0);
  LowPass(body, 1200.0);

  std::vector<float> out(n);
  const float crack_k = static_cast<float>(synth::DecayPerSample(0.010));
  const float body_k = static_cast<float>(synth::DecayPerSample(0.055));
  const float thump_k = static_cast<float>(synth::DecayPerSample(0.080));
  const float glide_k = static_cast<float>(synth::DecayPerSample(0.035));
  const float tail_k = static_cast<float>(synth::DecayPerSample(0.40));
  // The crack: the same band, very short, a little below the report at its loudest.
  const float snap_k = static_cast<float>(synth::DecayPerSample(0.004));
  float snap = 1.0f;
  for (std::size_t i = static_cast<std::size_t>(kCrackAt); i < static_cast<std::size_t>(kOnset); ++i) {
    const float t = static_cast<float>(static_cast<std::int64_t>(i) - kCrackAt);
    out[i] = (band[i] - floor_part[i]) * 1.1f * snap * SmoothStep(t / 6.0f) +
             body[i] * 0.5f * snap * SmoothStep(t / 20.0f);
    snap *= snap_k;
  }
  float crack = 1.0f, body_level = 1.0f, thump = 1.0f, glide = 1.0f, tail = 1.0f;
  std::uint32_t phase = 0;
  const synth::WaveTable& sine = synth::SineTable();
  for (std::size_t i = static_cast<std::size_t>(kOnset); i < n; ++i) {
    const float t = static_cast<float>(static_cast<std::int64_t>(i) - kOnset);
    const float s = (band[i] - floor_part[i]) * 1.6f * crack * SmoothStep(t / 18.0f) +
                    body[i] * 2.2f * body_level * SmoothStep(t / 44.0f) +
                    sine.Lookup(phase) * 0.9f * thump * SmoothStep(t / 66.0f) +
                    body[i] * 0.35f * tail * SmoothStep(t / 880.0f);
    out[i] = s;
    phase += synth::PhaseStep(45.0 + 75.0 * glide);
    crack *= crack_k, body_level *= body_k, thump *= thump_k, glide *= glide_k, tail *= tail_k;
  }
  return out;
}

// `direct` plus darker, weaker copies of `source` arriving `delay` frames later.
void AddEcho(std::vector<float>& direct, const std::vector<float>& source, std::int64_t delay,
             float level, double darken_hz) {
  std::vector<float> echo = source;
  LowPass(echo, darken_hz);
  LowPass(echo, darken_hz);
  const std::size_t d = static_cast<std::size_t>(delay);
  for (std::size_t i = d; i < direct.size(); ++i) direct[i] += level * echo[i - d];
}

}  // namespace

std::vector<std::uint8_t> MakeShotSound() {
  const std::size_t n = static_cast<std::size_t>(kShotFrames);
  synth::Noise common_noise(0x5A0711u);
  std::vector<float> common(n);
  for (float& v : common) v = common_noise.Next();
  const std::vector<float> left_dry = Report(common, 0x1EF7u);
  const std::vector<float> right_dry = Report(common, 0x4167u);

  // The far wall answers at about 0.5 s, a little later on the right; a second wall softly after.
  std::vector<float> left = left_dry, right = right_dry;
  AddEcho(left, right_dry, Seconds(0.375), 0.34f, 1800.0);
  AddEcho(right, left_dry, Seconds(0.382), 0.32f, 1800.0);
  AddEcho(left, left_dry, Seconds(0.68), 0.11f, 1000.0);
  AddEcho(right, right_dry, Seconds(0.665), 0.12f, 1000.0);

  float loudest = 0.0f;
  for (std::size_t i = 0; i < n; ++i)
    loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
  const float scale = 0.85f * 32767.0f / loudest;  // -1.4 dBFS at the crack

  std::vector<std::int16_t> pcm(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t to_end = kSilentFrom - static_cast<std::int64_t>(i);
    const float fade = SmoothStep(static_cast<float>(to_end) / static_cast<float>(kFadeFrames));
    const auto to16 = [&](float v) {
      return static_cast<std::int16_t>(
          std::clamp(std::floor(v * scale * fade + 0.5f), -32767.0f, 32767.0f));
    };
    pcm[2 * i] = to16(left[i]);
    pcm[2 * i + 1] = to16(right[i]);
  }
  return WriteWav(pcm);
}

}  // namespace media
