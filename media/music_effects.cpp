/*
 * Adds echo and reverb to a stereo mix and turns the mix into 16-bit samples. The echo also writes
 * into a reverb send buffer, so it has to run before AddReverb if the echoes are to ring in the
 * hall. MasterToPcm scales by the loudest sample it finds, so it comes last. The delay lines are
 * rings read before they are overwritten, which makes the delay equal to the line's length.
 */
#include "media/music_effects.h"

#include <algorithm>
#include <cmath>

namespace media::music {
namespace {

// A feedback comb with a one-pole low-pass in its loop, which makes the tail darken as it dies.
class DampedComb {
 public:
  DampedComb(std::size_t length, float feedback, float damping)
      : line_(length), feedback_(feedback), damping_(damping) {}
  float Process(float x) {
    const float y = line_[at_];
    // With damping 0.35 this is 0.65 * y + 0.35 * the previous store_. The smoothed value goes
    // back into the line, while the caller gets y.
    store_ = y + damping_ * (store_ - y);
    line_[at_] = x + store_ * feedback_;
    if (++at_ == line_.size()) at_ = 0;
    return y;
  }

 private:
  std::vector<float> line_;
  std::size_t at_ = 0;
  float feedback_, damping_, store_ = 0.0f;
};

// A Schroeder all-pass: spreads echoes in time without colouring them.
class AllPass {
 public:
  explicit AllPass(std::size_t length) : line_(length) {}
  float Process(float x) {
    const float delayed = line_[at_];
    const float y = delayed - x;
    // An impulse of 1 comes out as -1 at once, 1 after one line length, then 0.5, 0.25 and so on.
    line_[at_] = x + delayed * 0.5f;
    if (++at_ == line_.size()) at_ = 0;
    return y;
  }

 private:
  std::vector<float> line_;
  std::size_t at_ = 0;
};

// One side of the hall; `spread` detunes the right side's delay lines from the left's.
class Hall {
 public:
  explicit Hall(std::size_t spread)
      : combs_{DampedComb(1557 + spread, kFeedback, kDamping),
               DampedComb(1617 + spread, kFeedback, kDamping),
               DampedComb(1491 + spread, kFeedback, kDamping),
               DampedComb(1422 + spread, kFeedback, kDamping)},
        passes_{AllPass(556 + spread), AllPass(441 + spread)} {}
  float Process(float x) {
    float y = 0.0f;
    // The combs share one input and are summed without scaling: at feedback 0.8 a steady 1 settles
    // at 5 in each, 20 in all, so wet has to be small.
    for (DampedComb& c : combs_) y += c.Process(x);
    for (AllPass& a : passes_) y = a.Process(y);
    return y;
  }

 private:
  static constexpr float kFeedback = 0.8f;
  static constexpr float kDamping = 0.35f;
  DampedComb combs_[4];
  AllPass passes_[2];
};

}  // namespace

void AddPingPongEcho(std::span<const float> send, std::int64_t delay_frames, float feedback,
                     double darken_hz, float wet, StereoBuffer& out, float reverb_wet,
                     std::span<float> reverb_send) {
  const std::size_t n = std::min({send.size(), out.left.size(), reverb_send.size()});
  const std::size_t d = static_cast<std::size_t>(delay_frames);
  // A zero delay would leave the rings empty, and one of n or more puts no echo inside the buffer.
  // A negative delay wraps to a huge d and also ends here.
  if (d == 0 || d >= n) return;
  const float c = synth::OnePoleCoefficient(darken_hz);
  // echo_l[i] = dark(echo_r[i-d] * feedback), echo_r[i] = dark(send[i-d] + echo_l[i-d] * feedback),
  // each side kept for only the last d frames.
  std::vector<float> echo_l(d), echo_r(d);
  float dark_l = 0.0f, dark_r = 0.0f;
  for (std::size_t i = d, slot = 0; i < n; ++i) {
    // Both sides read their slot before it is overwritten below, so they see values from d frames
    // ago. An impulse at frame 0 sounds right at d, left at 2d, right at 3d.
    dark_r += c * ((send[i - d] + echo_l[slot] * feedback) - dark_r);
    dark_l += c * (echo_r[slot] * feedback - dark_l);
    echo_r[slot] = dark_r;
    echo_l[slot] = dark_l;
    if (++slot == d) slot = 0;
    out.left[i] += wet * dark_l;
    out.right[i] += wet * dark_r;
    reverb_send[i] += reverb_wet * (dark_l + dark_r);
  }
}

void AddReverb(std::span<const float> send, float wet, StereoBuffer& out) {
  const std::size_t n = std::min(send.size(), out.left.size());
  Hall left(0), right(23);
  for (std::size_t i = 0; i < n; ++i) {
    out.left[i] += wet * left.Process(send[i]);
    out.right[i] += wet * right.Process(send[i]);
  }
}

std::vector<std::int16_t> MasterToPcm(const StereoBuffer& mix, float peak,
                                      std::int64_t fade_in_frames, std::int64_t fade_out_frames) {
  const std::int64_t n = mix.frames();
  float loudest = 0.0f;
  for (std::int64_t i = 0; i < n; ++i) {
    loudest = std::max({loudest, std::fabs(mix.left[static_cast<std::size_t>(i)]),
                        std::fabs(mix.right[static_cast<std::size_t>(i)])});
  }
  // A mix peaking at 2.0 with peak 0.9 gets 0.9 * 32767 / 2 = 14745.15. Silence gets 0, which
  // avoids dividing by zero.
  const float scale = loudest > 0.0f ? peak * 32767.0f / loudest : 0.0f;
  const float in_inv = 1.0f / static_cast<float>(std::max<std::int64_t>(1, fade_in_frames));
  const float out_inv = 1.0f / static_cast<float>(std::max<std::int64_t>(1, fade_out_frames));
  std::vector<std::int16_t> pcm(static_cast<std::size_t>(2 * n));
  for (std::int64_t i = 0; i < n; ++i) {
    const float fade = synth::SmoothStep(static_cast<float>(i) * in_inv) *
                       synth::SmoothStep(static_cast<float>(n - 1 - i) * out_inv);
    const float g = scale * fade;
    const std::size_t k = static_cast<std::size_t>(i);
    const auto to16 = [](float v) {
      // Halves round upward (-2.5 becomes -2), and the clamp keeps the cast in range if peak
      // exceeds 1.
      return static_cast<std::int16_t>(std::clamp(std::floor(v + 0.5f), -32767.0f, 32767.0f));
    };
    pcm[2 * k] = to16(mix.left[k] * g);
    pcm[2 * k + 1] = to16(mix.right[k] * g);
  }
  return pcm;
}

}  // namespace media::music
