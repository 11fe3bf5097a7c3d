// Every picture of the game, drawn in code. Each function draws the same pixels on every run:
// fixed seeds, no clock, no outside input but the fonts fontconfig picks.
#pragma once

#include <array>

#include "media/canvas.h"

namespace media {

// 1200 x 700, opaque: the field's painted dusk landscape with the archer.
Image DrawFieldBackground();

// Side of every flight frame.
inline constexpr int kFrameWidth = 110;
inline constexpr int kFrameHeight = 90;
inline constexpr int kFrameCount = 8;
// The eight frames of one wing-beat, transparent background, head to the right.
std::array<Image, kFrameCount> DrawBirdFrames();

// 192 x 157: the burning shot bird with its soft glow.
Image DrawShotBird();

// 239 x 125, opaque: the restart banner; hover has gold lettering instead of white.
Image DrawRestartBanner(bool hover);

// 32 x 32 with alpha; the sight's centre is pixel (15, 15).
Image DrawAimCursor();
Image DrawFireCursor();
// The window icon: DrawIcon(32).
Image DrawWindowIcon();

// The sizes the icon is installed at for the desktop.
inline constexpr std::array<int, 6> kIconSizes{16, 32, 48, 64, 128, 256};
// size x size with alpha: the window icon's art drawn for that size (small sizes keep only what
// stays readable, large ones carry more detail).
Image DrawIcon(int size);

}  // namespace media
