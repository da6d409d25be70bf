// The experiment board, drawn afresh at the start of every run: banner,
// subtitle, key legend, the growing square, the circle and the square.
#include <array>

#include "experiment/experiment.h"
#include "presentation/author.h"
#include "presentation/presentation.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

namespace {

// Sets the screen and the counters up for one run. RestartRun prints the fixed texts and the
// legend on the full screen first, then narrows drawing to a viewport for the square and the
// circle. That viewport stays set for the pixels of the drops that follow, and hitCount and
// runLimit in experimentState start afresh here.
constexpr auto kBanner1 = "       █▀▀▄ ▀█▀      █▀▀▄                     █                      ▄▄▄ "_cp437;
constexpr auto kBanner2 = "       █▄▄▀  █  ▄▄▄▄ █▄▄▀ ▄▀▀▄ █▄▀▄ ▄▀▀▄ ▄▀▀▀ █▄▀▄ █▄▀▀▄ █  █ █▄▀▀▄ █  █ "_cp437;
constexpr auto kBanner3 = "       █     █       █  █ █▀▀▀ █    █▀▀▀ █    █  █ █   █ █ ▄█ █   █  ▀▀█ "_cp437;
constexpr auto kBanner4 = "       ▀    ▀▀▀      ▀▀▀   ▀▀▀ ▀     ▀▀▀  ▀▀▀ ▀  ▀ ▀   ▀  ▀ ▀ ▀   ▀  ▀▀  "_cp437;
static_assert(kBanner1.size == 73 && kBanner2.size == 73 && kBanner3.size == 73 && kBanner4.size == 73);

constexpr auto kMethod = "nach der Monte Carlo - Methode"_cp437;

constexpr auto kLegendConnector = "  │"_cp437;
constexpr auto kLegendSpace = "[Leertaste]"_cp437;
constexpr auto kLegendRestart = "  └── Neustart"_cp437;
constexpr auto kLegendEnter = "[Enter]"_cp437;
constexpr auto kLegendDropCount = "  └── Tropfenzahl ändern"_cp437;
constexpr auto kLegendF1 = "[F1]"_cp437;
constexpr auto kLegendHelp = "  └── Hilfe"_cp437;
constexpr auto kLegendF2 = "[F2]"_cp437;
constexpr auto kLegendSaver = "  └── Bildschirmschoner"_cp437;
constexpr auto kLegendEsc = "[Esc]"_cp437;
constexpr auto kLegendQuit = "  └── Programm beenden"_cp437;

struct LegendEntry {
  int row;
  std::string_view text;
};
constexpr std::array<LegendEntry, 15> kLegend = {{
    {40, kLegendSpace},
    {41, kLegendConnector},
    {42, kLegendRestart},
    {44, kLegendEnter},
    {45, kLegendConnector},
    {46, kLegendDropCount},
    {48, kLegendF1},
    {49, kLegendConnector},
    {50, kLegendHelp},
    {52, kLegendF2},
    {53, kLegendConnector},
    {54, kLegendSaver},
    {56, kLegendEsc},
    {57, kLegendConnector},
    {58, kLegendQuit},
}};
// Column 55 starts at pixel 54 * 8 = 432, clear of the square, whose right edge is at 10 + 400 =
// 410. The longest entry has 24 characters and ends in column 78 of 80.
constexpr int kLegendColumn = 55;

}  // namespace

std::string SubtitleText() {
  std::string text(kMethod);
  text += "  ";
  text += author::kSubtitleCredit;
  return text;
}

// Each outline is painted over in black at once, so a single square seems to grow from the point
// (200, 200) to the corners (0, 0) and (400, 400). None of it remains, so the caller draws the
// lasting frame afterwards.
void GrowingSquare() {
  for (std::int16_t i = 0; i <= 200; ++i) {
    const int a = 200 - i;
    const int b = 200 + i;
    DrawBox(a, a, b, b, kLightGreen);
    DrawBox(a, a, b, b, kBlack);
  }
}

Handover RestartRun() {
  ExperimentState& e = experimentState;
  ++e.runsStarted;
  SetTextGrid(80, 60);
  // A previous run leaves its viewport set, which would keep the clearing from reaching the whole
  // screen.
  ResetViewport();
  ClearScreen();
  SetTextColor(kLightBlue);
  Locate(3, 1);
  for (std::string_view line : {kBanner1.view(), kBanner2.view(), kBanner3.view(), kBanner4.view()}) {
    PrintText(line, true);
  }
  TypewriterText(SubtitleText(), 8, 40, 4.0f);
  SleepSeconds(1);
  SetTextColor(kLightCyan);
  for (const LegendEntry& entry : kLegend) {
    Locate(entry.row, kLegendColumn);
    PrintText(entry.text, true);
  }
  SetViewport(10, 74, 639, 479);
  GrowingSquare();
  // Comes after GrowingSquare, whose black outlines would cut through the circle.
  DrawCircle(200, 200, 200.0f, kLightRed);
  DrawBox(0, 0, 400, 400, kLightGreen);
  e.hitCount = 0;
  Randomize(static_cast<double>(TimerSeconds()));
  e.runLimit = e.dropCount;
  return {Step::NextDrop, 1};
}

}  // namespace tropf
