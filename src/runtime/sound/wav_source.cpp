/*
 * Lets SDL read WAV bytes straight from memory through its own stream callbacks. OpenWavSource
 * decides once whether the data size must be replaced, then SDL drives Seek, Read and Close, which
 * share one Source through the stream's user pointer. The caller's bytes stay untouched, as Read
 * puts the replacement size into its output only. FindDataChunk uses the same header walk, so both
 * mean the same chunk.
 */
#include "runtime/sound/wav_source.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "runtime/base/le_bytes.h"

namespace rt {
namespace {

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  // Zero is free to mean this because a data header starts at byte 4 or later.
  std::size_t patchAt = 0;  // where the served "data" size lies; 0: nothing is patched
  std::uint8_t patched[4] = {};
};

// Where the first top-level "data" chunk's header lies, with the size it claims.
struct DataHeader {
  std::size_t at = 0;
  std::size_t claimed = 0;
};
std::optional<DataHeader> FindDataHeader(std::span<const std::uint8_t> b) {
  // SDL also takes bytes that begin with "WAVE", with no RIFF header before it.
  std::size_t at = b.size() >= 4 && std::memcmp(b.data(), "WAVE", 4) == 0 ? 4 : 12;
  // The length test comes first, since b.size() - 8 would wrap around for shorter input.
  while (b.size() >= 8 && at <= b.size() - 8) {
    const std::size_t size = LoadLe32(b, at + 4);
    const std::size_t left = b.size() - (at + 8);
    // Tested before the size check below, so that an overlong data chunk is still found.
    if (std::memcmp(b.data() + at, "data", 4) == 0) return DataHeader{at, size};
    if (size >= left) return std::nullopt;  // nothing whole can follow
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Serves an overlong "data" chunk's size as the bytes that follow its header.
void FindOverlongData(Source& s) {
  const auto header = FindDataHeader(s.bytes);
  if (!header) return;
  // With 1,044 bytes and a header at 36, 1,000 bytes follow, so a claim of 0xFFFFFFFF is served as
  // 1,000.
  const std::size_t left = s.bytes.size() - (header->at + 8);
  if (header->claimed <= left) return;
  s.patchAt = header->at + 4;
  StoreLe32(s.patched, 0, static_cast<std::uint32_t>(left));
}

Source& Of(SDL_RWops* context) { return *static_cast<Source*>(context->hidden.unknown.data1); }

Sint64 SDLCALL SizeOf(SDL_RWops* context) { return static_cast<Sint64>(Of(context).bytes.size()); }

Sint64 SDLCALL Seek(SDL_RWops* context, Sint64 offset, int whence) {
  Source& s = Of(context);
  Sint64 base = 0;
  if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(s.position);
  else if (whence == RW_SEEK_END) base = static_cast<Sint64>(s.bytes.size());
  else if (whence != RW_SEEK_SET) return SDL_SetError("Unknown value for 'whence'");
  const Sint64 end = static_cast<Sint64>(s.bytes.size());  // at most INT_MAX
  if (offset < -base) return SDL_SetError("Seek before the start of the WAV bytes");
  // Compared by subtraction so a huge offset cannot overflow; seeking past the end stops at the
  // end.
  s.position = static_cast<std::size_t>(offset > end - base ? end : base + offset);
  return static_cast<Sint64>(s.position);
}

std::size_t SDLCALL Read(SDL_RWops* context, void* out, std::size_t size, std::size_t count) {
  Source& s = Of(context);
  if (size == 0 || count == 0) return 0;
  const std::size_t left = s.bytes.size() - s.position;
  // Whole items only: with 10 bytes left and items of 4, two are read and the position moves by 8.
  const std::size_t whole = std::min(count, left / size);
  const std::size_t n = whole * size;
  auto* dest = static_cast<std::uint8_t*>(out);
  std::memcpy(dest, s.bytes.data() + s.position, n);
  if (s.patchAt != 0) {
    // Byte by byte, because a read may cover only part of the field.
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t at = s.patchAt + i;
      if (at >= s.position && at < s.position + n) dest[at - s.position] = s.patched[i];
    }
  }
  s.position += n;
  return whole;
}

std::size_t SDLCALL Write(SDL_RWops*, const void*, std::size_t, std::size_t) {
  SDL_SetError("The WAV bytes are read-only");
  return 0;
}

int SDLCALL Close(SDL_RWops* context) {
  // Must precede SDL_FreeRW, since the Source is reached through context.
  delete &Of(context);
  SDL_FreeRW(context);
  return 0;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> FindDataChunk(std::span<const std::uint8_t> bytes) {
  const auto header = FindDataHeader(bytes);
  if (!header) return std::nullopt;
  const auto body = bytes.subspan(header->at + 8);
  return body.first(std::min(body.size(), header->claimed));
}

SDL_RWops* OpenWavSource(std::span<const std::uint8_t> bytes) {
  // Keeps the patched size within 32 bits.
  if (bytes.size() > INT_MAX) return nullptr;
  auto* source = new (std::nothrow) Source{bytes};
  if (source == nullptr) return nullptr;
  SDL_RWops* ops = SDL_AllocRW();
  if (ops == nullptr) {
    delete source;
    return nullptr;
  }
  FindOverlongData(*source);
  ops->size = SizeOf;
  ops->seek = Seek;
  ops->read = Read;
  ops->write = Write;
  ops->close = Close;
  ops->type = SDL_RWOPS_UNKNOWN;
  ops->hidden.unknown.data1 = source;
  return ops;
}

}  // namespace rt
