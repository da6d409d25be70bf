// The speed setting and the pace.
#include "screen/speed.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "screen/decimal.h"

namespace tropf {

namespace {

// Must stay in ascending order, because both searches below take the first match.
constexpr std::array<double, 8> kSteps = {0.25, 0.5, 1, 2, 4, 10, 100, kMaxSpeed};

// The waits keep real time at max.
double WaitRate(double speed) { return std::isinf(speed) ? 1.0 : speed; }

std::int64_t Scale(std::int64_t ns, double factor) { return std::llround(static_cast<double>(ns) * factor); }

}  // namespace

std::optional<double> ParseSpeed(std::string_view text) {
  if (text == "max") return kMaxSpeed;
  const std::optional<double> value = ReadPlainDecimal(text);
  // The negated range test also refuses a NaN, which fails both comparisons.
  if (!value || !(*value >= kMinSpeedSetting && *value <= kMaxSpeedSetting)) return std::nullopt;
  return value;
}

double SlowerSpeed(double speed) {
  // Searched from the top, so the first smaller step is the nearest: 3 gives 2, and max gives 100.
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
    if (*it < speed) return *it;
  }
  return speed;
}

double FasterSpeed(double speed) {
  for (const double step : kSteps) {
    if (step > speed) return step;
  }
  return speed;
}

std::string SpeedLabel(double speed) {
  if (std::isinf(speed)) return "max";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g\u00D7", speed);
  return buf;
}

std::string TitleAtSpeed(double speed) {
  if (speed == 1) return "Tropfmeister";
  return "Tropfmeister \u2014 " + SpeedLabel(speed);
}

Pace StartPace(double speed, std::int64_t realNs, std::int64_t machineNs) {
  Pace p;
  p.speed = speed;
  p.waitRealBaseNs = realNs;
  RebasePace(p, realNs, machineNs);
  return p;
}

void SetPaceSpeed(Pace& pace, double speed, std::int64_t realNs, std::int64_t machineNs) {
  // Read at the old speed, before the bases change; otherwise the time already passed would count
  // at the new rate and the clock would jump.
  pace.waitBaseNs = WaitClockNs(pace, realNs);
  pace.waitRealBaseNs = realNs;
  pace.speed = speed;
  RebasePace(pace, realNs, machineNs);
}

void RebasePace(Pace& pace, std::int64_t realNs, std::int64_t machineNs) {
  pace.realBaseNs = realNs;
  pace.machineBaseNs = machineNs;
}

std::int64_t PaceAheadNs(const Pace& pace, std::int64_t realNs, std::int64_t machineNs) {
  if (std::isinf(pace.speed)) return 0;
  // At speed 4, 40 ms of machine time are due after 10 ms; with 7 ms passed, the machine is 3 ms
  // ahead.
  return Scale(machineNs - pace.machineBaseNs, 1.0 / pace.speed) - (realNs - pace.realBaseNs);
}

std::int64_t KeepPaceAheadNs(Pace& pace, std::int64_t realNs, std::int64_t machineNs) {
  const std::int64_t ahead = PaceAheadNs(pace, realNs, machineNs);
  // At max the first test cannot hold, as ahead is 0; only a machine time below its base rebases
  // then.
  if (ahead < -kPaceSkipBehindNs || machineNs < pace.machineBaseNs) {
    RebasePace(pace, realNs, machineNs);
    return 0;
  }
  return ahead;
}

std::int64_t WaitClockNs(const Pace& pace, std::int64_t realNs) {
  return pace.waitBaseNs + Scale(realNs - pace.waitRealBaseNs, WaitRate(pace.speed));
}

std::int64_t RealNsOfWaitClock(const Pace& pace, std::int64_t waitNs) {
  // Rounded up, so that a wait does not end just before the clock reaches waitNs: at speed 4, 10
  // ns take 2.5 and become 3.
  return pace.waitRealBaseNs +
         static_cast<std::int64_t>(std::ceil(static_cast<double>(waitNs - pace.waitBaseNs) / WaitRate(pace.speed)));
}

}  // namespace tropf
