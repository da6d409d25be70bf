// The machine-time pace of a host that shows the program in real time: the
// program never runs ahead of the emulated PC, and after a stall (a dragged
// window, a suspended laptop, a background tab the browser throttled) the
// machine skips ahead instead of racing to catch up.
//
// Both times are in nanoseconds: real time from a monotonic clock, machine
// time as the screen services charge it.
#pragma once

#include <cstdint>

namespace tropf {

inline constexpr std::int64_t kPaceSleepAheadNs = 3'000'000;    // machine this far ahead: wait
inline constexpr std::int64_t kPaceSkipBehindNs = 100'000'000;  // machine this far behind: skip ahead

struct Pace {
  std::int64_t realBaseNs = 0;
  std::int64_t machineBaseNs = 0;
};

// Real time and machine time start to run together from here.
inline void RebasePace(Pace& pace, std::int64_t realNs, std::int64_t machineNs) {
  pace.realBaseNs = realNs;
  pace.machineBaseNs = machineNs;
}

// How long to wait (ns of real time) before the machine time is due; 0 to go
// on at once. Rebases when the machine has fallen far behind.
inline std::int64_t PaceWaitNs(Pace& pace, std::int64_t realNs, std::int64_t machineNs) {
  const std::int64_t ahead = (machineNs - pace.machineBaseNs) - (realNs - pace.realBaseNs);
  if (ahead < -kPaceSkipBehindNs) {
    RebasePace(pace, realNs, machineNs);
    return 0;
  }
  return ahead > kPaceSleepAheadNs ? ahead : 0;
}

}  // namespace tropf
