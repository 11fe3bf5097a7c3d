// The one bird of the game's pictures: the bluebird of the flight frames and the charred bird
// inside the shot bird's flames are drawn by the same code, on canvases of the same layout, so
// that a shot bird burns where the flying bird flew and at its size.
//
// The canvas is the size of the game's two object templates. The bird is drawn head to the
// right, its shoulder near the canvas centre; a wing is laid out by where its tip is.
#pragma once

#include <cairo.h>

#include "media/canvas.h"

namespace media {

// Both the flight frames and the shot bird are this size.
inline constexpr int kBirdCanvasWidth = 192;
inline constexpr int kBirdCanvasHeight = 157;

// The colours of one bird.
struct BirdPalette {
  Rgb outline;
  double outlineWidth;  // canvas pixels
  Rgb nearLight, nearBase, nearDeep, nearCovert;
  Rgb farLight, farBase, farDeep, farCovert;
  Rgb tailRoot, tailEnd;
  Rgb backTop, back, breast, belly;  // the body's gradient, top to bottom
  Rgb headLight, headDark;
  Rgb throat, beakUpper, beakLower, beakLine;
  Rgb eyeWhite, eyeDark;
};

// The live bluebird: blue wings and back, orange breast, a yellow beak.
const BirdPalette& BluebirdPalette();
// The burnt bird: soot and char with ember-red edges and a glowing eye.
const BirdPalette& CharredPalette();

// One wing's pose: where its tip is from the shoulder (bird units, y down), how wide its
// chord opens (1 spread, less when folded) and how far its primaries fan.
struct WingPose {
  double tipX = 0, tipY = 0;
  double chord = 1.0;
  double fan = 1.0;
};

// A whole bird's pose: the near wing (the far one follows it, a little shorter and behind),
// and how many canvas pixels the body sits below its rest place.
struct BirdPose {
  WingPose wing;
  double bob = 0;
};

// Canvas pixels per bird unit; the shoulder's place on the canvas at rest.
inline constexpr double kBirdScale = 1.55;
inline constexpr double kShoulderX = 96, kShoulderY = 77;

// Draws the bird on a kBirdCanvasWidth x kBirdCanvasHeight canvas: far wing, tail, body and
// head, near wing. The context's transformation is kept.
void DrawBird(cairo_t* cr, const BirdPose& pose, const BirdPalette& palette);

}  // namespace media
