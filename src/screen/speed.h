// The speed setting and the pace a host keeps with it.
//
// The speed is a multiple of the emulated PC's speed: at 4 the machine time
// that the services charge passes four times as fast as real time, and so do
// the waits (the PC clock's ticks and the time of day), so that a pause of six
// seconds takes 1.5 s. `max` has no pace: the program runs as fast as the
// computer allows and its waits keep real time.
//
// Hosts keep two clocks with it, both in nanoseconds:
//   - the pace: where the machine time should be at a real time. It is set
//     back on the machine time after a pause or a stall (RebasePace), so the
//     machine never races to catch up.
//   - the waits' clock: the program's own time that ticks and the time of day
//     follow. It never jumps; a speed change only changes its rate.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tropf {

inline constexpr double kMaxSpeed = std::numeric_limits<double>::infinity();
inline constexpr double kMinSpeedSetting = 0.1, kMaxSpeedSetting = 1000;

// "0.1" to "1000" (a decimal number) or "max"; nullopt for anything else.
std::optional<double> ParseSpeed(std::string_view text);

// The next step down or up of 0.25, 0.5, 1, 2, 4, 10, 100, max; a speed
// between steps goes to the nearest step on that side, and the ends stay.
double SlowerSpeed(double speed);
double FasterSpeed(double speed);

// How the speed is shown: "4×", "0.25×", "max" (UTF-8).
std::string SpeedLabel(double speed);

// The window's title at a speed: "Tropfmeister", or "Tropfmeister — 4×".
std::string TitleAtSpeed(double speed);

// A host waits when the machine is this far ahead of its pace, and skips
// ahead (rebases) when it is this far behind: after a stall it goes on at its
// pace instead of racing to catch up.
inline constexpr std::int64_t kPaceSleepAheadNs = 3'000'000;
inline constexpr std::int64_t kPaceSkipBehindNs = 100'000'000;

struct Pace {
  double speed = 1;
  std::int64_t realBaseNs = 0, machineBaseNs = 0;   // the pace: machine time due at a real time
  std::int64_t waitRealBaseNs = 0, waitBaseNs = 0;  // the waits' clock
};

// A pace starting at real time `realNs` with the machine at `machineNs`.
Pace StartPace(double speed, std::int64_t realNs, std::int64_t machineNs);

// Changes the speed from real time `realNs` on; both clocks go on from where
// they are.
void SetPaceSpeed(Pace& pace, double speed, std::int64_t realNs, std::int64_t machineNs);

// The pace starts again from the machine time as it is (after a pause, a wait
// or a stall).
void RebasePace(Pace& pace, std::int64_t realNs, std::int64_t machineNs);

// How far the machine is ahead of its pace, in real nanoseconds (negative:
// behind). Always 0 at max.
std::int64_t PaceAheadNs(const Pace& pace, std::int64_t realNs, std::int64_t machineNs);

// How far the machine is ahead of its pace now, for a host deciding whether
// to wait. Far behind (a stall) or with a machine clock started afresh (new
// screen services), the pace starts again from here instead (RebasePace) and
// nothing is ahead.
std::int64_t KeepPaceAheadNs(Pace& pace, std::int64_t realNs, std::int64_t machineNs);

// The waits' clock at real time `realNs`, and the real time at which it
// reaches `waitNs`.
std::int64_t WaitClockNs(const Pace& pace, std::int64_t realNs);
std::int64_t RealNsOfWaitClock(const Pace& pace, std::int64_t waitNs);

}  // namespace tropf
