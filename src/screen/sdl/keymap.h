// Translation of SDL keyboard events into the keys of a PC keyboard buffer.
//
// A key press gives exactly one key (or none for a modifier), decided by the
// kind of key, not by timing:
//   - a key that never produces text (F-keys, cursor keys, Enter, Esc, ...)
//     gives its code at once from the key-down event;
//   - a key that produces text waits for its text event, so that the user's
//     keyboard layout decides the character (ä, ß, AltGr characters, ...);
//   - a text event without a key waiting for it (dead keys, compose
//     sequences, input methods) gives its characters alone.
// Ctrl with a letter gives 1..26; Alt with a letter or digit gives the PC scan
// code of the key's position (its text, if any, is dropped).
//
// The host's own chords (screen/chords.h) never reach the program, nor do the
// Ctrl or Alt that begin them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "screen/chords.h"
#include "screen/host.h"

namespace tropf::sdl {

enum class HostAction { ToggleFullscreen, Screenshot, Record, Pause, Resume, Slower, Faster, Quit };

// Where translated keys go. The default sends them to the screen services'
// key buffer.
class KeySink {
 public:
  virtual ~KeySink() = default;
  virtual void Key(KeyCode key) { PushKey(key); }
  virtual void KeyDown() { NoteKeyDown(); }  // a key went down that gives nothing
  virtual void Action(HostAction action) = 0;
};

class KeyTranslator {
 public:
  explicit KeyTranslator(KeySink& sink) : sink_(sink) {}

  // Takes any SDL event; returns true if it was a keyboard or text event.
  bool Handle(const SDL_Event& event);

  void KeyDownEvent(const SDL_KeyboardEvent& key);
  void KeyUpEvent(const SDL_KeyboardEvent& key);
  void TextEvent(std::string_view utf8);

  // Pause holds the program until the next key, which is swallowed.
  bool Paused() const { return paused_; }

  // Forgets a key still waiting for its text (focus lost).
  void Reset();

 private:
  enum class Pending {
    None,
    Text,     // the key's character comes with its text event
    AltText,  // Alt with a letter or digit: the scan code, unless AltGr gives a character
    Swallow,  // the key's code is given; its text, if any, is dropped
  };

  void Resolve();   // a pending key whose text did not come
  bool EndPause();  // true when a pause was on: it is over now (Resume), and the key is swallowed
  void Give(KeyCode key);
  void GiveDowns(int count);  // modifiers going down, not during a pause

  KeySink& sink_;
  Pending pending_ = Pending::None;
  SDL_Scancode pendingScancode_ = SDL_SCANCODE_UNKNOWN;
  std::uint8_t pendingAltScan_ = 0;
  bool paused_ = false;
  ChordGate chords_;
};

// Code page 437 bytes of a UTF-8 text; characters without a form are left out.
std::string TextToCp437(std::string_view utf8);

}  // namespace tropf::sdl
