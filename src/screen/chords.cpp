// The host chords and the rule for the modifiers that begin them.
#include "screen/chords.h"

#include <bit>

namespace tropf {

namespace {

// One bit for each modifier that can begin a chord. Plain gets 0, which lets callers recognise it
// and makes the masks below leave the gate unchanged.
std::uint8_t Bit(ModifierKey key) {
  switch (key) {
    case ModifierKey::Ctrl: return 1;
    case ModifierKey::Alt: return 2;
    case ModifierKey::Plain: return 0;
  }
  return 0;
}

}  // namespace

HostChord ChordOf(ChordKey key, bool ctrl, bool alt) {
  switch (key) {
    case ChordKey::Enter: return alt ? HostChord::ToggleFullscreen : HostChord::None;
    case ChordKey::F4: return alt ? HostChord::Quit : HostChord::None;
    case ChordKey::F11: return ctrl && !alt ? HostChord::Slower : HostChord::None;
    case ChordKey::F12: return ctrl && !alt ? HostChord::Faster : HostChord::None;
    case ChordKey::PrintScreen: return ctrl ? HostChord::Record : HostChord::Screenshot;
    case ChordKey::Pause: return HostChord::Pause;
    case ChordKey::Other: return HostChord::None;
  }
  return HostChord::None;
}

int ChordModifierDown(ChordGate& gate, ModifierKey key) {
  const std::uint8_t bit = Bit(key);
  if (bit == 0) return 1;
  // A repeating key finds its bit already set and is not put back into waiting. Otherwise Ctrl,
  // given just before an ordinary key, would be given again at its release.
  if ((gate.down & bit) == 0) {
    gate.down |= bit;
    gate.waiting |= bit;
  }
  return 0;
}

int ChordModifierUp(ChordGate& gate, ModifierKey key) {
  const std::uint8_t bit = Bit(key);
  // This must be read before the bits are cleared below.
  const int given = (gate.waiting & bit) != 0 ? 1 : 0;
  gate.down &= static_cast<std::uint8_t>(~bit);
  gate.waiting &= static_cast<std::uint8_t>(~bit);
  return given;
}

int ChordKeyDown(ChordGate& gate, HostChord chord) {
  // With Ctrl and Alt both waiting this is 2. Clearing waiting, but not down, stops their releases
  // from giving them again, chord or not.
  const int held = std::popcount(gate.waiting);
  gate.waiting = 0;
  return chord == HostChord::None ? held : 0;
}

void ChordReset(ChordGate& gate) { gate = ChordGate{}; }

}  // namespace tropf
