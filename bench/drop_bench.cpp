// The whole drop: the control loop's drop on the headless host against a tight
// drop written here by hand, which does the same work with nothing in between
// (three generator steps, the pixel, the hit test, the estimate, the statistics
// panel's 90 glyph cells with two whole numbers and one formatted real) and
// leaves the same page, pixel for pixel. Both run in blocks of 10,000 drops
// from the same board, one block of each in turn, in one process.
//
//   drop_bench                     Google Benchmark: Drop/interleaved prints
//                                  service_ns, tight_ns and ratio (per drop,
//                                  over all blocks, and best block against
//                                  best block)
//   drop_bench --service | --tight one block of one kind, for callgrind:
//     valgrind --tool=callgrind --toggle-collect='*ServiceBlock*' drop_bench --service
//     valgrind --tool=callgrind --toggle-collect='*TightBlock*' drop_bench --tight
//   (instructions per drop: the collected Ir divided by 10,000;
//    bench/drop_instructions.sh runs both)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"
#include "screen/cp437.h"
#include "screen/font.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"

namespace tropf {
namespace {

constexpr std::int32_t kBlockDrops = 10000;

struct BlockDone {};

// The board as a run starts (RestartRun on the headless host), saved so that
// every block starts from it.
struct Board {
  HeadlessHost host;
  std::vector<std::uint8_t> page;
  ExperimentState experiment;
  std::uint32_t randomState = 0;
  std::int64_t machineNs = 0;
  int cursorRow = 0, cursorColumn = 0, textColor = 0, lastX = 0, lastY = 0;

  Board() {
    StartScreenServices(host);
    experimentState = ExperimentState{};
    SetScreenMode(12);
    experimentState.dropCount = kBlockDrops;
    RestartRun();
    const ScreenState& s = screenState;
    page.assign(s.Page(0), s.Page(0) + static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
    experiment = experimentState;
    randomState = s.randomState;
    machineNs = s.machineNs;
    cursorRow = s.cursorRow;
    cursorColumn = s.cursorColumn;
    textColor = s.textColor;
    lastX = s.lastX;
    lastY = s.lastY;
    // The block ends at the run's end, where the program pauses.
    host.SetSyncHook([] {
      if (experimentState.dropNumber > kBlockDrops) throw BlockDone{};
    });
  }

  void Restore() const {
    ScreenState& s = screenState;
    std::memcpy(s.Page(0), page.data(), page.size());
    experimentState = experiment;
    s.randomState = randomState;
    s.machineNs = machineNs;
    s.cursorRow = cursorRow;
    s.cursorColumn = cursorColumn;
    s.textColor = textColor;
    s.lastX = lastX;
    s.lastY = lastY;
  }
};

// ---- The program's drop ----------------------------------------------------

[[gnu::noinline]] void ServiceBlock(const Board& board) {
  board.Restore();
  try {
    RunControlLoop({Step::NextDrop, 1});
  } catch (const BlockDone&) {
  }
}

// ---- The tight drop ----------------------------------------------------------

constexpr int kPitch = 640;

struct RowMasks {
  std::uint64_t mask[256];
  constexpr RowMasks() : mask{} {
    for (int bits = 0; bits < 256; ++bits) {
      for (int b = 0; b < 8; ++b) {
        if (bits & (0x80 >> b)) mask[bits] |= std::uint64_t{0xFF} << (8 * b);
      }
    }
  }
};
constexpr RowMasks kMasks;

// Cells of the 80 x 60 grid (8 x 8) from column `column`, row `row` (1-based).
inline void Cells(std::uint8_t* page, int row, int column, const char* text, int n, std::uint8_t color) {
  const std::uint64_t ink = std::uint64_t{0x0101010101010101} * color;
  std::uint8_t* p = page + (row - 1) * 8 * kPitch + (column - 1) * 8;
  for (int i = 0; i < n; ++i, p += 8) {
    const std::uint8_t* glyph = kFont8x8[static_cast<std::uint8_t>(text[i])];
    for (int r = 0; r < 8; ++r) {
      const std::uint64_t bits = kMasks.mask[glyph[r]] & ink;
      std::memcpy(p + r * kPitch, &bits, 8);
    }
  }
}

// " 123 ": sign place, digits, space; returns the length.
inline int Whole(char* out, std::uint32_t v) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  out[0] = ' ';
  for (int i = 0; i < n; ++i) out[1 + i] = digits[n - 1 - i];
  out[n + 1] = ' ';
  return n + 2;
}

// " d.dddddd" for 0 <= v <= 4: v rounded half up to six decimals, exactly.
inline void Estimate(char* out, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  std::uint64_t millionths = 0;
  if (bits != 0) {
    const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int q = 150 - static_cast<int>(bits >> 23);  // v = m / 2^q
    if (q <= 62) millionths = (m * 2000000 + (std::uint64_t{1} << q)) >> (q + 1);
  }
  out[0] = ' ';
  out[1] = static_cast<char>('0' + millionths / 1000000);
  out[2] = '.';
  std::uint64_t f = millionths % 1000000;
  for (int i = 8; i >= 3; --i, f /= 10) out[i] = static_cast<char>('0' + f % 10);
}

constexpr auto kTightOf = "von"_cp437;
constexpr auto kTightDrops = "Tropfen"_cp437;
constexpr auto kTightInCircle = "Tropfen im Kreis "_cp437;
constexpr auto kTightPiCalculated = "Pi_berechnet="_cp437;
constexpr auto kTightPiActual = "Pi_tatsächl.= 3.141593"_cp437;

[[gnu::noinline]] void TightBlock(const Board& board) {
  board.Restore();
  std::uint8_t* const page = screenState.Page(0);
  std::uint32_t r = screenState.randomState;
  const auto next = [&r](std::uint32_t k) {
    r = static_cast<std::uint32_t>((std::uint64_t{r} * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu);
    return static_cast<int>((std::uint64_t{r} * k) >> 24);
  };
  constexpr std::uint8_t kGreen = 10, kCyan = 11;
  const std::uint32_t count = static_cast<std::uint32_t>(board.experiment.dropCount);
  std::uint32_t hits = 0;
  char line[32];
  for (std::uint32_t n = 1; n <= static_cast<std::uint32_t>(kBlockDrops); ++n) {
    const int x = next(401), y = next(401);
    const int color = next(15) + 1;
    page[(74 + y) * kPitch + 10 + x] = static_cast<std::uint8_t>(color);
    const int dx = x - 200, dy = y - 200;
    if (dx * dx + dy * dy <= 40200) ++hits;  // distance below 200.5
    const float pi = static_cast<float>(static_cast<double>(4 * hits) / static_cast<double>(n));

    int column = 55;
    int len = Whole(line, n);
    Cells(page, 16, column, line, len, kGreen);
    column += len;
    Cells(page, 16, column, kTightOf.bytes.data(), 3, kCyan);
    column += 3;
    len = Whole(line, count);
    Cells(page, 16, column, line, len, kCyan);
    column += len;
    Cells(page, 16, column, kTightDrops.bytes.data(), 7, kCyan);
    len = Whole(line, hits);
    Cells(page, 18, 55, line, len, kGreen);
    Cells(page, 18, 55 + len, kTightInCircle.bytes.data(), 17, kCyan);
    Cells(page, 20, 56, kTightPiCalculated.bytes.data(), 13, kCyan);
    Estimate(line, pi);
    Cells(page, 20, 69, line, 9, kGreen);
    Cells(page, 22, 56, kTightPiActual.bytes.data(), 22, kCyan);
  }
  screenState.randomState = r;
  benchmark::DoNotOptimize(page);
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_Drop(benchmark::State& state) {
  Board board;
  // The same page from both, and the same generator state after.
  ServiceBlock(board);
  const std::vector<std::uint8_t> served(screenState.Page(0), screenState.Page(0) + board.page.size());
  const std::uint32_t servedRandom = screenState.randomState;
  TightBlock(board);
  if (std::memcmp(served.data(), screenState.Page(0), served.size()) != 0 || servedRandom != screenState.randomState) {
    state.SkipWithError("the tight drop does not leave the page the program's drop leaves");
    return;
  }
  double service = 0, tight = 0, bestService = 1e9, bestTight = 1e9;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ServiceBlock(board);
    auto t1 = Clock::now();
    TightBlock(board);
    auto t2 = Clock::now();
    const double s = Seconds(t1 - t0), t = Seconds(t2 - t1);
    service += s;
    tight += t;
    bestService = std::min(bestService, s);
    bestTight = std::min(bestTight, t);
  }
  const double drops = static_cast<double>(state.iterations()) * kBlockDrops;
  state.counters["service_ns"] = service * 1e9 / drops;
  state.counters["tight_ns"] = tight * 1e9 / drops;
  state.counters["ratio"] = service / tight;
  state.counters["best_ratio"] = bestService / bestTight;
  state.SetItemsProcessed(static_cast<std::int64_t>(drops));
}
BENCHMARK(BM_Drop)->Name("Drop/interleaved")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace tropf

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--service") == 0 || std::strcmp(argv[1], "--tight") == 0)) {
    const tropf::Board board;
    if (argv[1][2] == 's') {
      tropf::ServiceBlock(board);
    } else {
      tropf::TightBlock(board);
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
