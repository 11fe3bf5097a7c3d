// Every picture of the game, drawn in code. Each function draws the same pixels on every run:
// fixed seeds, no clock, no outside input but the fonts fontconfig picks.
#pragma once

#include <array>

#include "media/bird_shape.h"
#include "media/canvas.h"

namespace media {

// 1200 x 700, opaque: the field's painted dusk landscape with the archer.
Image DrawFieldBackground();

// The field as the game shows it (the form's layout): the background stretched over the play
// field's 952 x 600 client area, and the restart button's place on it.
struct Place {
  int left, top, width, height;
};
inline constexpr int kFieldClientWidth = 952;
inline constexpr int kFieldClientHeight = 600;
inline constexpr Place kButtonPlace{358, 456, 239, 125};
// The field picture stretched smoothly to the client area, cut to the button's place.
Image FieldUnderButton(const Image& field);

// Side of every flight frame: the shot bird's canvas, so that a shot bird stands where the bird
// flew.
inline constexpr int kFrameWidth = kBirdCanvasWidth;
inline constexpr int kFrameHeight = kBirdCanvasHeight;
inline constexpr int kFrameCount = 8;
// The eight frames of one wing-beat, transparent background, head to the right.
std::array<Image, kFrameCount> DrawBirdFrames();

// kBirdCanvasWidth x kBirdCanvasHeight (192 x 157): the burning shot bird, drawn upside down
// because the game shows it flipped: there its charred body falls with the flames rising.
Image DrawShotBird();

// 239 x 125, opaque: the restart banner; hover has gold lettering instead of white. Its corners
// outside the rounded frame and its margin show `beneath` (FieldUnderButton), so the banner
// stands on the landscape rather than in a dark box.
Image DrawRestartBanner(bool hover, const Image& beneath);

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
