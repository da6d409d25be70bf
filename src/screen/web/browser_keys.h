// Translation of a browser's keyboard events (KeyboardEvent.key and .code)
// into the keys of a PC keyboard buffer, through the one PC key table.
//
// A key with a character gives the character the user's layout makes of it
// (`key`: ä, ß, AltGr characters); keys without one go by their position
// (`code`): F1 is 59, the cursor keys, Ins and Del, and the keypad as NumLock
// makes it (a digit, or a cursor key). Ctrl with a letter gives 1..26; Alt
// with a letter or digit gives the PC scan code of the key's position. A
// modifier alone gives a key-down without a key. The host chords (Alt+Enter,
// Pause, ...) follow the chord rule shared with the window.
//
// A fixed list of the browser's own shortcuts is left to the browser: the
// program never sees them, and the page does not prevent their default. Every
// other key's default is prevented, so that Space, the arrows, Tab and F1 act
// in the program and not on the page.
//
// Nothing here depends on a browser: the web host feeds it the events' fields.
#pragma once

#include <string_view>

#include "screen/chords.h"
#include "screen/screen.h"

namespace tropf::web {

struct BrowserKeyEvent {
  std::string_view key;   // KeyboardEvent.key, UTF-8 ("a", "ä", "Enter", "ArrowUp", "Shift", "Dead")
  std::string_view code;  // KeyboardEvent.code ("KeyA", "F1", "Numpad8", "ShiftLeft")
  bool shift = false, ctrl = false, alt = false, meta = false;
  bool repeat = false;
};

// The browser's own shortcuts the page leaves alone: Ctrl+W, Ctrl+T, Ctrl+N,
// Ctrl+L, Ctrl+R, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Shift+I, F5, F11 and F12,
// and any key with the system key (Meta) held.
bool LeftToBrowser(const BrowserKeyEvent& e);

// Where the translated keys go.
class BrowserKeySink {
 public:
  virtual ~BrowserKeySink() = default;
  virtual void Key(KeyCode key) = 0;
  virtual void KeyDown() = 0;  // a key went down that gives nothing (a modifier)
};

struct KeyOutcome {
  bool toBrowser = false;             // leave the event to the browser (do not prevent its default)
  HostChord chord = HostChord::None;  // a host chord to act on
};

class BrowserKeys {
 public:
  explicit BrowserKeys(BrowserKeySink& sink) : sink_(sink) {}

  KeyOutcome Down(const BrowserKeyEvent& e);
  void Up(const BrowserKeyEvent& e);

  // Pause holds the program until the next key, which is swallowed.
  bool Paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

  // Forgets the modifiers held (focus lost).
  void Reset() { ChordReset(chords_); }

 private:
  void Give(KeyCode key);
  void GiveDowns(int count);

  BrowserKeySink& sink_;
  ChordGate chords_;
  bool paused_ = false;
};

}  // namespace tropf::web
