// The key codes (virtual-key numbers) and shift states that the view's key
// handlers get with KeyDown and KeyUp: the canvas, the station list and the
// module list take their commands by these numbers.
#pragma once

#include <cstdint>

inline constexpr int16_t kKeyEnter = 13;
inline constexpr int16_t kKeyLeft = 37;
inline constexpr int16_t kKeyUp = 38;
inline constexpr int16_t kKeyRight = 39;
inline constexpr int16_t kKeyDown = 40;
inline constexpr int16_t kKeyDelete = 46;
inline constexpr int16_t kKeyB = 66;
inline constexpr int16_t kKeyC = 67;
inline constexpr int16_t kKeyD = 68;
inline constexpr int16_t kKeyG = 71;
inline constexpr int16_t kKeyL = 76;
inline constexpr int16_t kKeyV = 86;
inline constexpr int16_t kKeyX = 88;

// Shift states: the bits of Shift, Ctrl and Alt.
inline constexpr int16_t kCtrl = 2;
inline constexpr int16_t kCtrlShift = 3;
inline constexpr int16_t kAlt = 4;
