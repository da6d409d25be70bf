/*
 * Turns SDL key and text events into program keys, key-down notes and host actions, all handed to
 * sink_. A key-down is sorted through a fixed chain of tests: modifier, host chord, end of a
 * pause, then the kinds of key from function keys to text keys. What can't be settled at the
 * key-down is left in pending_, which the next text event, the same key's release or the next
 * key-down clears. The helpers at the top are plain lookups that return 0 or a default for keys
 * they don't cover, so the tests can be tried in turn.
 */
#include "screen/sdl/keymap.h"

#include <string>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace tropf::sdl {

namespace {

// Keys listed here leave KeyDownEvent early: they give no code and, unlike other keys, don't end a
// pause.
bool IsModifier(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK: return true;
    default: return false;
  }
}

// Left and right sides count as the same modifier. Shift, the GUI keys and the locks come out as
// Plain.
ModifierKey ModifierOf(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return ModifierKey::Ctrl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return ModifierKey::Alt;
    default: return ModifierKey::Plain;
  }
}

ChordKey ChordKeyOf(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return ChordKey::Enter;
    case SDL_SCANCODE_F4: return ChordKey::F4;
    case SDL_SCANCODE_F11: return ChordKey::F11;
    case SDL_SCANCODE_F12: return ChordKey::F12;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_SYSREQ: return ChordKey::PrintScreen;
    case SDL_SCANCODE_PAUSE: return ChordKey::Pause;
    default: return ChordKey::Other;
  }
}

// Called only with a real chord. Resume has no chord of its own; EndPause sends it.
HostAction ActionOf(HostChord chord) {
  switch (chord) {
    case HostChord::ToggleFullscreen: return HostAction::ToggleFullscreen;
    case HostChord::Quit: return HostAction::Quit;
    case HostChord::Screenshot: return HostAction::Screenshot;
    case HostChord::Record: return HostAction::Record;
    case HostChord::Pause: return HostAction::Pause;
    case HostChord::Slower: return HostAction::Slower;
    case HostChord::Faster: return HostAction::Faster;
    case HostChord::None: break;
  }
  return HostAction::Resume;
}

// Keys without a character: their scan code, or 0 for none of these keys.
std::uint8_t CursorScan(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_UP: return scan::kUp;
    case SDL_SCANCODE_DOWN: return scan::kDown;
    case SDL_SCANCODE_LEFT: return scan::kLeft;
    case SDL_SCANCODE_RIGHT: return scan::kRight;
    case SDL_SCANCODE_HOME: return scan::kHome;
    case SDL_SCANCODE_END: return scan::kEnd;
    case SDL_SCANCODE_PAGEUP: return scan::kPgUp;
    case SDL_SCANCODE_PAGEDOWN: return scan::kPgDn;
    case SDL_SCANCODE_INSERT: return scan::kIns;
    case SDL_SCANCODE_DELETE: return scan::kDel;
    default: return 0;
  }
}

// The keypad's digit and point keys as cursor keys (NumLock off), or 0.
std::uint8_t KeypadCursorScan(SDL_Scancode sc) {
  // Used only when NumLock and Shift together select the cursor meaning; otherwise the same keys
  // go on as text keys.
  switch (sc) {
    case SDL_SCANCODE_KP_7: return scan::kHome;
    case SDL_SCANCODE_KP_8: return scan::kUp;
    case SDL_SCANCODE_KP_9: return scan::kPgUp;
    case SDL_SCANCODE_KP_4: return scan::kLeft;
    case SDL_SCANCODE_KP_5: return scan::kKeypad5;
    case SDL_SCANCODE_KP_6: return scan::kRight;
    case SDL_SCANCODE_KP_1: return scan::kEnd;
    case SDL_SCANCODE_KP_2: return scan::kDown;
    case SDL_SCANCODE_KP_3: return scan::kPgDn;
    case SDL_SCANCODE_KP_0: return scan::kIns;
    case SDL_SCANCODE_KP_PERIOD: return scan::kDel;
    default: return 0;
  }
}

// Characters the key gives without any text event: Enter, Esc, Backspace, Tab.
std::uint8_t ControlChar(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    default: return 0;
  }
}

int FunctionKeyNumber(SDL_Scancode sc) {
  // Relies on F1 to F12 having consecutive scancodes, so F5 gives 5. F13 and above give 0 and are
  // tried as other kinds of key.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return sc - SDL_SCANCODE_F1 + 1;
  return 0;
}

// The letter a..z at the key's position on a US keyboard, or 0.
char PositionLetter(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
  return 0;
}

// The digit at the key's position on the top row, or 0.
char PositionDigit(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<char>('1' + (sc - SDL_SCANCODE_1));
  // SDL puts the 0 key after 9, as on the keyboard row, so the sum above can't reach it.
  if (sc == SDL_SCANCODE_0) return '0';
  return 0;
}

bool IsAsciiAlnum(std::string_view s) {
  // One byte only: a letter such as ä takes two bytes in UTF-8 and so counts as a character of the
  // layout, not as a plain letter.
  if (s.size() != 1) return false;
  const char c = s[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A key whose meaning the layout gives through a text event.
bool MayGiveText(SDL_Keycode sym, SDL_Scancode sc) {
  // Keypad keys are tested by position because their SDL keycodes carry SDLK_SCANCODE_MASK and
  // would fail the last test. Keypad Enter lies in this range too, but ControlChar has taken it
  // before.
  if (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD) return true;
  if (sc >= SDL_SCANCODE_KP_EQUALS && sc <= SDL_SCANCODE_KP_HEXADECIMAL) return true;
  if (sym == SDLK_UNKNOWN) return true;  // a dead key, or a key SDL has no name for
  return (sym & SDLK_SCANCODE_MASK) == 0 && sym >= 32 && sym != 127;
}

}  // namespace

std::string TextToCp437(std::string_view utf8) {
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const auto cp = DecodeUtf8(utf8, pos);
    if (!cp) {
      pos = start + 1;  // skip a malformed byte
      continue;
    }
    // Enter, Esc, Backspace and Tab are given at the key-down already, so control codes in a text
    // must not give them again.
    if (*cp < 32 || *cp == 127) continue;
    if (const auto b = Cp437FromUnicode(*cp)) out += static_cast<char>(*b);
  }
  return out;
}

bool KeyTranslator::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: KeyDownEvent(event.key); return true;
    case SDL_KEYUP: KeyUpEvent(event.key); return true;
    case SDL_TEXTINPUT: TextEvent(event.text.text); return true;
    case SDL_TEXTEDITING: return true;  // a composition still going on
    default: return false;
  }
}

// Unlike Resolve, this drops the waiting key without telling the sink. paused_ stays as it is, so
// a pause outlasts the loss of focus.
void KeyTranslator::Reset() {
  pending_ = Pending::None;
  ChordReset(chords_);
}

// Each count becomes one KeyDown. During a pause they are dropped, so the held program sees
// nothing of them.
void KeyTranslator::GiveDowns(int count) {
  for (; count > 0 && !paused_; --count) sink_.KeyDown();
}

// Clears paused_ before sending Resume, so one pause gives one Resume however many events follow.
bool KeyTranslator::EndPause() {
  if (!paused_) return false;
  paused_ = false;
  sink_.Action(HostAction::Resume);
  return true;
}

// A key that arrives during a pause is used up by ending it and does not reach the sink.
void KeyTranslator::Give(KeyCode key) {
  if (!EndPause()) sink_.Key(key);
}

void KeyTranslator::Resolve() {
  const Pending p = pending_;
  pending_ = Pending::None;
  switch (p) {
    // No text came, as with a dead key: the press is only noted, and the composed character
    // arrives later with a text event of its own.
    case Pending::Text: sink_.KeyDown(); break;
    case Pending::AltText: Give({0, pendingAltScan_}); break;
    case Pending::Swallow:
    case Pending::None: break;
  }
}

void KeyTranslator::KeyDownEvent(const SDL_KeyboardEvent& key) {
  // Settles the earlier key first, so that keys reach the sink in the order they were pressed when
  // the next one goes down before the first is released.
  if (pending_ != Pending::None) Resolve();
  const SDL_Scancode sc = key.keysym.scancode;
  const SDL_Keycode sym = key.keysym.sym;
  const unsigned mod = key.keysym.mod;
  const bool repeat = key.repeat != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;

  if (IsModifier(sc)) {
    if (!repeat) GiveDowns(ChordModifierDown(chords_, ModifierOf(sc)));
    return;
  }

  // The host's own keys.
  const HostChord chord = ChordOf(ChordKeyOf(sc), ctrl, alt);
  // Runs for every key that is not a modifier, chord or not, and before any return below, so that
  // chords_ hears of each one.
  GiveDowns(ChordKeyDown(chords_, chord));
  if (chord == HostChord::Pause && paused_) {
    // Pause again while paused: a key like any other, which ends the pause.
  } else if (chord != HostChord::None) {
    // Alt+F4 acts on every press; the other chords once per press.
    if (repeat && chord != HostChord::Quit) return;
    if (chord == HostChord::Pause) paused_ = true;
    sink_.Action(ActionOf(chord));
    return;
  }

  if (EndPause()) {
    // The key that ends a pause is swallowed, its text too.
    pending_ = Pending::Swallow;
    pendingScancode_ = sc;
    return;
  }

  if (const int n = FunctionKeyNumber(sc)) {
    // Alt wins over Ctrl and Ctrl over Shift: Ctrl+Shift+F5 asks for key 5 with modifier 2.
    const int modifier = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
    Give({0, FunctionKeyScan(n, modifier)});
    return;
  }
  if (const std::uint8_t c = ControlChar(sc)) {
    Give({c, 0});
    return;
  }
  // Here Ctrl wins over Alt, the reverse of the function keys, and Shift changes nothing.
  const int cursorModifier = ctrl ? 2 : alt ? 3 : 0;
  if (const std::uint8_t s = CursorScan(sc)) {
    Give({0, CursorKeyScan(s, cursorModifier)});
    return;
  }
  if (const std::uint8_t s = KeypadCursorScan(sc)) {
    const bool numLock = (mod & KMOD_NUM) != 0;
    if (numLock == shift) {  // Shift turns the NumLock state round, as on a PC
      Give({0, CursorKeyScan(s, ctrl ? 2 : 0)});
      // The code is out already; should a text event come for the same press, it would otherwise
      // give a second key.
      pending_ = Pending::Swallow;
      pendingScancode_ = sc;
      return;
    }
  }
  if (!MayGiveText(sym, sc)) {
    sink_.KeyDown();  // a key without a PC code
    return;
  }

  pendingScancode_ = sc;
  // Ctrl and Alt together are left out of both branches, since AltGr may report itself that way;
  // such a key waits for its text.
  if (ctrl && !alt) {
    // The layout's own letter comes first, so Ctrl+Z follows the key labelled Z. The US position
    // serves only where the layout gives no Latin letter. The letter c gives 3.
    char letter = (sym >= 'a' && sym <= 'z') ? static_cast<char>(sym) : 0;
    if (letter == 0) letter = PositionLetter(sc);
    if (letter != 0) {
      Give({static_cast<std::uint8_t>(letter - 'a' + 1), 0});
    } else {
      sink_.KeyDown();
    }
    pending_ = Pending::Swallow;
    return;
  }
  if (alt && !ctrl) {
    // The scan code is kept back, not given: the text event may still bring an AltGr character
    // such as @, which then takes its place. Without a text, Resolve gives the scan code.
    std::uint8_t altScan = 0;
    if (const char letter = PositionLetter(sc)) altScan = AltLetterScan(letter);
    if (const char digit = PositionDigit(sc)) altScan = AltDigitScan(digit);
    if (altScan != 0) {
      pending_ = Pending::AltText;
      pendingAltScan_ = altScan;
      return;
    }
  }
  pending_ = Pending::Text;
}

void KeyTranslator::KeyUpEvent(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  if (IsModifier(sc)) GiveDowns(ChordModifierUp(chords_, ModifierOf(sc)));
  // Only the waiting key's own release settles it. In fast typing the release of an earlier key
  // must not cut off the one still waiting for its text.
  if (pending_ != Pending::None && sc == pendingScancode_) Resolve();
}

void KeyTranslator::TextEvent(std::string_view utf8) {
  // One text event uses up the waiting key; a further one finds None and gives its characters
  // alone.
  const Pending p = pending_;
  pending_ = Pending::None;
  // Text without a key-down, as from an input method, can end a pause too, and is then dropped.
  if (p == Pending::Swallow || EndPause()) return;
  if (p == Pending::AltText && IsAsciiAlnum(utf8)) {
    // Alt with a letter or digit: the key's position, not its character.
    sink_.Key({0, pendingAltScan_});
    return;
  }
  const std::string chars = TextToCp437(utf8);
  if (chars.empty()) {
    // With no key waiting there was no press to note, so nothing is reported.
    if (p != Pending::None) sink_.KeyDown();  // a character the PC has no code for
    return;
  }
  for (const char c : chars) sink_.Key({static_cast<std::uint8_t>(c), 0});
}

}  // namespace tropf::sdl
