// PC key names and the codes a PC keyboard gives for them: the one table that
// the SDL2 host and the replay tool both translate keys with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace tropf {

// The key string of a named key, as PollKey returns it:
//   a single printable character (UTF-8, converted to code page 437): "x", "ä", "+"
//   Space, Enter, Esc, Backspace, Tab
//   F1..F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del
//   Shift+F1..F12, Ctrl+F1..F12, Alt+F1..F12
//   Alt+A..Alt+Z (by key position), Alt+0..Alt+9, Ctrl+A..Ctrl+Z, Shift+A..Shift+Z
//   Shift, Ctrl or Alt with Space, Enter, Esc, Backspace, Tab and the cursor keys
// Names are matched without regard to case ("enter", "f1", "alt+x").
// Shift+letter gives the capital letter, Shift+Tab the PC's back tab.
std::optional<KeyCode> KeyByName(std::string_view name);

// Shift, Ctrl or Alt alone (any case): a key going down that gives no key, so
// KeyByName has no code for it.
bool IsModifierName(std::string_view name);

// The name with A..Z as a..z, every other byte as it is.
std::string LowerAscii(std::string_view name);

// Scan codes of keys without a character.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 = 59..68
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kShiftF1 = 84;  // ..93; Shift+F11/F12 = 135/136
inline constexpr std::uint8_t kCtrlF1 = 94;   // ..103; Ctrl+F11/F12 = 137/138
inline constexpr std::uint8_t kAltF1 = 104;   // ..113; Alt+F11/F12 = 139/140
inline constexpr std::uint8_t kAlt1 = 120;    // Alt+1..Alt+9 = 120..128, Alt+0 = 129
inline constexpr std::uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kHome = 71, kEnd = 79, kPgUp = 73, kPgDn = 81;
inline constexpr std::uint8_t kIns = 82, kDel = 83;
inline constexpr std::uint8_t kKeypad5 = 76;  // the keypad's middle key without NumLock
}  // namespace scan

// A cursor key (its plain scan code: Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, the keypad's 5) with a modifier: 0 none, 1 Shift, 2 Ctrl,
// 3 Alt. Shift leaves the code as it is; Ctrl and Alt give the PC's own codes.
std::uint8_t CursorKeyScan(std::uint8_t plainScan, int modifier);

// Function key n (1..12) with an optional modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
std::uint8_t FunctionKeyScan(int n, int modifier);

// Scan code of Alt with the letter key at the position of `letter` ('a'..'z'
// on a US layout), or 0 for a letter outside a..z.
std::uint8_t AltLetterScan(char letter);

// Scan code of Alt with the digit key `digit` ('0'..'9').
std::uint8_t AltDigitScan(char digit);

}  // namespace tropf
