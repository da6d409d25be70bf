// The seam between the screen services and the outside world. Only the screen
// services call a host; a host feeds keys back through PushKey/NoteKeyDown.
//
// Two hosts exist: the SDL2 window (screen/sdl) and the headless host
// (screen/headless) that tests and the replay tool use.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace tropf {

// What the visible page looks like right now: colour numbers through the palette.
struct FrameView {
  const std::uint8_t* pixels = nullptr;  // width * height colour numbers, row by row
  int width = 0, height = 0;
  const Rgb* palette = nullptr;  // 256 entries, 0..63 each
  int mode = 0;                  // 0 before the first SetScreenMode (nothing to show)
};

// The visible page of the current screen state.
FrameView VisibleFrame();

class Host {
 public:
  virtual ~Host() = default;

  // Runs when screenState.machineNs reaches screenState.syncAtNs; every
  // service charges machine time, so that is a key poll, a clock read or any
  // other call once the host's chosen point has passed. Also runs at the start
  // of every pause and from the waits. Takes in events (PushKey / NoteKeyDown),
  // keeps the pace, presents the visible page when due, and sets
  // screenState.syncAtNs for the next call. May throw ProgramExit.
  virtual void Sync() = 0;

  // Local time of day in hundredths of a second, 0 .. 8639999.
  virtual std::int64_t TimeOfDayCentis() = 0;

  // The PC's 18.2 Hz tick count: floor(seconds since midnight * 1193182 / 65536).
  virtual std::int64_t Ticks() = 0;

  // Blocks until the tick count may have changed or an event was taken in.
  // Presents the current page first.
  virtual void WaitForTickOrEvent() = 0;

  // Blocks until an event was taken in (no time limit). Presents first.
  virtual void WaitForEvent() = 0;

  // One short beep; must not stall the program.
  virtual void Beep() = 0;
};

// PC tick count for a time of day in microseconds since midnight.
inline std::int64_t TicksAtMicros(std::int64_t micros) { return micros * 1193182 / 65536000000LL; }
// First microsecond at which the tick count reaches `tick`.
inline std::int64_t MicrosOfTick(std::int64_t tick) { return (tick * 65536000000LL + 1193182 - 1) / 1193182; }

inline constexpr std::int64_t kDayMicros = 86400LL * 1000000;

}  // namespace tropf
