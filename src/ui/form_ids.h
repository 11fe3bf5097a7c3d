// The names of the main window and its five controls: the form's window id and control ids.
#pragma once

#include <cstdint>

#include "runtime/core/units.h"

namespace ui {

inline constexpr std::uint32_t kMainWindowId = 0x52010001;

inline constexpr std::uint32_t kRestartButtonId = 0x16010034;     // PicBtn "图形按钮1"
inline constexpr std::uint32_t kScoreLabelId = 0x16010022;        // TransLabel "透明标签1"
inline constexpr std::uint32_t kShotBirdTemplateId = 0x1601001a;  // CartoonObject "动画物体2"
inline constexpr std::uint32_t kLiveBirdTemplateId = 0x16010003;  // CartoonObject "动画物体1"
inline constexpr std::uint32_t kPlayFieldId = 0x16010002;         // CartoonBox "动画框1"

inline constexpr rt::UnitRef kMainWindow{kMainWindowId, 0};
inline constexpr rt::UnitRef kRestartButton{kMainWindowId, kRestartButtonId};
inline constexpr rt::UnitRef kScoreLabel{kMainWindowId, kScoreLabelId};
inline constexpr rt::UnitRef kShotBirdTemplate{kMainWindowId, kShotBirdTemplateId};
inline constexpr rt::UnitRef kLiveBirdTemplate{kMainWindowId, kLiveBirdTemplateId};
inline constexpr rt::UnitRef kPlayField{kMainWindowId, kPlayFieldId};

// The score label's caption is its property 8.
inline constexpr int kScoreLabelCaption = 8;

}  // namespace ui
