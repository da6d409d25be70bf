// One drop of the experiment: a random point of the square, its pixel, the hit
// test against the circle, the estimate of pi and the statistics panel.
#include <cmath>

#include "experiment/experiment.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

namespace {

// Throws one random point into the square, counts it if it lies in the circle and derives pi from
// the share of hits so far. DropStep needs the viewport and the zeroed hitCount from RestartRun,
// and a dropNumber of at least 1 as divisor. It leaves its results in experimentState, where
// PrintStatistics reads them.
constexpr int kPositions = 401;  // positions 0..400
constexpr int kColors = 15;      // colours 1..15
constexpr int kCentre = 200;
// Half of the 401 positions, so circle and square areas stand as pi to 4. With dx = 200, dy = 14
// gives a distance of about 200.49 and hits, while dy = 15 gives about 200.56 and misses.
constexpr float kHitRadius = 200.5f;

constexpr auto kOf = "von"_cp437;
constexpr auto kDrops = "Tropfen"_cp437;
constexpr auto kDropsInCircle = "Tropfen im Kreis "_cp437;
constexpr auto kPiCalculated = "Pi_berechnet="_cp437;
constexpr auto kPiActual = "Pi_tatsächl.= 3.141593"_cp437;
// One digit before the point is enough: hits never outnumber drops, so the estimate is at most 4.
constexpr auto kEstimateMask = " #.######"_cp437;

}  // namespace

void PrintStatistics() {
  const ExperimentState& e = experimentState;
  SetTextColor(kLightGreen);
  Locate(16, 55);
  PrintNumber(e.dropNumber);
  SetTextColor(kLightCyan);
  PrintText(kOf, false);
  PrintNumber(e.dropCount);
  PrintText(kDrops, true);
  SetTextColor(kLightGreen);
  Locate(18, 55);
  PrintNumber(e.hitCount);
  SetTextColor(kLightCyan);
  PrintText(kDropsInCircle, true);
  Locate(20, 56);
  PrintText(kPiCalculated, false);
  SetTextColor(kLightGreen);
  PrintFormatted(kEstimateMask, e.piEstimate);
  SetTextColor(kLightCyan);
  Locate(22, 56);
  PrintText(kPiActual, true);
}

Handover DropStep() {
  ExperimentState& e = experimentState;
  e.dropX = static_cast<std::int16_t>(RandomWhole(kPositions));
  e.dropY = static_cast<std::int16_t>(RandomWhole(kPositions));
  // The 1 added leaves out colour 0, black, which would not show on the board.
  e.dropColor = static_cast<std::int16_t>(RandomWhole(kColors) + 1);
  SetPixel(static_cast<int>(e.dropX), static_cast<int>(e.dropY), e.dropColor);

  const double dx = e.dropX - kCentre;
  const double dy = e.dropY - kCentre;
  e.distanceSquared = ToInt32(std::pow(dx, 2.0) + std::pow(dy, 2.0));
  e.distance = static_cast<float>(std::sqrt(static_cast<double>(e.distanceSquared)));
  if (e.distance < kHitRadius) ++e.hitCount;

  // 4 * hitCount leaves the 32-bit range once hitCount passes 536,870,911.
  const std::int64_t fourHits = 4 * static_cast<std::int64_t>(e.hitCount);
  // For example, 3 hits in 4 drops give 12 / 4 = 3.0.
  e.piEstimate = static_cast<float>(static_cast<double>(fourHits) / static_cast<double>(e.dropNumber));

  PrintStatistics();
  return {Step::KeyDispatch};
}

}  // namespace tropf
