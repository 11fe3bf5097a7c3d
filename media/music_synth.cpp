/*
 * Renders single notes and adds them to shared dry, delay and reverb buses. RenderNote picks the
 * path: drums are computed and added sample by sample, while a pitched note is written to a
 * scratch buffer by Oscillate, shaped by ApplyEnvelope and mixed in by Placement. PatchFor
 * supplies the settings of the pitched voices, and ReleaseFrames tells how long a voice may sound
 * after its key is released. The buses must be sized before the first note, since rendering clips
 * to their length and only adds to what they hold.
 */
#include "media/music_synth.h"

#include <algorithm>
#include <span>

namespace media::music {
namespace {

using synth::SmoothStep;
using synth::WaveTable;

constexpr float kRadToPhase = 683565275.57643158f;  // 2^32 / (2 pi)
// At this index the offset reaches 3 * 683,565,275.6, about 2.05e9, under the int32 limit of about
// 2.15e9. An index of pi would already touch that limit.
constexpr float kMaxIndex = 3.0f;                   // keeps every FM offset inside int32

// Rounds down but returns at least 1, so a time of 0 still gives a ramp length that can be divided
// by.
std::int64_t Frames(float seconds) {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(seconds * synth::kRate));
}

// Left and right gains for a pan position, equal power: cos and sin of (pan + 1) pi / 4.
void PanGains(float pan, float& left, float& right) {
  // Pan -1 gives angle 0, so left is sin(pi / 2) = 1 and right is 0. The centre gives about 0.707
  // on each side, and the squares add up to 1.
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * synth::kPi / 4.0;
  left = static_cast<float>(synth::Sine(synth::kPi / 2.0 - angle));
  right = static_cast<float>(synth::Sine(angle));
}

// The carriers with overtones: a breathy lead, a warm pad, a round bass.
const WaveTable& LeadWave() {
  // Built on the first call and kept until the program ends, so the pointer a Patch holds to it
  // stays valid. The two tables below work the same way.
  static const WaveTable table = [] {
    const float h[] = {1.0f, 0.25f, 0.08f, 0.03f};
    return synth::MakeHarmonicTable(h, 4);
  }();
  return table;
}
const WaveTable& PadWave() {
  static const WaveTable table = [] {
    const float h[] = {1.0f, 0.4f, 0.2f, 0.1f, 0.05f};
    return synth::MakeHarmonicTable(h, 5);
  }();
  return table;
}
const WaveTable& BassWave() {
  static const WaveTable table = [] {
    const float h[] = {1.0f, 0.35f, 0.1f};
    return synth::MakeHarmonicTable(h, 3);
  }();
  return table;
}

// The sum of one mono voice into the three buses at its pan position.
struct Placement {
  // Pan shapes only the dry pair; both sends are mono.
  float dry_l, dry_r, delay, reverb;

  Placement(float pan, float gain, float delay_level, float reverb_level) {
    float l, r;
    PanGains(pan, l, r);
    dry_l = l * gain, dry_r = r * gain;
    delay = gain * delay_level;
    reverb = gain * reverb_level;
  }

  // Adds `wave` from frame `start` on; the caller has clipped it to the buses.
  void AddAll(Buses& out, std::int64_t start, std::span<const float> wave) const {
    const std::size_t at = static_cast<std::size_t>(start);
    AddScaled(out.dry.left.data() + at, wave.data(), wave.size(), dry_l);
    AddScaled(out.dry.right.data() + at, wave.data(), wave.size(), dry_r);
    // A send of 0 saves a whole pass over the buffer, as with the pad and bass, which have no
    // delay.
    if (delay != 0.0f) AddScaled(out.delay_send.data() + at, wave.data(), wave.size(), delay);
    if (reverb != 0.0f) AddScaled(out.reverb_send.data() + at, wave.data(), wave.size(), reverb);
  }

  // dst += src * gain. The buffers never overlap, and eight at a time lets the compiler use
  // vector lanes even where it does not vectorise loops.
  static void AddScaled(float* __restrict dst, const float* __restrict src, std::size_t n,
                        float gain) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      for (std::size_t j = 0; j < 8; ++j) dst[i + j] += src[i + j] * gain;
    }
    for (; i < n; ++i) dst[i] += src[i] * gain;
  }

  // The one-sample form for the drums. Their loops stop at the end of the dry buffer, so the sends
  // must be at least as long.
  void Add(Buses& out, std::size_t k, float s) const {
    out.dry.left[k] += s * dry_l;
    out.dry.right[k] += s * dry_r;
    out.delay_send[k] += s * delay;
    out.reverb_send[k] += s * reverb;
  }
};

// The raw wave of a pitched note, before its envelope: carrier (and its detuned twin) with
// the modulator's offset and the vibrato, each switched at compile time to keep the loop plain.
template <bool kFm, bool kUnison, bool kVibrato>
void Oscillate(const Patch& p, int pitch, std::span<float> wave) {
  const double hz = synth::NoteFrequency(pitch);
  const std::uint32_t step = synth::PhaseStep(hz);
  const std::uint32_t unison_step = synth::PhaseStep(synth::NoteFrequency(pitch, p.unison_cents));
  const std::uint32_t mod_step = synth::PhaseStep(hz * p.ratio);
  const std::uint32_t lfo_step = synth::PhaseStep(5.0);
  // The index falls from index_start towards index_end, both capped at kMaxIndex. For the bell it
  // is 0.2 + 1.4 * index_level: 1.6 at first, and 0.9 once the level has halved.
  const float index_k = static_cast<float>(synth::DecayPerSample(p.index_decay_s));
  const float index_floor = std::min(p.index_end, kMaxIndex);
  const float index_span = std::min(p.index_start, kMaxIndex) - index_floor;
  // For small shifts a cent changes the frequency by ln 2 / 1200 of itself, so 12 cents is about
  // 0.69% of the step. This straight-line form needs no power function per sample.
  const float vibrato_depth = p.vibrato_cents * (0.69314718f / 1200.0f) * static_cast<float>(step);
  const std::size_t vibrato_start = static_cast<std::size_t>(Frames(p.vibrato_delay_s));
  const float vibrato_ramp = 1.0f / static_cast<float>(Frames(0.3f));
  const WaveTable& carrier = *p.carrier;
  const WaveTable& sine = synth::SineTable();

  // A full turn is 2^32, so overflow simply wraps a phase to the next cycle. The twin starts a
  // quarter turn ahead so that the two copies do not begin in step.
  std::uint32_t phase = 0, unison_phase = 0x40000000u, mod_phase = 0, lfo_phase = 0;
  float index_level = 1.0f;
  for (std::size_t i = 0; i < wave.size(); ++i) {
    std::uint32_t offset = 0;
    if constexpr (kFm) {
      const float index = index_floor + index_span * index_level;
      index_level *= index_k;
      // The modulator goes negative, and converting a negative float straight to an unsigned type
      // is undefined. Through int32 it is defined, and the wrapped value then subtracts correctly
      // from the phase.
      offset = static_cast<std::uint32_t>(
          static_cast<std::int32_t>(sine.Lookup(mod_phase) * index * kRadToPhase));
      mod_phase += mod_step;
    }
    float s = carrier.Lookup(phase + offset);
    if constexpr (kUnison) {
      // Taking the average keeps the pair within the level of a single carrier.
      s = 0.5f * (s + carrier.Lookup(unison_phase + offset));
      unison_phase += unison_step;
    }
    wave[i] = s;
    std::uint32_t this_step = step;
    if constexpr (kVibrato) {
      // The LFO phase stands still until the delay is over, so the vibrato begins at a zero of the
      // sine and widens over 0.3 s without a jump in pitch.
      if (i > vibrato_start) {
        const float ramp = std::min(1.0f, static_cast<float>(i - vibrato_start) * vibrato_ramp);
        this_step += static_cast<std::uint32_t>(
            static_cast<std::int32_t>(vibrato_depth * ramp * sine.Lookup(lfo_phase)));
        lfo_phase += lfo_step;
      }
    }
    phase += this_step;
  }
}

// Multiplies `wave` by the envelope of a key held for `held` frames: a smooth rise over the
// attack, a fall towards the sustain level, and a smooth fall to 0 over the release.
void ApplyEnvelope(const Envelope& e, std::size_t held, std::span<float> wave) {
  const std::size_t attack = static_cast<std::size_t>(Frames(e.attack_s));
  const std::size_t release = static_cast<std::size_t>(Frames(e.release_s));
  const float attack_inv = 1.0f / static_cast<float>(attack);
  const float release_inv = 1.0f / static_cast<float>(release);
  // The decay runs from the first frame, underneath the attack and not after it. The gain sustain
  // + (1 - sustain) * decay_k^i is then multiplied by the rise and, from the key-up on, by the
  // release.
  const float decay_k = static_cast<float>(synth::DecayPerSample(e.decay_s));
  const float sustain = e.sustain;
  // The decay in blocks of 16 from a table of powers, so the loop is not one long chain.
  constexpr std::size_t kBlock = 16;
  float powers[kBlock];
  powers[0] = 1.0f;
  for (std::size_t j = 1; j < kBlock; ++j) powers[j] = powers[j - 1] * decay_k;
  const float block_k = powers[kBlock - 1] * decay_k;
  float decay_level = 1.0f;
  std::size_t i = 0;
  // Frame 37 is j = 5 of the third block: decay_level holds decay_k^32 and powers[5] supplies
  // decay_k^5. Samples within a block do not depend on each other.
  for (; i + kBlock <= wave.size(); i += kBlock) {
    for (std::size_t j = 0; j < kBlock; ++j)
      wave[i + j] *= sustain + (1.0f - sustain) * decay_level * powers[j];
    decay_level *= block_k;
  }
  for (std::size_t j = 0; i + j < wave.size(); ++j)
    wave[i + j] *= sustain + (1.0f - sustain) * decay_level * powers[j];
  for (i = 0; i < std::min(attack, wave.size()); ++i) {
    wave[i] *= SmoothStep(static_cast<float>(i) * attack_inv);
  }
  // The factor starts from 1 at the key-up, so there is no jump even when the key is released
  // during the attack and both ramps apply. If the buses end before the key-up, held is at or past
  // wave.size() and the loop does not run.
  for (i = held; i < wave.size(); ++i) {
    wave[i] *= 1.0f - SmoothStep(static_cast<float>(i - held) * release_inv);
  }
}

void RenderPitched(const Patch& p, const Note& n, Buses& out, std::vector<float>& scratch) {
  const std::int64_t release = Frames(p.envelope.release_s);
  const std::int64_t end = std::min(n.start + n.length + release, out.dry.frames());
  // Has to come before the buffer is sized, because end - n.start must be positive there and
  // n.start later indexes the buses.
  if (n.start < 0 || n.length <= 0 || n.start >= end) return;
  // assign reuses the capacity left by earlier notes, so one scratch vector can serve many. The
  // span is taken afterwards because growing the vector moves its data.
  scratch.assign(static_cast<std::size_t>(end - n.start), 0.0f);
  const std::span<float> wave(scratch);
  const bool fm = p.index_start > 0.0f, unison = p.unison_cents > 0.0f,
             vibrato = p.vibrato_cents > 0.0f;
  // The order decides for a patch with several features: with FM, vibrato wins over unison;
  // without FM, the twin is used and vibrato ignored. Lead and harmony take the first branch, the
  // bell the second, arpeggio and bass the third, the pad the last.
  if (fm && vibrato)
    Oscillate<true, false, true>(p, n.pitch, wave);
  else if (fm && unison)
    Oscillate<true, true, false>(p, n.pitch, wave);
  else if (fm)
    Oscillate<true, false, false>(p, n.pitch, wave);
  else
    Oscillate<false, true, false>(p, n.pitch, wave);
  ApplyEnvelope(p.envelope, static_cast<std::size_t>(n.length), wave);
  Placement(n.pan, p.gain * n.velocity, p.delay_send, p.reverb_send).AddAll(out, n.start, wave);
}

// A soft kick: a sine gliding down from 95 to 48 Hz under a short decay.
void RenderKick(const Note& n, Buses& out) {
  // Drums sound for a fixed time and ignore n.length. n.start must not be negative, as it indexes
  // the buses directly.
  const std::int64_t total = Frames(0.35f);
  const std::int64_t end = std::min(n.start + total, out.dry.frames());
  const Placement place(n.pan, 0.5f * n.velocity, 0.0f, 0.06f);
  const float attack_inv = 1.0f / static_cast<float>(Frames(0.003f));
  const float tail_inv = 1.0f / static_cast<float>(Frames(0.05f));
  const std::int64_t tail_from = total - Frames(0.05f);
  const float amp_k = static_cast<float>(synth::DecayPerSample(0.11));
  const float glide_k = static_cast<float>(synth::DecayPerSample(0.025));
  const WaveTable& sine = synth::SineTable();
  std::uint32_t phase = 0;
  float amp = 1.0f, glide = 1.0f;
  for (std::int64_t i = 0; n.start + i < end; ++i) {
    // Before tail_from the last SmoothStep gets a negative argument, so this relies on it holding
    // 0 there, and 1 beyond 1. The tail fades out what the exponential decay leaves, which would
    // otherwise stop with a click.
    const float env = SmoothStep(static_cast<float>(i) * attack_inv) * amp *
                      (1.0f - SmoothStep(static_cast<float>(i - tail_from) * tail_inv));
    place.Add(out, static_cast<std::size_t>(n.start + i), sine.Lookup(phase) * env);
    // The glide changes the step and not the phase, so the wave stays continuous: 95 Hz at glide
    // 1, 71.5 Hz at 0.5, then towards 48.
    phase += synth::PhaseStep(48.0 + 47.0 * glide);
    amp *= amp_k;
    glide *= glide_k;
  }
}

// Noise through a high-pass (shaker) or a tone plus noise (rim), with a quick decay.
void RenderNoiseHit(const Note& n, Buses& out, bool rim) {
  const std::int64_t total = Frames(rim ? 0.08f : 0.11f);
  const std::int64_t end = std::min(n.start + total, out.dry.frames());
  const Placement place(n.pan, (rim ? 0.09f : 0.08f) * n.velocity, 0.0f, rim ? 0.35f : 0.2f);
  const float attack_inv = 1.0f / static_cast<float>(Frames(0.002f));
  const std::int64_t tail = Frames(0.03f);
  const float tail_inv = 1.0f / static_cast<float>(tail);
  const float amp_k = static_cast<float>(synth::DecayPerSample(rim ? 0.014 : 0.022));
  const float low_c = synth::OnePoleCoefficient(rim ? 1200.0 : 5000.0);
  const float top_c = synth::OnePoleCoefficient(11000.0);
  const WaveTable& sine = synth::SineTable();
  const std::uint32_t tone_step = synth::PhaseStep(1650.0);
  // Seeding from the start frame makes a hit independent of the order in which notes are rendered.
  // The multiplier is odd, so different 32-bit starts give different seeds.
  synth::Noise noise(static_cast<std::uint32_t>(n.start) * 2654435761u + 17u);
  float low = 0.0f, top = 0.0f, amp = 1.0f;
  std::uint32_t phase = 0;
  for (std::int64_t i = 0; n.start + i < end; ++i) {
    const float x = noise.Next();
    // Two one-pole low-passes in a row: top follows the noise and low follows top, so top must be
    // updated first. The rim's lower corner of 1200 Hz lets through a wider band than the shaker's
    // 5000 Hz.
    top += top_c * (x - top);
    low += low_c * (top - low);
    float s = top - low;  // the band between the two corners
    if (rim) {
      s = 0.5f * s + 0.6f * sine.Lookup(phase);
      phase += tone_step;
    }
    const float env = SmoothStep(static_cast<float>(i) * attack_inv) * amp *
                      (1.0f - SmoothStep(static_cast<float>(i - (total - tail)) * tail_inv));
    place.Add(out, static_cast<std::size_t>(n.start + i), s * env);
    amp *= amp_k;
  }
}

}  // namespace

const Patch& PatchFor(Voice voice) {
  // Used only while the static patches are built, on the first call. Later calls return references
  // to the same objects.
  const WaveTable* sine = &synth::SineTable();
  // A soft flute-like lead with a slow vibrato.
  static const Patch kLead{.carrier = &LeadWave(),
                           .ratio = 1.0f,
                           .index_start = 0.6f,
                           .index_end = 0.15f,
                           .index_decay_s = 0.25f,
                           .envelope = {0.04f, 0.6f, 0.75f, 0.15f},
                           .unison_cents = 0.0f,
                           .vibrato_cents = 12.0f,
                           .vibrato_delay_s = 0.25f,
                           .gain = 0.30f,
                           .delay_send = 0.25f,
                           .reverb_send = 0.35f};
  // The line in thirds under the lead: purer and quieter.
  static const Patch kHarmony{.carrier = sine,
                              .ratio = 1.0f,
                              .index_start = 0.3f,
                              .index_end = 0.1f,
                              .index_decay_s = 0.3f,
                              .envelope = {0.06f, 0.8f, 0.7f, 0.2f},
                              .unison_cents = 0.0f,
                              .vibrato_cents = 8.0f,
                              .vibrato_delay_s = 0.3f,
                              .gain = 0.15f,
                              .delay_send = 0.1f,
                              .reverb_send = 0.4f};
  // An electric-piano bell: the octave modulator gives the strike, then it mellows.
  static const Patch kBell{.carrier = sine,
                           .ratio = 2.0f,
                           .index_start = 1.6f,
                           .index_end = 0.2f,
                           .index_decay_s = 0.3f,
                           .envelope = {0.006f, 0.9f, 0.15f, 0.3f},
                           .unison_cents = 3.0f,
                           .vibrato_cents = 0.0f,
                           .vibrato_delay_s = 0.0f,
                           .gain = 0.30f,
                           .delay_send = 0.3f,
                           .reverb_send = 0.4f};
  // A short plucked tone for the broken chords.
  static const Patch kArp{.carrier = sine,
                          .ratio = 1.0f,
                          .index_start = 1.0f,
                          .index_end = 0.1f,
                          .index_decay_s = 0.12f,
                          .envelope = {0.004f, 0.35f, 0.0f, 0.1f},
                          .unison_cents = 0.0f,
                          .vibrato_cents = 0.0f,
                          .vibrato_delay_s = 0.0f,
                          .gain = 0.14f,
                          .delay_send = 0.2f,
                          .reverb_send = 0.3f};
  // Slow-swelling chords, two detuned copies for width.
  static const Patch kPad{.carrier = &PadWave(),
                          .ratio = 1.0f,
                          .index_start = 0.0f,
                          .index_end = 0.0f,
                          .index_decay_s = 1.0f,
                          .envelope = {0.45f, 2.0f, 0.8f, 0.6f},
                          .unison_cents = 6.0f,
                          .vibrato_cents = 0.0f,
                          .vibrato_delay_s = 0.0f,
                          .gain = 0.09f,
                          .delay_send = 0.0f,
                          .reverb_send = 0.5f};
  // A round bass with a little bite at the start of each note.
  static const Patch kBass{.carrier = &BassWave(),
                           .ratio = 1.0f,
                           .index_start = 0.5f,
                           .index_end = 0.1f,
                           .index_decay_s = 0.1f,
                           .envelope = {0.01f, 0.7f, 0.5f, 0.08f},
                           .unison_cents = 0.0f,
                           .vibrato_cents = 0.0f,
                           .vibrato_delay_s = 0.0f,
                           .gain = 0.42f,
                           .delay_send = 0.0f,
                           .reverb_send = 0.08f};
  switch (voice) {
    case Voice::kLead:
      return kLead;
    case Voice::kHarmony:
      return kHarmony;
    case Voice::kBell:
      return kBell;
    case Voice::kArp:
      return kArp;
    case Voice::kBass:
      return kBass;
    // Drum voices would land here as well, but RenderNote and ReleaseFrames deal with them before
    // asking for a patch.
    default:
      return kPad;
  }
}

// For a pitched voice, start + length + this is where RenderPitched stops. For a drum it is the
// whole hit, so the same sum is never too short. The drum times must change together with those in
// RenderKick and RenderNoiseHit.
std::int64_t ReleaseFrames(Voice voice) {
  switch (voice) {
    case Voice::kKick:
      return Frames(0.35f);
    case Voice::kShaker:
      return Frames(0.11f);
    case Voice::kRim:
      return Frames(0.08f);
    default:
      return Frames(PatchFor(voice).envelope.release_s);
  }
}

// Only the default branch touches scratch. A new drum voice needs its own case here and in
// ReleaseFrames, or it would play with the pad's patch.
void RenderNote(const Note& note, Buses& out, std::vector<float>& scratch) {
  switch (note.voice) {
    case Voice::kKick:
      RenderKick(note, out);
      break;
    case Voice::kShaker:
      RenderNoiseHit(note, out, false);
      break;
    case Voice::kRim:
      RenderNoiseHit(note, out, true);
      break;
    default:
      RenderPitched(PatchFor(note.voice), note, out, scratch);
      break;
  }
}

}  // namespace media::music
