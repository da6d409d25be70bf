// The host's own key chords, and the rule that keeps them from the program.
//
// A few keys belong to the host, as they belonged to a PC's BIOS, and never
// reach the program: Alt+Enter, Alt+F4, PrintScreen, Ctrl+PrintScreen, Pause,
// Ctrl+F11 and Ctrl+F12. A modifier going down counts as a key for the program
// (it ends a SleepSeconds wait), so a modifier that begins a chord (Ctrl, Alt)
// is held back until it turns out not to be one: it is given at its release
// when no other key came between, or just before a key that is not a host key.
// Shift and the other modifiers are given at once.
//
// Every host translates its own key events with this; nothing here knows a
// host's event types.
#pragma once

#include <cstdint>

namespace tropf {

enum class HostChord { None, ToggleFullscreen, Quit, Screenshot, Record, Pause, Slower, Faster };

// The keys that take part in a chord; every other key that is not a modifier
// is Other.
enum class ChordKey { Other, Enter, F4, F11, F12, PrintScreen, Pause };

// Modifier keys as the rule sees them: Ctrl and Alt (AltGr included) begin
// chords; Plain is Shift and every other modifier or lock key.
enum class ModifierKey { Plain, Ctrl, Alt };

// The chord a key makes with the modifiers held (None for an ordinary key).
HostChord ChordOf(ChordKey key, bool ctrl, bool alt);

// What a host remembers between key events. One per host.
struct ChordGate {
  std::uint8_t down = 0;     // bits of Ctrl and Alt that are down
  std::uint8_t waiting = 0;  // of those, the ones not given to the program yet
};

// A modifier went down (a held Ctrl or Alt repeating changes nothing).
// Returns the key-downs to give the program now: 1 for a plain modifier, 0 for
// Ctrl and Alt, which are held back.
int ChordModifierDown(ChordGate& gate, ModifierKey key);

// A modifier was released. Returns the key-downs to give now: 1 when it was
// held back and no other key came between.
int ChordModifierUp(ChordGate& gate, ModifierKey key);

// A key that is not a modifier went down, making `chord` with the modifiers
// held. Returns the held-back modifier key-downs to give before the key: 0
// when it is a chord, whose beginning they were.
int ChordKeyDown(ChordGate& gate, HostChord chord);

// Forgets every modifier (the host lost the keyboard focus).
void ChordReset(ChordGate& gate);

}  // namespace tropf
