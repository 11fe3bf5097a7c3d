// What the real game's window must show, drawn the way the game draws it: for the end-to-end
// tests that compare the screen with it.
#pragma once

#include <string>

#include "support/x11_driver.h"

namespace testing_support {

inline constexpr int kFieldWidth = 952, kFieldHeight = 600;
inline constexpr PixelRect kField{0, 0, kFieldWidth, kFieldHeight};
// The score label and the restart button, in the field's client pixels.
inline constexpr PixelRect kLabel{656, 16, 280, 48};
inline constexpr PixelRect kButton{358, 456, 239, 125};

// The field's background exactly as the game composes it: the embedded JPEG stretched
// smoothly onto the whole 952 x 600 field (the field has no border).
ScreenImage FieldBackgroundRender();

// What the score label must show: the caption in white, 12-pixel normal weight, the default
// face, centred both ways in 280 x 48, drawn over the field's background beneath it.
ScreenImage LabelRender(const ScreenImage& background, const std::string& caption);

// Each pixel of `image` as a factor x factor block: a frame as a scaled window shows it.
ScreenImage Enlarged(const ScreenImage& image, int factor);
// The top-left pixel of every factor x factor block: what the frame under an enlarged screen
// image was, if the enlargement was exact (compare Enlarged of the result to check that).
ScreenImage Reduced(const ScreenImage& image, int factor);

}  // namespace testing_support
