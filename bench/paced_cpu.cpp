// CPU time of the real program in its window at several speeds: the share of
// one core over a stretch of the drop loop, with drops and presents a second
// and the pace reached (machine time per real time). Needs a display
// (bench/display_bench.sh starts Xvfb for it).
//
//   paced_cpu [--seconds N] [--scale N] [--size WxH] [--paced-only]
//
// --paced-only: speed 1 and the floor, no other speed.
//
// The stretch is all drops: the run's limit is raised when the drops begin,
// so no end-of-run pause falls into it. At speed 1 the floor (present_floor.h)
// runs after the program in a window of the same size, showing the program's
// last page, and its share is printed beside the program's.
// CPU time is that of all the process's threads.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "present_floor.h"
#include "screen/screen.h"
#include "screen/sdl/sdl_host.h"

namespace {

double CpuSeconds() { return tropf::bench::ProcessCpuSeconds(); }

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  double cpuShare = 0, dropsPerSecond = 0, presentsPerSecond = 0, msPerPresent = 0, pace = 0;
  // The page shown last, for the floor.
  std::vector<std::uint8_t> pixels;
  std::vector<tropf::Rgb> palette;
  int width = 0, height = 0, windowW = 0, windowH = 0;
};

Result Measure(double speed, double seconds, int width, int height) {
  using namespace tropf;
  sdl::Options o;
  o.speed = speed;
  o.scale = 1;
  sdl::SdlHost host(o);
  SDL_SetWindowSize(host.Window(), width, height);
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
    const FrameView f = VisibleFrame();
    r.pixels.assign(f.pixels, f.pixels + f.width * f.height);
    r.palette.assign(f.palette, f.palette + 256);
    r.width = f.width;
    r.height = f.height;
    SDL_GetWindowSize(host.Window(), &r.windowW, &r.windowH);
    throw ProgramExit{0};
  });
  RunProgram(host);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int width = 1280, height = 960;
  bool pacedOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--paced-only") == 0) pacedOnly = true;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--scale") == 0) {
      width = 640 * std::atoi(argv[i + 1]);
      height = 480 * std::atoi(argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) {
      std::fprintf(stderr, "paced_cpu: --size takes WxH\n");
      return 2;
    }
  }
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  try {
    for (const double speed : {1.0, 0.25, 4.0, 100.0, tropf::kMaxSpeed}) {
      if (pacedOnly && speed != 1.0) continue;
      const Result r = Measure(speed, seconds, width, height);
      std::printf(
          "speed %-5s %4.0f s in a %dx%d window: pace %7.2fx, CPU %5.1f %% of one core, %8.0f drops/s, "
          "%5.1f presents/s, %.2f ms each\n",
          tropf::SpeedLabel(speed).c_str(), seconds, r.windowW, r.windowH, r.pace, 100 * r.cpuShare, r.dropsPerSecond,
          r.presentsPerSecond, r.msPerPresent);
      if (speed != 1.0) continue;
      // The floor, in SDL's video started afresh as the program had it.
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
      const tropf::FrameView page{r.pixels.data(), r.width, r.height, r.palette.data(), 12};
      tropf::bench::FloorResult floor;
      if (tropf::bench::RunFloor(page, r.windowW, r.windowH, seconds, floor)) {
        std::printf(
            "floor       %4.0f s in a %dx%d window: CPU %5.1f %% of one core, %5.1f presents/s; "
            "the program at speed 1 takes %.2fx the floor\n",
            seconds, r.windowW, r.windowH, 100 * floor.cpuShare, floor.presentsPerSecond,
            floor.cpuShare > 0 ? r.cpuShare / floor.cpuShare : 0.0);
      }
      SDL_Quit();
    }
  } catch (const tropf::sdl::HostError& e) {
    std::fprintf(stderr, "paced_cpu: %s\n", e.what());
    return 1;
  }
  return 0;
}
