// Virtual key codes: the platform-neutral numbers by which the runtime and the animation box
// name keyboard keys (Backend::KeyHeld, the box's watched keys and steering).
//
// The numbering is the classic desktop one: letters and digits are their upper-case ASCII
// codes ('A' = 0x41, '0' = 0x30), the other keys have the fixed codes below. A code names a
// key by what it produces in the current layout (the key labelled Z is 'Z' on any layout).
// The generic Shift, Ctrl and Alt codes are held when either key of the pair is. Codes
// outside 1 .. kMaxVirtualKey name no key.
#pragma once

#include <cstdint>

namespace rt {

using VirtualKey = std::uint32_t;

inline constexpr VirtualKey kMaxVirtualKey = 0xFE;

inline constexpr VirtualKey kVkBack = 0x08;
inline constexpr VirtualKey kVkTab = 0x09;
inline constexpr VirtualKey kVkReturn = 0x0D;
inline constexpr VirtualKey kVkShift = 0x10;    // either Shift
inline constexpr VirtualKey kVkControl = 0x11;  // either Ctrl
inline constexpr VirtualKey kVkMenu = 0x12;     // either Alt
inline constexpr VirtualKey kVkPause = 0x13;
inline constexpr VirtualKey kVkCapital = 0x14;
inline constexpr VirtualKey kVkEscape = 0x1B;
inline constexpr VirtualKey kVkSpace = 0x20;
inline constexpr VirtualKey kVkPrior = 0x21;  // Page Up
inline constexpr VirtualKey kVkNext = 0x22;   // Page Down
inline constexpr VirtualKey kVkEnd = 0x23;
inline constexpr VirtualKey kVkHome = 0x24;
inline constexpr VirtualKey kVkLeft = 0x25;
inline constexpr VirtualKey kVkUp = 0x26;
inline constexpr VirtualKey kVkRight = 0x27;
inline constexpr VirtualKey kVkDown = 0x28;
inline constexpr VirtualKey kVkInsert = 0x2D;
inline constexpr VirtualKey kVkDelete = 0x2E;
inline constexpr VirtualKey kVk0 = 0x30;  // .. kVk0 + 9 for '9'
inline constexpr VirtualKey kVkA = 0x41;  // .. kVkA + 25 for 'Z'
inline constexpr VirtualKey kVkNumpad0 = 0x60;  // .. kVkNumpad0 + 9
inline constexpr VirtualKey kVkMultiply = 0x6A;
inline constexpr VirtualKey kVkAdd = 0x6B;
inline constexpr VirtualKey kVkSubtract = 0x6D;
inline constexpr VirtualKey kVkDecimal = 0x6E;
inline constexpr VirtualKey kVkDivide = 0x6F;
inline constexpr VirtualKey kVkF1 = 0x70;  // .. kVkF1 + 23 for F24
inline constexpr VirtualKey kVkLShift = 0xA0;
inline constexpr VirtualKey kVkRShift = 0xA1;
inline constexpr VirtualKey kVkLControl = 0xA2;
inline constexpr VirtualKey kVkRControl = 0xA3;
inline constexpr VirtualKey kVkLMenu = 0xA4;
inline constexpr VirtualKey kVkRMenu = 0xA5;

}  // namespace rt
