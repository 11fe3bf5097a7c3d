// The message box: a modal box for the main thread with a text and one OK button.
//
// Runtime::ShowMessageBox opens it as a second top-level window titled "信息：", owned by the
// last window opened that is not closing (none when there is none), and runs a nested loop
// until it is dismissed by Enter, Space, Esc, its close button or a click on OK.
// Meanwhile the other windows get no input, but their timers, painting and posted tasks go on.
// The text is drawn with the default GUI font, wrapped at kMessageBoxTextWidth pixels (at
// spaces where it can, else between characters) and at its line breaks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/geometry.h"

namespace rt {

inline constexpr const char* kMessageBoxTitle = "信息：";
inline constexpr const char* kMessageBoxOkText = "确定";
inline constexpr int kMessageBoxTextWidth = 360;
// The answer of the OK button.
inline constexpr int kMessageBoxOk = 1;

struct MessageBoxLayout {
  Size clientSize;
  std::vector<std::string> lines;  // the wrapped text
  Point textOrigin;                // top-left of the first line
  int lineHeight = 0;
  Rect okButton;                   // client pixels
};

// Where everything of a box with this text goes.
MessageBoxLayout LayoutMessageBox(std::string_view utf8);

}  // namespace rt
