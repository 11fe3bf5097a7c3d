// WavSource: an SDL reader (SDL_RWops) over WAV bytes held in memory, for SDL's WAV reader and
// the mixer's.
//
// It serves the bytes as they are but for one field: when the first top-level "data" chunk
// claims more bytes than follow its header (a recorder that crashed, or a streaming writer's
// 0xFFFFFFFF), its size is served as the bytes that are there. SDL keeps such a chunk cut
// short anyway; served as it is, it would first allocate all that the chunk claims (up to
// 4 GiB). Chunks are walked as SDL walks them: from byte 12 (from byte 4 when the bytes begin
// with "WAVE" and no RIFF header), each padded to an even length.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct SDL_RWops;

namespace rt {

// A reader over `bytes`, which must outlive it; nothing when SDL cannot allocate one or the
// bytes are larger than INT_MAX. Closing it (SDL_RWclose, or a reader told to free its source)
// frees it.
SDL_RWops* OpenWavSource(std::span<const std::uint8_t> bytes);

// The body of the first top-level "data" chunk as that walk finds it, cut to the bytes there;
// nothing when there is none. Says nothing of whether SDL reads the bytes as a WAV.
std::optional<std::span<const std::uint8_t>> FindDataChunk(std::span<const std::uint8_t> bytes);

}  // namespace rt
