// Any bytes through the WAV reader: it must answer without reading outside the input, and a
// sound it accepts must be a consistent view of that input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/sound/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto sound = rt::ReadWav(bytes);
  if (!sound) return 0;
  const auto& s = sound->samples;
  const int frame = sound->format.frameBytes();
  const bool inside = s.empty() || (s.data() >= data && s.data() + s.size() <= data + size);
  if (!inside || frame <= 0 || s.size() % static_cast<std::size_t>(frame) != 0) std::abort();
  volatile std::uint32_t sum = 0;  // touch every sample byte
  for (std::uint8_t b : s) sum = sum + b;
  return 0;
}
