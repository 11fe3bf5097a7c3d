// The frames giflib's records give when they are composed by the sprite engine's GIF rules:
// the yardstick the GIF decoder is checked against, written without reference to the decoder.
//
// giflib reads the file (DGifOpen over the bytes, DGifSlurp); its records are then composed:
//   - the canvas is the logical screen, filled with 0xFFFFFFFF;
//   - before each image, the area saved for the previous image (disposal 2 or 3) is copied
//     back; disposal 2 and 3 both restore what was under the image;
//   - the disposal method is per image (0 without a graphic control extension); transparency
//     and delay are kept from the last graphic control extension read, which is the last one
//     before the image when there are several;
//   - pixels whose colour equals the transparent index's colour in the palette in use (local,
//     else global) leave the canvas alone, every other pixel replaces it with T = 0; the image
//     is cut to the canvas;
//   - each image appends a copy of the canvas with delayMs = delay x 10 (50 for 0) and
//     colorKey = the top-left canvas pixel's colour with autoKey, else keyColor.
//
// Where giflib and those rules part, the result says how far it can be trusted:
//   - frames[0, settledFrames) are what the rules give for those images;
//   - exact: the decoder must give exactly these frames, no more and no fewer: giflib read
//     every record and nothing unsettled was met. A missing trailer is fine (giflib fails at
//     the end of the data; the same bytes with a trailer added must then read whole). An
//     extension label the rules do not know, or an unknown block byte between records
//     (giflib's D_GIF_ERR_WRONG_RECORD), ends the frames there and stays exact.
// Not exact (only the settled frames can be compared) when
//   - giflib fails otherwise (a cut or defective image): the images it read before the
//     failing one are kept, the failing one and everything after are dropped;
//   - an image uses a palette index beyond its table, a transparent index beyond it, or has
//     no palette at all; a disposed image reaches beyond the screen (the frames after it);
//   - a graphic control, application or plain text extension has an unusual first
//     sub-block size (the rules read them at fixed positions);
//   - the frames pass the decoder's frame budget (sprite::GifFrameBudget).
// giflib cannot show an extension whose first sub-block is empty (it records no block), an
// image whose data has no end code (it stops at the last pixel), nor bytes after an image's
// end code (it skips to the terminator, the rules read them as the next block): files with
// those are not exact in fact, and tests must not rely on it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sprite/sprite_picture.h"

namespace giflib_ref {

struct ComposedGif {
  sprite::SpritePicture picture;  // the settled frames; empty when there are none
  int settledFrames = 0;          // picture.frameCount(), 0 when empty
  bool exact = false;             // see above
  int giflibError = 0;            // D_GIF_ERR_* of DGifOpen or DGifSlurp, 0 when none
  std::string note;               // why the result is not exact, for test messages
};

// The frames of the GIF in bytes. The header rules (GIF87a/GIF89a signature, longer than 13
// bytes and than its global table, a screen of at least one pixel, the picture and screen
// limits of runtime/base/limits.h) are applied first: a block they refuse gives no frames,
// exactly.
ComposedGif ComposeWithGiflib(std::span<const std::uint8_t> bytes, std::uint32_t keyColor,
                              bool autoKey);

}  // namespace giflib_ref
