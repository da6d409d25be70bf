// Speed of the screen services that run most often, each beside the fastest
// plain code for the same bytes (checked to write them): the counter
// ratio_to_plain is the service's time per call divided by the plain code's,
// both timed in this process, so 1 is the limit.
//
//   PrintText   22 characters, mode 12 with the 80x60 grid (a statistics line)
//   DrawLine    the long diagonal (0,0)-(639,479) in mode 12
//   CopyPage    mode 7, page 3 to page 2 (the screen saver's frame)
//   ConvertPage a 640x480 page through the palette into 32-bit pixels
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "screen/convert.h"
#include "screen/cp437.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"

namespace tropf {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs `plain` as many times as the benchmark ran the service and reports the
// ratio of the two times per call. `serviceSeconds` is the time of the
// benchmark's own loop, measured around it.
template <typename Plain>
void ReportRatio(benchmark::State& state, double serviceSeconds, Plain&& plain) {
  const auto n = static_cast<std::int64_t>(state.iterations());
  const auto start = Clock::now();
  for (std::int64_t i = 0; i < n; ++i) {
    plain();
    benchmark::ClobberMemory();
  }
  const double plainSeconds = Seconds(Clock::now() - start);
  state.counters["plain_ns"] = plainSeconds * 1e9 / static_cast<double>(n);
  state.counters["ratio_to_plain"] = plainSeconds > 0 ? serviceSeconds / plainSeconds : 0.0;
}

void Start(int mode) {
  static HeadlessHost host;
  StartScreenServices(host);
  SetScreenMode(mode);
}

// ---- PrintText -----------------------------------------------------------

// Eight pixels of a glyph row as one 64-bit store: bit 7 is the leftmost byte.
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

// 22 cells of 8 x 8 on a page 640 wide, from base.
[[gnu::noinline]] void PlainCells(std::uint8_t* base, const std::uint8_t* font, const char* text, std::uint8_t color) {
  const std::uint64_t ink = std::uint64_t{0x0101010101010101} * color;
  for (int i = 0; i < 22; ++i, base += 8) {
    const std::uint8_t* glyph = font + static_cast<std::uint8_t>(text[i]) * 8;
    for (int r = 0; r < 8; ++r) {
      const std::uint64_t pixels = kMasks.mask[glyph[r]] & ink;
      std::memcpy(base + r * 640, &pixels, 8);
    }
  }
}

constexpr auto kLine = "Tropfen im Kreis:     "_cp437;  // 22 characters
static_assert(kLine.view().size() == 22);

void BM_PrintText(benchmark::State& state) {
  Start(12);
  SetTextGrid(80, 60);
  SetTextColor(14);
  const auto start = Clock::now();
  for (auto _ : state) {
    Locate(10, 41);
    PrintText(kLine, false);
    benchmark::ClobberMemory();
  }
  const double serviceSeconds = Seconds(Clock::now() - start);

  // The same cells from a table of eight-pixel rows, 64 bits a store.
  const ScreenState& s = screenState;
  std::uint8_t* const base =
      s.Page(0) + static_cast<std::size_t>(9 * s.cellHeight) * static_cast<std::size_t>(s.width) + 8 * 40;
  std::vector<std::uint8_t> expected(base,
                                     base + static_cast<std::size_t>(s.cellHeight) * static_cast<std::size_t>(s.width));
  std::memset(base, 0, expected.size());
  const auto plain = [base, font = s.font] { PlainCells(base, font, kLine.bytes.data(), 14); };
  plain();
  if (std::memcmp(expected.data(), base, expected.size()) != 0) {
    state.SkipWithError("the plain loop does not write what PrintText wrote");
    return;
  }
  ReportRatio(state, serviceSeconds, plain);
  state.SetItemsProcessed(state.iterations() * 22);
}
BENCHMARK(BM_PrintText);

// ---- DrawLine ------------------------------------------------------------

void BM_DrawLine(benchmark::State& state) {
  Start(12);
  const auto start = Clock::now();
  for (auto _ : state) {
    DrawLine(0, 0, 639, 479, 10);
    benchmark::ClobberMemory();
  }
  const double serviceSeconds = Seconds(Clock::now() - start);

  // A plain loop over the same pixels, without viewport or clipping: the
  // minor coordinate steps once the exact line has moved a quarter pixel.
  const ScreenState& s = screenState;
  std::uint8_t* const page = s.Page(0);
  const std::vector<std::uint8_t> drawn(page, page + 640 * 480);
  const auto plain = [&] {
    const int dx = 639, dy = 479;
    int e = 4 * dy - dx, y = 0;
    for (int x = 0; x <= dx; ++x) {
      page[y * 640 + x] = 10;
      if (e >= 0) {
        e += 4 * (dy - dx);
        ++y;
      } else {
        e += 4 * dy;
      }
    }
  };
  std::memset(page, 0, 640 * 480);
  plain();
  if (std::memcmp(drawn.data(), page, drawn.size()) != 0) {
    state.SkipWithError("the plain loop does not write what DrawLine wrote");
    return;
  }
  ReportRatio(state, serviceSeconds, plain);
  state.SetItemsProcessed(state.iterations() * 640);
}
BENCHMARK(BM_DrawLine);

// ---- CopyPage ------------------------------------------------------------

void BM_CopyPage(benchmark::State& state) {
  Start(7);
  SetPages(3, 0);
  for (int i = 0; i < 200; ++i) DrawLine(0, i, 319, 199 - i, i & 15);
  const auto start = Clock::now();
  for (auto _ : state) {
    CopyPage(3, 2);
    benchmark::ClobberMemory();
  }
  const double serviceSeconds = Seconds(Clock::now() - start);

  const ScreenState& s = screenState;
  const std::uint8_t* const from = s.Page(3);
  std::uint8_t* const to = s.Page(2);
  if (std::memcmp(from, to, 320 * 200) != 0) {
    state.SkipWithError("CopyPage did not copy page 3 to page 2");
    return;
  }
  ReportRatio(state, serviceSeconds, [from, to] { std::memcpy(to, from, 320 * 200); });
  state.SetBytesProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_CopyPage);

// ---- ConvertPage ---------------------------------------------------------

// A table of the palette's 32-bit colours on the stack (no store can touch
// it), then one look-up per pixel.
[[gnu::noinline]] void PlainConvert(const std::uint8_t* in, const Rgb* palette, std::uint32_t* out, std::size_t n) {
  std::uint32_t table[256];
  for (std::size_t i = 0; i < 256; ++i) table[i] = PackColor(palette[i]);
  for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

void BM_ConvertPage(benchmark::State& state) {
  Start(13);  // the whole 256-entry palette in use
  std::vector<std::uint8_t> pixels(640 * 480);
  std::uint32_t seed = 1;
  for (auto& p : pixels) {
    seed = seed * 1103515245u + 12345u;
    p = static_cast<std::uint8_t>(seed >> 16);
  }
  const FrameView frame{pixels.data(), 640, 480, screenState.palette.data(), 13};
  std::vector<std::uint32_t> out(pixels.size());
  const auto start = Clock::now();
  for (auto _ : state) {
    ConvertPage(frame, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double serviceSeconds = Seconds(Clock::now() - start);

  const std::vector<std::uint32_t> converted = out;
  const Rgb* const palette = frame.palette;
  const std::uint8_t* const in = pixels.data();
  std::uint32_t* const dst = out.data();
  const auto plain = [in, palette, dst] {
    PlainConvert(in, palette, dst, 640 * 480);
    benchmark::DoNotOptimize(dst);
  };
  plain();
  if (converted != out) {
    state.SkipWithError("the plain loop does not write what ConvertPage wrote");
    return;
  }
  ReportRatio(state, serviceSeconds, plain);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_ConvertPage);

}  // namespace
}  // namespace tropf

BENCHMARK_MAIN();
