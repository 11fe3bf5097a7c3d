#include "runtime/sound/mixer_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "runtime/sound/silent_output.h"
#include "runtime/sound/wav_check.h"
#include "runtime/sound/wav_source.h"

namespace rt {
namespace {

constexpr int kDeviceBufferFrames = 1024;
// Growth stops here: a thousand sounds at once is far past anything audible.
constexpr int kMaxChannels = 1024;

// The mixer's finished-channel callback takes no user data, so it finds the one open output
// through this pointer (SDL2_mixer allows one device per process anyway).
std::atomic<MixerOutput*> g_openOutput{nullptr};

}  // namespace

void MixerOutput::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

std::unique_ptr<MixerOutput> MixerOutput::Open() {
  if (g_openOutput.load() != nullptr) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (Mix_OpenAudio(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, kDeviceBufferFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerOutput> out(new (std::nothrow) MixerOutput);
  if (!out) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const int channels = Mix_AllocateChannels(-1);
  out->chunks_.resize(static_cast<std::size_t>(channels));
  out->finished_.reserve(static_cast<std::size_t>(channels));
  g_openOutput.store(out.get());
  Mix_ChannelFinished(&MixerOutput::OnChannelFinished);
  return out;
}

MixerOutput::~MixerOutput() {
  {
    std::lock_guard lock(mutex_);
    Mix_HaltChannel(-1);
    chunks_.clear();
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
    if (channel >= 0 && static_cast<std::size_t>(channel) < chunks_.size()) {
      chunks_[static_cast<std::size_t>(channel)].reset();
    }
  }
}

int MixerOutput::FreeChannel() {
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    if (!chunks_[i]) return static_cast<int>(i);
  }
  const int have = static_cast<int>(chunks_.size());
  if (have >= kMaxChannels) return -1;
  const int now = Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
  if (now <= have) return -1;
  chunks_.resize(static_cast<std::size_t>(now));
  {
    std::lock_guard lock(finishedMutex_);
    finished_.reserve(static_cast<std::size_t>(now));
  }
  return have;
}

bool MixerOutput::Start(ChunkPtr chunk, bool loop) {
  std::lock_guard lock(mutex_);
  ReclaimFinished();
  // A channel whose slot is empty has been reported finished and reclaimed, so any later
  // report for it belongs to the playback started here.
  const int channel = FreeChannel();
  if (channel < 0) return false;
  if (Mix_PlayChannel(channel, chunk.get(), loop ? -1 : 0) != channel) return false;
  chunks_[static_cast<std::size_t>(channel)] = std::move(chunk);
  return true;
}

bool MixerOutput::Play(std::span<const std::uint8_t> wav, bool loop) {
  if (!PlaysAsSound(wav)) return false;
  try {
    // Reading and converting happen outside the lock: a long track must not hold up other
    // sounds.
    SDL_RWops* reader = OpenWavSource(wav);
    if (reader == nullptr) return false;
    ChunkPtr chunk(Mix_LoadWAV_RW(reader, 1));
    if (!chunk) return false;
    // SDL's conversion of odd channel counts can end in part of a frame, which the mixer will
    // not play: cut it off.
    chunk->alen -= chunk->alen % kDeviceFrameBytes;
    if (chunk->alen == 0) return false;
    return Start(std::move(chunk), loop);
  } catch (const std::bad_alloc&) {
    return false;  // the chunk, if any, was freed on the way out
  }
}

bool MixerOutput::PlayLasting(std::span<const std::uint8_t> wav, bool loop) {
  const auto samples = DeviceFormatSamples(wav);
  if (!samples) return Play(wav, loop);
  if (samples->size() < kMinSoundFrames * kDeviceFrameBytes) return false;
  try {
    // The mixer only reads a chunk's samples; one made this way does not own them.
    ChunkPtr chunk(Mix_QuickLoad_RAW(const_cast<Uint8*>(samples->data()),
                                     static_cast<Uint32>(samples->size())));
    return chunk && Start(std::move(chunk), loop);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void MixerOutput::StopAll() {
  std::lock_guard lock(mutex_);
  Mix_HaltChannel(-1);  // reports each halted channel; every playback ends here anyway
  {
    std::lock_guard finishedLock(finishedMutex_);
    finished_.clear();
  }
  for (auto& chunk : chunks_) chunk.reset();
}

int MixerOutput::ChannelCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(chunks_.size());
}

int MixerOutput::InPlacePlaybacks() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(), [](const ChunkPtr& c) {
    return c && c->allocated == 0;
  }));
}

std::unique_ptr<SoundOutput> OpenSoundOutput() {
  if (auto mixer = MixerOutput::Open()) return mixer;
  return std::make_unique<SilentOutput>();
}

}  // namespace rt
