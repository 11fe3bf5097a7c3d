// The main window's form: its settings, its five controls with their stored settings, their
// stacking and the wiring of their events to the game's handlers.
//
// The layout (window client pixels; stacking 1 = top):
//
//   control            type           id          left, top  size       shown  tab  pointer  z
//   RestartButton      PicBtn         0x16010034  358, 456   239 x 125  yes    no   hand     1
//   ScoreLabel         TransLabel     0x16010022  656, 16    280 x 48   yes    no   arrow    2
//   ShotBirdTemplate   CartoonObject  0x1601001a  664, 304   192 x 157  no     no   arrow    3
//   LiveBirdTemplate   CartoonObject  0x16010003  664, 96    192 x 157  no     no   arrow    4
//   PlayField          CartoonBox     0x16010002  0, 0       952 x 600  yes    yes  arrow    5
//
// The controls are created from the last row to the first, then stacked in table order. Their
// own settings: the button a push button with RestartPictureNormal and RestartPictureHover; the
// label the reset caption, plain, a 12-pixel normal font of the default face, white, centred
// both ways, one line; the shot-bird template angle 180, TurnType 2 and ShotBirdPicture; the
// live-bird template angle 90 and no picture; the field FieldBackground stretched (PicDrawMode
// 1), everything else at its default.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/events.h"
#include "runtime/core/units.h"
#include "runtime/core/window.h"
#include "ui/form_ids.h"

namespace ui {

inline constexpr const char* kGameTitle = "打鸟";
// The label's stored caption, which the restart writes back: 0 hits and 0 escapes.
inline constexpr const char* kResetCaption = "共有：50 只，打中：0 只，跑了：0 只";

// The main window's own settings, by property index. The common ones (0 to 7): left 50 and top
// 50 (not used: the window is centred), width 955 and height 626 (the outer size), visible,
// enabled, the default arrow.
struct MainWindowSettings {
  std::int32_t left = 50, top = 50, width = 955, height = 626;
  bool visible = true, disabled = false;
  std::string title = kGameTitle;     //  8 the title bar and taskbar text
  std::int32_t borderStyle = 2;       //  9 0 none, 1 sizable, 2 fixed single, 3 sizable tool,
                                      //    4 fixed tool, 5 sizable sunken, 6 fixed sunken
  std::uint32_t backgroundColor = 0xFF000000u;  // 10 the default colour: the button face
  bool hasBackgroundPicture = false;  // 11 none
  std::int32_t pictureMode = 1;       // 12 no effect without a picture
  bool hasMusic = true;               // 13 BackgroundMusic
  std::int32_t musicPlayCount = 0;    // 14 0 loop endlessly, 1 once, else not played
  bool controlBox = true;             // 15 system menu
  bool maximizeButton = false;        // 16
  bool minimizeButton = true;         // 17
  std::int32_t startPosition = 1;     // 18 0 stored place, 1 centred, 2 minimized, 3 maximized
  bool movable = true;                // 19
  bool hasIcon = true;                // 20 WindowIcon
  bool enterMovesFocus = false;       // 21
  bool escCloses = true;              // 22
  bool f1OpensHelp = false;           // 23
  std::string helpFile;               // 24
  std::int32_t helpContext = 0;       // 25
  bool shownOnTaskbar = true;         // 26
  bool dragByClientArea = false;      // 27
  std::int32_t windowShape = 0;       // 28 rectangular
  bool alwaysOnTop = false;           // 29
  bool keepTitleActive = false;       // 30
  std::string windowClassName;        // 31 the platform's default
};

// The game's handlers, one per bound event; an empty one leaves its event unbound.
struct FormHandlers {
  rt::EventHandler windowCreated;         // MainWindow 0 Created
  rt::EventHandler windowDestroying;      // MainWindow 2 Destroying
  rt::EventHandler restartClicked;        // RestartButton 0 Clicked
  rt::EventHandler objectLeftButtonDown;  // PlayField 0: (object id or 0)
  rt::EventHandler objectLeftButtonUp;    // PlayField 2: (object id, pressed object)
  rt::EventHandler objectRightButtonUp;   // PlayField 3: (object id)
  rt::EventHandler objectHitBoundary;     // PlayField 12: (id, left before, top before, bits)
};

// Registers the four control types of the form: CartoonBox, CartoonObject, PicBtn, TransLabel.
void RegisterFormControlTypes(rt::ControlRegistry& registry);

// The window as the loader creates it: the settings above made into a window description (a
// client area of 952 x 600, exactly the field), the controls in creation order with their
// stored forms, the stacking and the bindings.
rt::WindowDescription MainWindowForm(const FormHandlers& handlers,
                                     const MainWindowSettings& settings = {});

}  // namespace ui
