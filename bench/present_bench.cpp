// The window's present cycle per frame: palette conversion, upload and the
// sharp-bilinear scaling into a 1280 x 960 window.
//
// Each Present case also counts the CPU time of all the process's threads per
// present (cpu_ms_per_present), a renderer's worker threads included.
//
//   (the Present cases change one pixel of the page each time: the surface
//   path scales only the changed rows, ScaleOnly always the whole page)
//   Present/surface/12   mode 12 (640 x 480, a whole factor of 2)
//   Present/surface/13   mode 13 (320 x 200: 4 across, 4.8 down)
//   Present/renderer/12  the same through SDL's renderer (on this machine
//                        usually OpenGL in software)
//   ScaleOnly/12, /13    conversion and scaling into memory, no window
//   FullScreenAgainstFill/12  the scaling into 1600 x 1200 against a plain
//                        fill of that frame and against 1280 x 960
//
// Run it under a display (bench/display_bench.sh starts Xvfb for it). Without
// one it falls back to SDL's offscreen driver, which measures the program's
// own part of the surface path only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "present_floor.h"
#include "screen/convert.h"
#include "screen/headless/headless_host.h"
#include "screen/scale/geometry.h"
#include "screen/scale/scaler.h"
#include "screen/screen.h"
#include "screen/sdl/sdl_host.h"

namespace tropf {
namespace {

// A page with something on it: random dots.
void FillPage(int mode) {
  SetScreenMode(mode);
  for (int y = 0; y < screenState.height; ++y) {
    for (int x = 0; x < screenState.width; x += 3) {
      screenState.Page(0)[y * screenState.width + x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 16);
    }
  }
}

void Present(benchmark::State& state, const char* path) {
  setenv("TROPFMEISTER_PRESENT", path, 1);
  const int mode = static_cast<int>(state.range(0));
  sdl::Options o;
  o.scale = 2;
  try {
    sdl::SdlHost host(o);
    StartScreenServices(host);
    double cpu = 0;
    RunScreenProgram(host, [&] {
      FillPage(mode);
      int i = 0;
      const double cpu0 = bench::ProcessCpuSeconds();
      for (auto _ : state) {
        screenState.Page(0)[i++ % 1000] ^= 1;  // a changed page every time
        host.PresentNow();
        SDL_PumpEvents();
      }
      cpu = bench::ProcessCpuSeconds() - cpu0;
    });
    // CPU of every thread of the process (a renderer's own threads too).
    state.counters["cpu_ms_per_present"] =
        state.iterations() > 0 ? cpu * 1e3 / static_cast<double>(state.iterations()) : 0.0;
    const char* driver = SDL_GetCurrentVideoDriver();
    state.SetLabel(std::string(driver != nullptr ? driver : "?") +
                   (host.Path() == sdl::PresentPath::Surface ? " surface" : " renderer"));
  } catch (const sdl::HostError& e) {
    state.SkipWithError(e.what());
  }
  unsetenv("TROPFMEISTER_PRESENT");
}

void BM_PresentSurface(benchmark::State& state) { Present(state, "surface"); }
void BM_PresentRenderer(benchmark::State& state) { Present(state, "renderer"); }
BENCHMARK(BM_PresentSurface)->Name("Present/surface")->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentRenderer)->Name("Present/renderer")->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

void BM_ScaleOnly(benchmark::State& state) {
  HeadlessHost host;
  StartScreenServices(host);
  FillPage(static_cast<int>(state.range(0)));
  const FrameView f = VisibleFrame();
  const Picture picture = PlacePicture(1280, 960, f.width, f.height, false);
  std::vector<std::uint32_t> window(1280 * 960);
  std::uint32_t colors[256];
  Scaler scaler;
  for (auto _ : state) {
    for (int i = 0; i < 256; ++i) colors[i] = PackColor(f.palette[i]);
    scaler.Scale(f.pixels, colors, f.width, f.height, picture, window.data(), 1280);
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(BM_ScaleOnly)->Name("ScaleOnly")->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);

// Mode 12 into a full screen of 1600 x 1200 (2.5 times: a whole factor of 2,
// then mixed) beside a plain fill of the same frame and the 1280 x 960 window,
// one after another in every iteration. Counters: the microseconds of each,
// the full screen against the fill, and its cost per pixel against 1280 x 960.
void BM_FullScreenAgainstFill(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  HeadlessHost host;
  StartScreenServices(host);
  FillPage(12);
  const FrameView f = VisibleFrame();
  std::uint32_t colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = PackColor(f.palette[i]);
  const Picture big = PlacePicture(1600, 1200, f.width, f.height, false);
  const Picture window = PlacePicture(1280, 960, f.width, f.height, false);
  std::vector<std::uint32_t> frame(1600 * 1200);
  Scaler bigScaler, windowScaler;
  double scale = 0, fill = 0, small = 0;
  std::uint32_t shade = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bigScaler.Scale(f.pixels, colors, f.width, f.height, big, frame.data(), 1600);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    std::fill(frame.begin(), frame.end(), 0xFF000000u | ++shade);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    windowScaler.Scale(f.pixels, colors, f.width, f.height, window, frame.data(), 1280);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    scale += std::chrono::duration<double>(t1 - t0).count();
    fill += std::chrono::duration<double>(t2 - t1).count();
    small += std::chrono::duration<double>(t3 - t2).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["scale_1600_us"] = scale * 1e6 / n;
  state.counters["fill_1600_us"] = fill * 1e6 / n;
  state.counters["scale_1280_us"] = small * 1e6 / n;
  state.counters["ratio_to_fill"] = scale / fill;
  state.counters["per_pixel_vs_1280"] = (scale / (1600.0 * 1200)) / (small / (1280.0 * 960));
}
BENCHMARK(BM_FullScreenAgainstFill)->Name("FullScreenAgainstFill/12")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tropf

int main(int argc, char** argv) {
  // Without a display: SDL's offscreen driver, asked for by name.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("SDL_VIDEODRIVER") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
