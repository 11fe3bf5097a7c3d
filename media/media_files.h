// Names of the files the generator writes, shared by the generator and the contact sheet.
#pragma once

#include <string>

namespace media::files {

inline constexpr const char* kFieldBackground = "field_background.jpg";
inline constexpr const char* kShotBird = "shot_bird.png";
inline constexpr const char* kRestartNormal = "restart_normal.png";
inline constexpr const char* kRestartHover = "restart_hover.png";
inline constexpr const char* kAimCursor = "aim_cursor.cur";
inline constexpr const char* kFireCursor = "fire_cursor.cur";
inline constexpr const char* kWindowIcon = "window_icon.ico";
inline constexpr const char* kShotSound = "shot_sound.wav";
inline constexpr const char* kBackgroundMusic = "background_music.wav";

// icon-<size>.png: the desktop icon at one of its sizes, installed under the icon theme.
inline std::string IconName(int size) { return "icon-" + std::to_string(size) + ".png"; }

// n1.png .. n8.png: the flight frames, installed beside the game.
inline std::string FrameName(int number) { return "n" + std::to_string(number) + ".png"; }

}  // namespace media::files
