// GIF87a and GIF89a pictures, animated ones included: one frame per image.
//
// The file's images are painted one after the other onto a canvas of the logical screen's
// size, first all kEmptyPixel, and after each image the whole canvas becomes a frame:
//   - delayMs is the delay of the graphic control extension x 10, or 50 when it is 0;
//   - colorKey is keyColor, or with autoKey the colour of the canvas's top-left pixel (an
//     area no image has covered gives 0xFFFFFF);
//   - an image's pixels replace the canvas pixels under them with T = 0, except those whose
//     colour equals the colour of the transparent index (when the transparency flag is set):
//     those leave the canvas alone, as BlendPixels with that colour as the key does. A
//     palette entry of the same colour as the transparent one is therefore transparent too;
//   - an image with disposal 2 or 3 has the canvas under it put back before the next image.
//     Disposal is the 3-bit field in bits 2-4 of the control's flag byte: every other value,
//     the reserved 4 to 7 included, leaves the image on the canvas.
// Transparency flag, transparent index and delay carry over to images without a graphic
// control extension of their own; the disposal method does not. Comment, plain-text and
// application extensions are skipped (so looping is ignored).
//
// Reading stops, keeping the frames so far, at: the trailer or any other unknown block byte,
// an unknown extension label, the end of the data (trailer or not), a sub-block reaching past
// the end, an image that fails, and the frame budget. An image fails when its descriptor or
// colour table is cut, it has more pixels than the largest screen allowed (maxScreenPixels;
// this bounds its index buffer), its minimum code size is outside 1..11, a code after a
// clear code (or at the start) is above clear + 1 (those name no string yet), or a table entry
// would get a prefix that is not below its own code (a code beyond the next free one followed
// by a code that adds an entry; see gif_lzw.h). A failed image gives no frame; the frames
// before it form the picture. Without any frame there is no picture.
//
// Choices for odd input:
//   - code data cut short (or a terminator before the end code) ends the image there: the
//     indices decoded so far are painted, the rest of the image leaves the canvas alone. When
//     the data ended inside the image, reading stops after its frame: kGifBlockPastEnd when a
//     sub-block's size reached past the end, kGifDataEnded when the data ended between them;
//   - an image without any colour table paints black;
//   - a transparent index beyond the colour table in use names no colour: nothing is keyed;
//   - palette indices beyond the table paint black; with a minimum code size of 9 to 11 a
//     literal code keeps its low 8 bits as the index;
//   - a disposed image reaching beyond the screen saves and restores its part on the canvas;
//   - after the end code the rest of the image's data sub-blocks is stepped over to their
//     terminator, as the GIF format means it: encoders that pad the data after the end code
//     (a byte or more) lose no later image. (Reading the bytes after the end code as the next
//     block would end the reading there and drop every later image.)
//
// Limits (GifLimits, by default those of runtime/base/limits.h): a screen beyond
// rt::PictureSizeAllowed or with more than maxScreenPixels pixels is refused before anything is
// allocated. Its shape is free: 65535 x 1 and 1 x 65535 decode. The frames share a budget that grows with the file (GifFrameBudget): one frame,
// plus frameAllowanceBytes (64 MiB), plus frameBytesPerFileByte (1024) bytes for each byte of
// the file, and never more than maxFrameBytes (512 MiB). A frame that would take the frames past
// the budget is not decoded; the frames before it form the picture and the later images are
// dropped (GifDecodeReport tells how many). Each frame counts as its pixels' bytes
// plus kGifFrameRecordBytes, so that a tiny screen cannot make millions of frames. A 50 KB file
// thus costs at most about 180 MB of frames, with one screen-sized area saved for disposal and
// one image's index buffer beside them. A failed allocation gives nothing.
//
// Memory while decoding: the frames so far, each its own block of the screen's size; one
// canvas of that size, kept from image to image (the frames are copies of it, and the last
// frame takes it over, so a single image costs no copy; gif_canvas.h tells how the copies keep
// clear of the slow cases of the C library's copy); the area saved for disposal; and one
// image's index buffer and code bytes, both kept for the next image and grown only for a
// larger one. The canvas and every frame are mapped for writing whole before they are written.
//
// Why reading stopped is a refusal (runtime/base/refusal.h): kGifDataEnded, kGifUnknownBlock,
// kGifUnknownExtension, kGifBlockPastEnd, kGifImageCut, kGifImageTooLarge, kGifLzwCodeSize,
// kGifLzwBadCode or kGifFrameBudget; nothing at the trailer. Without any frame it is the
// decode's refusal (kGifNoImage at the trailer); with frames GifDecodeReport tells it. The
// header's refusals are kGifSignature, kGifHeaderCut, the picture size reasons and
// kGifScreenTooLarge; a failed allocation is kOutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/base/limits.h"
#include "runtime/base/refusal.h"
#include "sprite/sprite_picture.h"

namespace sprite {

// What a frame costs beyond its pixels, for the frame budget: its record and allocation.
inline constexpr std::size_t kGifFrameRecordBytes = 64;

// Bounds on what one GIF may cost.
struct GifLimits {
  std::int64_t maxScreenPixels = rt::kMaxGifScreenPixels;
  std::size_t maxFrameBytes = rt::kMaxGifFrameBytes;
  std::size_t frameAllowanceBytes = rt::kGifFrameAllowanceBytes;
  std::size_t frameBytesPerFileByte = rt::kGifFrameBytesPerFileByte;
};

// The bytes the frames of a file of fileBytes bytes may take together when each frame costs
// frameBytes (its pixels and kGifFrameRecordBytes): frameBytes + frameAllowanceBytes +
// frameBytesPerFileByte x fileBytes, at most maxFrameBytes.
[[nodiscard]] std::size_t GifFrameBudget(std::size_t fileBytes, std::size_t frameBytes,
                                         const GifLimits& limits = {});

// What a decode left out, for tools that report it.
struct GifDecodeReport {
  // Images the frame budget had no room for: the one it stopped at and every later one, found
  // by stepping over their data sub-blocks without decoding them.
  std::size_t imagesBeyondBudget = 0;
  // Why reading stopped before the trailer; nothing when it ended there.
  std::optional<rt::Refusal> stoppedBy;
};

// True for a block of at least 6 bytes starting with GIF87a or GIF89a.
[[nodiscard]] bool LooksLikeGif(std::span<const std::uint8_t> bytes);

// The picture of a whole GIF block, screen-sized, with one frame per image in file order; or
// the reason when the block is 13 bytes or shorter, has no GIF signature, is not longer than
// its global colour table, has a zero or too large screen, or gives no frame.
[[nodiscard]] rt::Decoded<SpritePicture> DecodeGif(std::span<const std::uint8_t> bytes,
                                                   std::uint32_t keyColor, bool autoKey);

// DecodeGif with other limits (tests and fuzzing use smaller ones), telling in report (when
// given) what the budget left out and why reading stopped.
[[nodiscard]] rt::Decoded<SpritePicture> DecodeGif(std::span<const std::uint8_t> bytes,
                                                   std::uint32_t keyColor, bool autoKey,
                                                   const GifLimits& limits,
                                                   GifDecodeReport* report = nullptr);

}  // namespace sprite
