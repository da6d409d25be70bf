#include "screen/web/browser_keys.h"

#include <array>
#include <cstdint>
#include <optional>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace tropf::web {

namespace {

// The one code point of a `key` that is a single character, or nullopt for
// key names ("Enter", "Shift", "Dead") and malformed text.
std::optional<char32_t> SingleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t pos = 0;
  const auto cp = DecodeUtf8(key, pos);
  if (!cp || pos != key.size()) return std::nullopt;
  return cp;
}

std::optional<ModifierKey> ModifierOf(std::string_view key) {
  if (key == "Control") return ModifierKey::Ctrl;
  if (key == "Alt" || key == "AltGraph") return ModifierKey::Alt;
  static constexpr std::array<std::string_view, 10> kPlain = {"Shift",      "Meta", "OS",     "CapsLock", "NumLock",
                                                              "ScrollLock", "Fn",   "FnLock", "Hyper",    "Super"};
  for (const std::string_view m : kPlain) {
    if (key == m) return ModifierKey::Plain;
  }
  return std::nullopt;
}

ChordKey ChordKeyOf(std::string_view code) {
  if (code == "Enter" || code == "NumpadEnter") return ChordKey::Enter;
  if (code == "F4") return ChordKey::F4;
  if (code == "F11") return ChordKey::F11;
  if (code == "F12") return ChordKey::F12;
  if (code == "PrintScreen") return ChordKey::PrintScreen;
  if (code == "Pause") return ChordKey::Pause;
  return ChordKey::Other;
}

int FunctionKeyNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (const char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

std::uint8_t ControlChar(std::string_view code) {
  if (code == "Enter" || code == "NumpadEnter") return 13;
  if (code == "Escape") return 27;
  if (code == "Backspace") return 8;
  if (code == "Tab") return 9;
  return 0;
}

struct CodeScan {
  std::string_view code;
  std::uint8_t scan;
};

constexpr std::array<CodeScan, 10> kCursorKeys = {{
    {"ArrowUp", scan::kUp},
    {"ArrowDown", scan::kDown},
    {"ArrowLeft", scan::kLeft},
    {"ArrowRight", scan::kRight},
    {"Home", scan::kHome},
    {"End", scan::kEnd},
    {"PageUp", scan::kPgUp},
    {"PageDown", scan::kPgDn},
    {"Insert", scan::kIns},
    {"Delete", scan::kDel},
}};

// The keypad's digit and point keys as cursor keys (NumLock off).
constexpr std::array<CodeScan, 11> kKeypadKeys = {{
    {"Numpad7", scan::kHome},
    {"Numpad8", scan::kUp},
    {"Numpad9", scan::kPgUp},
    {"Numpad4", scan::kLeft},
    {"Numpad5", scan::kKeypad5},
    {"Numpad6", scan::kRight},
    {"Numpad1", scan::kEnd},
    {"Numpad2", scan::kDown},
    {"Numpad3", scan::kPgDn},
    {"Numpad0", scan::kIns},
    {"NumpadDecimal", scan::kDel},
}};

template <std::size_t N>
std::uint8_t ScanOf(const std::array<CodeScan, N>& table, std::string_view code) {
  for (const CodeScan& c : table) {
    if (c.code == code) return c.scan;
  }
  return 0;
}

// The letter a..z at the key's position ("KeyA".."KeyZ"), or 0.
char PositionLetter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  return 0;
}

// The digit at the key's position on the top row ("Digit0".."Digit9"), or 0.
char PositionDigit(std::string_view code) {
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  return 0;
}

bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The letter of a Ctrl chord: the layout's letter, else the key's position.
char CtrlLetter(const BrowserKeyEvent& e) {
  if (const auto c = SingleCharacter(e.key)) {
    if (*c >= 'a' && *c <= 'z') return static_cast<char>(*c);
    if (*c >= 'A' && *c <= 'Z') return static_cast<char>(*c - 'A' + 'a');
  }
  return PositionLetter(e.code);
}

}  // namespace

bool LeftToBrowser(const BrowserKeyEvent& e) {
  if (e.meta) return true;
  const bool plain = !e.ctrl && !e.alt && !e.shift;
  if (plain && (e.code == "F5" || e.code == "F11" || e.code == "F12")) return true;
  if (!e.ctrl || e.alt) return false;
  if (e.code == "Tab") return true;  // Ctrl+Tab, Ctrl+Shift+Tab
  const char letter = CtrlLetter(e);
  if (e.shift && letter == 'i') return true;
  return letter == 'w' || letter == 't' || letter == 'n' || letter == 'l' || letter == 'r';
}

void BrowserKeys::GiveDowns(int count) {
  for (; count > 0 && !paused_; --count) sink_.KeyDown();
}

void BrowserKeys::Give(KeyCode key) {
  if (paused_) {
    paused_ = false;  // the key that ends a pause is swallowed
    return;
  }
  sink_.Key(key);
}

KeyOutcome BrowserKeys::Down(const BrowserKeyEvent& e) {
  KeyOutcome out;
  if (LeftToBrowser(e)) {
    out.toBrowser = true;
    return out;
  }
  if (const auto modifier = ModifierOf(e.key)) {
    if (!e.repeat) GiveDowns(ChordModifierDown(chords_, *modifier));
    return out;
  }

  const HostChord chord = ChordOf(ChordKeyOf(e.code), e.ctrl, e.alt);
  GiveDowns(ChordKeyDown(chords_, chord));
  if (chord == HostChord::Pause && paused_) {
    // Pause again while paused: a key like any other, which ends the pause.
  } else if (chord != HostChord::None) {
    if (e.repeat) return out;
    if (chord == HostChord::Pause) paused_ = true;
    out.chord = chord;
    return out;
  }

  if (const int n = FunctionKeyNumber(e.code)) {
    Give({0, FunctionKeyScan(n, e.alt ? 3 : e.ctrl ? 2 : e.shift ? 1 : 0)});
    return out;
  }
  if (const std::uint8_t c = ControlChar(e.code)) {
    Give({c, 0});
    return out;
  }
  const int cursorModifier = e.ctrl ? 2 : e.alt ? 3 : 0;
  if (const std::uint8_t s = ScanOf(kCursorKeys, e.code)) {
    Give({0, CursorKeyScan(s, cursorModifier)});
    return out;
  }
  const std::optional<char32_t> ch = SingleCharacter(e.key);
  if (const std::uint8_t s = ScanOf(kKeypadKeys, e.code); s != 0 && !ch) {
    // NumLock off: the browser names the key ("ArrowUp", "Clear") instead of a digit.
    Give({0, CursorKeyScan(s, e.ctrl ? 2 : 0)});
    return out;
  }
  if (e.ctrl && !e.alt) {
    if (const char letter = CtrlLetter(e)) {
      Give({static_cast<std::uint8_t>(letter - 'a' + 1), 0});
    } else {
      GiveDowns(1);
    }
    return out;
  }
  if (e.alt && !e.ctrl && (!ch || IsAsciiAlnum(*ch))) {
    // Alt with a letter or digit: the key's position, not its character.
    std::uint8_t altScan = 0;
    if (const char letter = PositionLetter(e.code)) altScan = AltLetterScan(letter);
    if (const char digit = PositionDigit(e.code)) altScan = AltDigitScan(digit);
    if (altScan != 0) {
      Give({0, altScan});
      return out;
    }
  }
  const std::optional<std::uint8_t> byte = ch && *ch >= 32 && *ch != 127 ? Cp437FromUnicode(*ch) : std::nullopt;
  if (byte) {
    Give({*byte, 0});
  } else if (paused_) {
    paused_ = false;
  } else {
    sink_.KeyDown();  // a key without a PC code, a dead key, a character the PC lacks
  }
  return out;
}

void BrowserKeys::Up(const BrowserKeyEvent& e) {
  if (const auto modifier = ModifierOf(e.key)) GiveDowns(ChordModifierUp(chords_, *modifier));
}

}  // namespace tropf::web
