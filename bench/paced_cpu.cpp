// CPU time of the real program in its window at several speeds: the share of
// one core over a stretch of the drop loop, with drops and presents a second
// and the pace reached (machine time per real time). Needs a display
// (bench/display_bench.sh starts Xvfb for it).
//
//   paced_cpu [--seconds N] [--scale N]
//
// The stretch is all drops: the run's limit is raised when the drops begin,
// so no end-of-run pause falls into it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "experiment/experiment.h"
#include "screen/screen.h"
#include "screen/sdl/sdl_host.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  double cpuShare = 0, dropsPerSecond = 0, presentsPerSecond = 0, msPerPresent = 0, pace = 0;
};

Result Measure(double speed, double seconds, int scale) {
  using namespace tropf;
  sdl::Options o;
  o.speed = speed;
  o.scale = scale;
  sdl::SdlHost host(o);
  ResetProgramState(host);
  bool measuring = false;
  double cpu0 = 0, real0 = 0;
  std::int64_t drops0 = 0, presents0 = 0, presentNs0 = 0, machine0 = 0;
  Result r;
  host.SetSyncHook([&] {
    ExperimentState& e = experimentState;
    if (screenState.mode == 13 && screenState.keyCount == 0) PushKey({'x', 0});  // leave the title
    if (!measuring) {
      if (screenState.mode != 12 || e.dropNumber < 2) return;
      e.runLimit = 2000000000;
      measuring = true;
      cpu0 = CpuSeconds();
      real0 = RealSeconds();
      drops0 = e.dropNumber;
      machine0 = screenState.machineNs;
      presents0 = host.Stats().presents;
      presentNs0 = host.Stats().presentNs;
      return;
    }
    const double real = RealSeconds() - real0;
    if (real < seconds) return;
    const std::int64_t presents = host.Stats().presents - presents0;
    r.cpuShare = (CpuSeconds() - cpu0) / real;
    r.dropsPerSecond = static_cast<double>(e.dropNumber - drops0) / real;
    r.presentsPerSecond = static_cast<double>(presents) / real;
    r.pace = static_cast<double>(screenState.machineNs - machine0) * 1e-9 / real;
    r.msPerPresent =
        presents > 0 ? static_cast<double>(host.Stats().presentNs - presentNs0) * 1e-6 / static_cast<double>(presents)
                     : 0;
    throw ProgramExit{0};
  });
  RunProgram(host);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int scale = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--scale") == 0) scale = std::atoi(argv[i + 1]);
  }
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  try {
    for (const double speed : {1.0, 0.25, 4.0, 100.0, tropf::kMaxSpeed}) {
      const Result r = Measure(speed, seconds, scale);
      std::printf(
          "speed %-5s %4.0f s in a %dx%d window: pace %7.2fx, CPU %5.1f %% of one core, %8.0f drops/s, "
          "%5.1f presents/s, %.2f ms each\n",
          tropf::SpeedLabel(speed).c_str(), seconds, 640 * scale, 480 * scale, r.pace, 100 * r.cpuShare,
          r.dropsPerSecond, r.presentsPerSecond, r.msPerPresent);
    }
  } catch (const tropf::sdl::HostError& e) {
    std::fprintf(stderr, "paced_cpu: %s\n", e.what());
    return 1;
  }
  return 0;
}
