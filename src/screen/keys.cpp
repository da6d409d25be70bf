// PC key names and codes.
#include "screen/keys.h"

#include <array>
#include <string>

namespace tropf {

namespace {

// Turns key names into the character or scan code a PC keyboard gives. KeyByName tries the
// readings in a fixed order: a single character, a named key, a function key, and last a modifier
// joined to a key by a plus sign. The scan helpers work out codes for function keys, cursor keys,
// letters and digits, with modifiers numbered 1 Shift, 2 Ctrl, 3 Alt. A KeyCode made here carries
// either a character or a scan code, the other being 0. The tables are constant, so no call
// depends on an earlier one.
KeyCode Extended(std::uint8_t scan) { return KeyCode{0, scan}; }

// "f1".."f12" -> 1..12, otherwise 0.
int FunctionKeyNumber(std::string_view name) {
  // At most two digits get through, so n cannot overflow; "f0" and "f13" fail the range test at
  // the end.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return 0;
  int n = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

struct NamedKey {
  const char* name;
  KeyCode key;
};

// Names must be in lower case, since KeyByName compares them with a lowered name. A ch of 0 marks
// the keys that KeyByName hands to CursorKeyScan when a modifier is held.
constexpr std::array<NamedKey, 15> kNamedKeys = {{
    {"space", {32, 0}},
    {"enter", {13, 0}},
    {"esc", {27, 0}},
    {"backspace", {8, 0}},
    {"tab", {9, 0}},
    {"up", {0, scan::kUp}},
    {"down", {0, scan::kDown}},
    {"left", {0, scan::kLeft}},
    {"right", {0, scan::kRight}},
    {"home", {0, scan::kHome}},
    {"end", {0, scan::kEnd}},
    {"pgup", {0, scan::kPgUp}},
    {"pgdn", {0, scan::kPgDn}},
    {"ins", {0, scan::kIns}},
    {"del", {0, scan::kDel}},
}};

}  // namespace

std::uint8_t FunctionKeyScan(int n, int modifier) {
  if (n < 1 || n > 12 || modifier < 0 || modifier > 3) return 0;
  if (n <= 10) {
    constexpr std::uint8_t base[4] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    // Ctrl+F3 is 94 + 3 - 1 = 96. F11 and F12 do not continue these runs and have their own bases
    // below: Alt+F12 is 139 + 1 = 140.
    return static_cast<std::uint8_t>(base[modifier] + n - 1);
  }
  constexpr std::uint8_t f11[4] = {133, 135, 137, 139};
  return static_cast<std::uint8_t>(f11[modifier] + (n - 11));
}

std::uint8_t CursorKeyScan(std::uint8_t plainScan, int modifier) {
  struct Codes {
    std::uint8_t plain, ctrl, alt;
  };
  static constexpr Codes kCodes[] = {
      {scan::kHome, 119, 151},  {scan::kUp, 141, 152},    {scan::kPgUp, 132, 153}, {scan::kLeft, 115, 155},
      {scan::kKeypad5, 143, 0}, {scan::kRight, 116, 157}, {scan::kEnd, 117, 159},  {scan::kDown, 145, 160},
      {scan::kPgDn, 118, 161},  {scan::kIns, 146, 162},   {scan::kDel, 147, 163},
  };
  for (const Codes& c : kCodes) {
    if (c.plain != plainScan) continue;
    if (modifier == 2) return c.ctrl;
    // The keypad's 5 has no Alt code, so with Alt it falls through to its plain 76, as every key
    // does with Shift.
    if (modifier == 3 && c.alt != 0) return c.alt;
    return c.plain;
  }
  return plainScan;
}

std::uint8_t AltLetterScan(char letter) {
  // Scan codes by key position on the PC keyboard's three letter rows.
  static constexpr struct {
    const char* keys;
    std::uint8_t first;
  } kRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  // The cast is needed because std::tolower is undefined for negative values, which a char above
  // 127 may have.
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const auto& row : kRows) {
    for (std::size_t i = 0; row.keys[i] != '\0'; ++i) {
      // 'd' is at index 2 of the second row: 30 + 2 = 32.
      if (row.keys[i] == c) return static_cast<std::uint8_t>(row.first + i);
    }
  }
  return 0;
}

std::uint8_t AltDigitScan(char digit) {
  // The 0 key comes after 9 in the codes, so it cannot be counted from '1' like the others: '3'
  // gives 120 + 2 = 122.
  if (digit == '0') return 129;
  if (digit >= '1' && digit <= '9') return static_cast<std::uint8_t>(scan::kAlt1 + (digit - '1'));
  return 0;
}

std::string LowerAscii(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsModifierName(std::string_view name) {
  const std::string lower = LowerAscii(name);
  return lower == "shift" || lower == "ctrl" || lower == "alt";
}

std::optional<KeyCode> KeyByName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // A single character stands for itself.
  std::size_t pos = 0;
  // Runs on the name before it is lowered, so "X" stays a capital, and before the search for a
  // plus sign, so "+" alone is a key.
  if (const auto cp = DecodeUtf8(name, pos); cp && pos == name.size()) {
    const auto byte = Cp437FromUnicode(*cp);
    if (!byte || *byte < 32) return std::nullopt;
    return KeyCode{*byte, 0};
  }
  const std::string lower = LowerAscii(name);
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) return k.key;
  }
  if (const int f = FunctionKeyNumber(lower)) return Extended(FunctionKeyScan(f, 0));

  const auto plus = lower.find('+');
  // Refuses a name with nothing after the plus, such as "ctrl+".
  if (plus == std::string::npos || plus + 1 >= lower.size()) return std::nullopt;
  const std::string mod = lower.substr(0, plus);
  const std::string rest = lower.substr(plus + 1);
  const int modifier = mod == "shift" ? 1 : mod == "ctrl" ? 2 : mod == "alt" ? 3 : 0;
  if (modifier == 0) return std::nullopt;
  if (const int f = FunctionKeyNumber(rest)) return Extended(FunctionKeyScan(f, modifier));
  for (const NamedKey& k : kNamedKeys) {
    if (rest != k.name) continue;
    if (k.key.ch == 0) return Extended(CursorKeyScan(k.key.scan, modifier));
    // Space, Enter, Esc, Backspace and Tab as the PC gives them with the modifier.
    struct Modified {
      std::uint8_t ch;
      KeyCode shift, ctrl, alt;
    };
    static constexpr Modified kModified[] = {
        {32, {32, 0}, {32, 0}, {32, 0}}, {13, {13, 0}, {10, 0}, {0, 28}},  {27, {27, 0}, {27, 0}, {0, 1}},
        {8, {8, 0}, {127, 0}, {0, 14}},  {9, {0, 15}, {0, 148}, {0, 165}},
    };
    // kModified has a row for each named key with a character, so this loop finds one; a new such
    // key in kNamedKeys needs a row here too.
    for (const Modified& m : kModified) {
      if (m.ch == k.key.ch) return modifier == 1 ? m.shift : modifier == 2 ? m.ctrl : m.alt;
    }
  }
  if (rest.size() == 1) {
    if (modifier == 1 && rest[0] >= 'a' && rest[0] <= 'z')
      return KeyCode{static_cast<std::uint8_t>(rest[0] - 'a' + 'A'), 0};
    const char c = rest[0];
    if (modifier == 3 && c >= 'a' && c <= 'z') return Extended(AltLetterScan(c));
    if (modifier == 3 && c >= '0' && c <= '9') return Extended(AltDigitScan(c));
    // Ctrl+A..Ctrl+Z are 1..26, so Ctrl+M gives 13, the same as Enter.
    if (modifier == 2 && c >= 'a' && c <= 'z') return KeyCode{static_cast<std::uint8_t>(c - 'a' + 1), 0};
  }
  return std::nullopt;
}

}  // namespace tropf
