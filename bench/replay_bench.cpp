// The pace of a replay: wall time for a stretch of program time on the
// headless host (the replay tool never waits for the wall clock).
#include <benchmark/benchmark.h>

#include "experiment/experiment.h"
#include "screen/headless/headless_host.h"
#include "screen/keys.h"
#include "screen/screen.h"

namespace {

// 60 s of program time: the title screen, then runs of drops; with F2 at 8 s
// the screen saver instead.
void RunSixtySeconds(benchmark::State& state, bool saver) {
  for (auto _ : state) {
    tropf::HeadlessHost host;
    host.Key(0.5, *tropf::KeyByName("x"));
    if (saver) host.Key(8, *tropf::KeyByName("F2"));
    host.Quit(60);
    tropf::ResetProgramState(host);
    benchmark::DoNotOptimize(tropf::RunProgram(host));
  }
  state.counters["programSecondsPerWallSecond"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SixtySecondsOfDrops(benchmark::State& state) { RunSixtySeconds(state, false); }
void BM_SixtySecondsOfScreenSaver(benchmark::State& state) { RunSixtySeconds(state, true); }

BENCHMARK(BM_SixtySecondsOfDrops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtySecondsOfScreenSaver)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
