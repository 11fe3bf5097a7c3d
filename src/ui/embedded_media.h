// The media the game carries inside the executable, each as the exact bytes of its file.
//
// The bytes are made at build time by the program in media/ and linked in unchanged; they
// live as long as the program and never change. Every user decodes them itself.
#pragma once

#include <cstdint>
#include <span>

namespace ui::media {

using Bytes = std::span<const std::uint8_t>;

Bytes BackgroundMusic();      // WAV, PCM stereo 44.1 kHz 16-bit, 143.229 s, looped
Bytes ShotSound();            // WAV, the same format, 1.854 s
Bytes WindowIcon();           // ICO, one 32 x 32 image, 32 bits with alpha
Bytes RestartPictureNormal(); // PNG, 239 x 125 RGBA, opaque
Bytes RestartPictureHover();  // PNG, 239 x 125 RGBA, opaque
Bytes FieldBackground();      // baseline JPEG, 1200 x 700
Bytes ShotBirdPicture();      // PNG, 192 x 157 RGBA
Bytes AimCursor();            // CUR, 32 x 32, hot spot (15, 15)
Bytes FireCursor();           // CUR, 32 x 32, hot spot (15, 15)

}  // namespace ui::media
