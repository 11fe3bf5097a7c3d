#include "runtime/sound/mixer_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "runtime/image/limits.h"
#include "runtime/sound/silent_output.h"
#include "runtime/sound/wav_reader.h"

namespace rt {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kDeviceBufferFrames = 1024;
// Growth stops here: a thousand sounds at once is far past anything audible.
constexpr int kMaxChannels = 1024;

// The mixer's finished-channel callback takes no user data, so it finds the one open output
// through this pointer (SDL2_mixer allows one device per process anyway).
std::atomic<MixerOutput*> g_openOutput{nullptr};

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

}  // namespace

// One sound on one channel: the converted samples and the chunk that points into them.
struct MixerOutput::Playback {
  std::vector<std::uint8_t> pcm;
  std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;  // declared last: freed before pcm
};

std::unique_ptr<MixerOutput> MixerOutput::Open() {
  if (g_openOutput.load() != nullptr) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerOutput> out(new MixerOutput);
  Mix_QuerySpec(&out->deviceRate_, &out->deviceFormat_, &out->deviceChannels_);
  const int channels = Mix_AllocateChannels(-1);
  out->playbacks_.resize(static_cast<std::size_t>(channels));
  out->finished_.reserve(static_cast<std::size_t>(channels));
  g_openOutput.store(out.get());
  Mix_ChannelFinished(&MixerOutput::OnChannelFinished);
  return out;
}

MixerOutput::~MixerOutput() {
  {
    std::lock_guard lock(mutex_);
    Mix_HaltChannel(-1);
    playbacks_.clear();
  }
  Mix_ChannelFinished(nullptr);
  Mix_CloseAudio();
  g_openOutput.store(nullptr);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerOutput::OnChannelFinished(int channel) {
  MixerOutput* self = g_openOutput.load();
  if (self == nullptr) return;
  std::lock_guard lock(self->finishedMutex_);
  self->finished_.push_back(channel);
}

void MixerOutput::ReclaimFinished() {
  std::vector<int> done;
  {
    std::lock_guard lock(finishedMutex_);
    done.assign(finished_.begin(), finished_.end());
    finished_.clear();  // keeps its capacity for the audio thread
  }
  for (int channel : done) {
    if (channel >= 0 && static_cast<std::size_t>(channel) < playbacks_.size()) {
      playbacks_[static_cast<std::size_t>(channel)].reset();
    }
  }
}

int MixerOutput::FreeChannel() {
  for (std::size_t i = 0; i < playbacks_.size(); ++i) {
    if (!playbacks_[i]) return static_cast<int>(i);
  }
  const int have = static_cast<int>(playbacks_.size());
  if (have >= kMaxChannels) return -1;
  const int now = Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
  if (now <= have) return -1;
  playbacks_.resize(static_cast<std::size_t>(now));
  {
    std::lock_guard lock(finishedMutex_);
    finished_.reserve(static_cast<std::size_t>(now));
  }
  return have;
}

bool MixerOutput::Play(std::span<const std::uint8_t> wav, bool loop) {
  const auto sound = ReadWav(wav);
  if (!sound || sound->samples.empty()) return false;

  // Conversion happens outside the lock: a long track must not hold up other sounds.
  SDL_AudioCVT cvt;
  const SDL_AudioFormat from = sound->format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  const int needed = SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(sound->format.channels),
                                       sound->format.sampleRate, deviceFormat_,
                                       static_cast<Uint8>(deviceChannels_), deviceRate_);
  if (needed < 0) return false;
  const std::size_t inBytes = sound->samples.size();
  const auto bufferBytes = CheckedMul(inBytes, static_cast<std::size_t>(cvt.len_mult));
  if (!bufferBytes || *bufferBytes > kMaxConvertedSoundBytes || inBytes > INT_MAX) return false;

  auto playback = std::make_unique<Playback>();
  playback->pcm.resize(*bufferBytes);
  std::memcpy(playback->pcm.data(), sound->samples.data(), inBytes);
  if (needed == 1) {
    cvt.buf = playback->pcm.data();
    cvt.len = static_cast<int>(inBytes);
    if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt <= 0) return false;
    playback->pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
  }
  playback->chunk.reset(
      Mix_QuickLoad_RAW(playback->pcm.data(), static_cast<Uint32>(playback->pcm.size())));
  if (!playback->chunk) return false;

  std::lock_guard lock(mutex_);
  ReclaimFinished();
  // A channel whose slot is empty has been reported finished and reclaimed, so any later
  // report for it belongs to the playback started here.
  const int channel = FreeChannel();
  if (channel < 0) return false;
  if (Mix_PlayChannel(channel, playback->chunk.get(), loop ? -1 : 0) != channel) return false;
  playbacks_[static_cast<std::size_t>(channel)] = std::move(playback);
  return true;
}

void MixerOutput::StopAll() {
  std::lock_guard lock(mutex_);
  Mix_HaltChannel(-1);  // reports each halted channel; every playback ends here anyway
  {
    std::lock_guard finishedLock(finishedMutex_);
    finished_.clear();
  }
  for (auto& playback : playbacks_) playback.reset();
}

int MixerOutput::ChannelCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(playbacks_.size());
}

std::unique_ptr<SoundOutput> OpenSoundOutput() {
  if (auto mixer = MixerOutput::Open()) return mixer;
  return std::make_unique<SilentOutput>();
}

}  // namespace rt
