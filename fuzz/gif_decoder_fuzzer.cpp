// Fuzzes the GIF decoder. Each input is a whole GIF block, decoded twice: with a fixed key and
// with autoKey, which must give the same frames but for their keys. Smaller limits than the
// real ones keep each run fast; every limit is a parameter, so the same code paths run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sprite/gif_decoder.h"

namespace {

constexpr std::uint32_t kKey = 0x123456;
constexpr sprite::GifLimits kLimits{.maxScreenPixels = std::int64_t{1} << 18,
                                    .maxFrameBytes = std::size_t{16} << 20,
                                    .frameAllowanceBytes = std::size_t{1} << 20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  sprite::GifDecodeReport report;
  const auto keyed = sprite::DecodeGif(bytes, kKey, false, kLimits, &report);
  const auto autoKeyed = sprite::DecodeGif(bytes, sprite::kNoColorKey, true, kLimits);
  if (keyed.has_value() != autoKeyed.has_value()) std::abort();
  // The key plays no part in why a file is refused, nor in where its reading stops.
  if (keyed.reason() != autoKeyed.reason()) std::abort();
  if (!keyed) return 0;
  if ((report.imagesBeyondBudget > 0) != (report.stoppedBy == rt::Refusal::kGifFrameBudget)) {
    std::abort();
  }
  if (keyed->empty() || keyed->frameCount() != autoKeyed->frameCount()) std::abort();
  const std::size_t count = static_cast<std::size_t>(keyed->width()) * keyed->height();
  if (count == 0 || static_cast<std::int64_t>(count) > kLimits.maxScreenPixels) std::abort();
  const std::size_t frameBytes = count * 4 + sprite::kGifFrameRecordBytes;
  if (frameBytes * static_cast<std::size_t>(keyed->frameCount()) >
      sprite::GifFrameBudget(size, frameBytes, kLimits)) {
    std::abort();
  }
  // Images were left out only when one more frame would have passed the budget.
  if (report.imagesBeyondBudget > 0 &&
      frameBytes * static_cast<std::size_t>(keyed->frameCount() + 1) <=
          sprite::GifFrameBudget(size, frameBytes, kLimits)) {
    std::abort();
  }
  for (std::int32_t i = 0; i < keyed->frameCount(); ++i) {
    const sprite::SpriteFrame& a = keyed->frame(i);
    const sprite::SpriteFrame& b = autoKeyed->frame(i);
    if (a.pixels.size() != count || a.pixels != b.pixels || a.delayMs != b.delayMs) std::abort();
    if (a.delayMs <= 0 || a.colorKey != kKey) std::abort();
    if (b.colorKey != sprite::PixelToColor(b.pixels[0])) std::abort();
  }
  return 0;
}
