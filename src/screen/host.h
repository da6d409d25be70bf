// The host contract: everything a host of the screen services needs, and
// nothing else. A host is the outside world of the emulated PC: it shows the
// visible page, takes in keys, keeps the pace and tells the time of day. Only
// the screen services call a host.
//
// Two hosts exist: the SDL2 window (screen/sdl) and the headless host
// (screen/headless) that tests and the replay tool use.
//
// The program clock is the emulated machine time: every service charges the
// nanoseconds its work took on the emulated PC (MachineNs() reads the sum). A
// host keeps real time from running behind it (the window) or takes it as its
// clock (headless). A host ends the program by throwing ProgramExit (screen.h)
// from any of its functions that the services call.
//
// Of screen.h a host needs only the types KeyCode, Rgb and ProgramExit and
// kKeyBufferSize; it never reads or writes the screen state itself. The
// program entry binds a host to the services (StartScreenServices) and runs
// the program on it (RunScreenProgram).
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace tropf {

// ---- What the host shows ----------------------------------------------------

// What the visible page looks like right now: colour numbers through the palette.
struct FrameView {
  const std::uint8_t* pixels = nullptr;  // width * height colour numbers, row by row
  int width = 0, height = 0;
  const Rgb* palette = nullptr;  // 256 entries, 0..63 each
  int mode = 0;                  // 0 before the first SetScreenMode (nothing to show)
};

// The visible page of the current screen state.
FrameView VisibleFrame();

// ---- What the host calls: the screen services' side ------------------------

// A key pressed: counts as a key going down; dropped when the buffer is full,
// as a PC's was.
void PushKey(KeyCode key);
// A key went down that leaves nothing in the buffer (a modifier alone).
void NoteKeyDown();
// Whether PushKey would keep a key now (the buffer holds kKeyBufferSize).
bool KeyBufferHasRoom();

// The emulated machine time so far, in nanoseconds.
std::int64_t MachineNs();
// Moves the machine clock forward to ns (never back): the time a wait spent
// on the emulated PC. Only from within the host's waits.
void AdvanceMachineClock(std::int64_t ns);
// Sets the machine time at which the host's Sync() runs next, for a host that
// learns between syncs of something due (a key scripted while the program
// runs). Sync()'s own return value does this at every sync.
void ScheduleSync(std::int64_t ns);

// Whether the screen services are bound to this host now (StartScreenServices
// and RunScreenProgram bind one).
bool IsCurrentHost(const Host& host);

// ---- What a host provides ---------------------------------------------------

class Host {
 public:
  virtual ~Host() = default;

  // Runs when the machine time reaches the point the last Sync() returned
  // (every service charges machine time, so that is a key poll, a clock read
  // or any other call once that point has passed), after every wait, and at
  // the start of every pause. Takes in events (PushKey / NoteKeyDown), keeps
  // the pace and presents the visible page when due. Returns the machine time
  // (ns) at which it wants to run next; one already passed means at the next
  // charge.
  virtual std::int64_t Sync() = 0;

  // Local time of day in hundredths of a second, 0 .. 8639999.
  virtual std::int64_t TimeOfDayCentis() = 0;

  // The PC's 18.2 Hz tick count: floor(seconds since midnight * 1193182 / 65536).
  virtual std::int64_t Ticks() = 0;

  // Blocks until the tick count may have changed or an event was taken in.
  // Presents the current page first. Sync() follows.
  virtual void WaitForTickOrEvent() = 0;

  // Blocks until an event was taken in (no time limit). Presents first.
  // Sync() follows.
  virtual void WaitForEvent() = 0;

  // One short beep; must not stall the program.
  virtual void Beep() = 0;

  // Line entry (InputNumber) starts, and ends: in between the program reads
  // typed lines until one holds a number (a refused line does not end it); it
  // also ends when the program ends meanwhile. A host with an on-screen
  // keyboard opens and closes its number keys here. Neither may throw.
  virtual void LineEntryStarts() {}
  virtual void LineEntryEnds() {}
};

// PC tick count for a time of day in microseconds since midnight.
inline std::int64_t TicksAtMicros(std::int64_t micros) { return micros * 1193182 / 65536000000LL; }
// First microsecond at which the tick count reaches `tick`.
inline std::int64_t MicrosOfTick(std::int64_t tick) { return (tick * 65536000000LL + 1193182 - 1) / 1193182; }

inline constexpr std::int64_t kDayMicros = 86400LL * 1000000;

}  // namespace tropf
