// The drop: position, colour, pixel, hit test, estimate and the statistics panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/screen.h"
#include "support/fixed6_oracle.h"
#include "support/scenario.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::ReadText;
using test::Scenario;
using test::TextAt;

// Checks single drops by choosing where they land and reading back the counters, the board pixel
// and the statistics panel. StateForPosition inverts the random generator once, and DropAt loads
// the state it finds so that DropStep itself produces the wanted point. Tests that call DropStep
// directly first set up the board with BoardState and then set the hit count and drop number
// themselves, because DropStep works on the shared experimentState and screenState. The last test
// instead lets the whole program run and inspects the panel between steps.
constexpr int kSide = 401;

// For every position (x, y) of the square, a random state from which the next
// drop lands there (the generator's whole cycle covers every position).
const std::vector<std::int32_t>& StateForPosition() {
  static const std::vector<std::int32_t> table = [] {
    std::vector<std::int32_t> t(kSide * kSide, -1);
    // The product may wrap at 32 bits without harm: the mask keeps the low 24 bits, which the wrap
    // leaves exact.
    const auto next = [](std::uint32_t x) { return (x * 16598013u + 12820163u) & 0xFFFFFFu; };
    for (std::uint32_t s0 = 0; s0 < (1u << 24); ++s0) {
      // The first number after s0 gives x and the second gives y. This order must match the one in
      // which DropStep draws them, which DropAt confirms.
      const std::uint32_t s1 = next(s0), s2 = next(s1);
      const int x = RandomWhole(static_cast<double>(s1) / 16777216.0, kSide);
      const int y = RandomWhole(static_cast<double>(s2) / 16777216.0, kSide);
      std::int32_t& slot = t[static_cast<std::size_t>(y * kSide + x)];
      // State 0 is valid, so -1 marks an empty slot. The lowest state for a position is kept,
      // which makes the table the same on every run.
      if (slot < 0) slot = static_cast<std::int32_t>(s0);
    }
    return t;
  }();
  return table;
}

// The board's mode, grid and viewport, as RestartRun leaves them.
void BoardState() {
  SetScreenMode(12);
  SetTextGrid(80, 60);
  SetViewport(10, 74, 639, 479);
  experimentState.dropCount = 10000;
  experimentState.runLimit = 10000;
}

// One drop landing at (x, y).
void DropAt(int x, int y) {
  // Positions are stored row by row, so x and y must both lie in 0 to 400; (1, 2) is slot 2 * 401
  // + 1 = 803.
  const std::int32_t state = StateForPosition()[static_cast<std::size_t>(y * kSide + x)];
  // A failed ASSERT leaves only this helper, before the -1 could be loaded as a state; the calling
  // test goes on.
  ASSERT_GE(state, 0) << "no state drops at " << x << ", " << y;
  screenState.randomState = static_cast<std::uint32_t>(state);
  EXPECT_EQ(DropStep().step, Step::KeyDispatch);
  ASSERT_EQ(experimentState.dropX, x);
  ASSERT_EQ(experimentState.dropY, y);
}

TEST(DropStep, HitTestOverTheWholeSquare) {
  Scenario s;
  std::int32_t hits = 0;
  int badPixels = 0;
  ASSERT_EQ(s.Run([&] {
    BoardState();
    experimentState.hitCount = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        // Numbers the positions from 1 at (0, 0) to 160801 at (400, 400).
        experimentState.dropNumber = y * kSide + x + 1;
        DropAt(x, y);
        const int c = experimentState.dropColor;
        // Drop coordinates are relative to the viewport corner (10, 74): (0, 0) is page index 74 *
        // 640 + 10 = 47370. Colour 0 is ruled out, so a drawn drop differs from a black
        // background.
        if (c < 1 || c > 15 || screenState.Page(0)[(74 + y) * 640 + 10 + x] != c) ++badPixels;
      }
    }
    hits = experimentState.hitCount;
  }),
            0);
  // Of 160801 positions, this gives 4 * 126309 / 160801, about 3.142.
  EXPECT_EQ(hits, 126309);
  EXPECT_EQ(badPixels, 0);
}

TEST(DropStep, PointsNearTheCircle) {
  struct Case {
    int x, y;
    std::int32_t distanceSquared;
    bool hit;
  };
  // Distances are taken from the centre (200, 200). The limit lies slightly beyond 200 squared:
  // (214, 400) gives 14² + 200² = 40196 and still hits, while (139, 9) gives 61² + 191² = 40202
  // and misses.
  const Case cases[] = {
      {200, 200, 0, true},     {0, 200, 40000, true},   {200, 0, 40000, true},    {400, 200, 40000, true},
      {200, 400, 40000, true}, {214, 400, 40196, true}, {139, 9, 40202, false},   {0, 0, 80000, false},
      {0, 400, 80000, false},  {400, 0, 80000, false},  {400, 400, 80000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Scenario s;
    ASSERT_EQ(s.Run([&] {
      BoardState();
      experimentState.dropNumber = 1;
      experimentState.hitCount = 0;
      DropAt(c.x, c.y);
    }),
              0);
    EXPECT_EQ(experimentState.distanceSquared, c.distanceSquared);
    EXPECT_EQ(experimentState.hitCount, c.hit ? 1 : 0);
    // The first drop of a run shows 4 for a hit and 0 for a miss.
    EXPECT_EQ(experimentState.piEstimate, c.hit ? 4.0f : 0.0f);
    EXPECT_EQ(TextAt(20, 69, 9), c.hit ? " 4.000000" : " 0.000000");
  }
}

TEST(DropStep, EstimateStaysRightBeyondThirtyTwoBitProducts) {
  Scenario s;
  ASSERT_EQ(s.Run([] {
    BoardState();
    // The drop at the centre adds the last hit, so the estimate is 4,000,000,000 / 1,500,000,000 =
    // 2.666667.
    experimentState.hitCount = 999999999;  // 4 x 1,000,000,000 does not fit 32 bits
    experimentState.dropNumber = 1500000000;
    DropAt(200, 200);
  }),
            0);
  EXPECT_EQ(experimentState.hitCount, 1000000000);
  EXPECT_FLOAT_EQ(experimentState.piEstimate, 4.0f / 1.5f);
  EXPECT_EQ(TextAt(20, 56, 22), "Pi_berechnet= 2.666667");
}

TEST(DropStep, EveryEstimateOfAMillionDropRunIsFormattedByTheSixteenDigitRule) {
  Scenario s;
  std::vector<std::uint32_t> seen;  // the estimates' bit patterns
  ASSERT_EQ(s.Run([&] {
    BoardState();
    Randomize(43200.0);
    experimentState.hitCount = 0;
    for (std::int32_t n = 1; n <= 1000000; ++n) {
      experimentState.dropNumber = n;
      DropStep();
      std::uint32_t bits = 0;
      std::memcpy(&bits, &experimentState.piEstimate, sizeof bits);
      seen.push_back(bits);
    }
  }),
            0);
  std::sort(seen.begin(), seen.end());
  // unique removes only neighbouring duplicates, hence the sort before it. Each distinct estimate
  // is then formatted just once.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_GT(seen.size(), 50000u);  // the run did produce its estimates
  std::vector<std::string> wrong;
  for (const std::uint32_t bits : seen) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    const std::string got = FormatFixed6(v), want = test::Fixed6Oracle(v);
    // Keeps at most five mismatches so that a failure message stays readable.
    if (got != want && wrong.size() < 5) wrong.push_back(got + " instead of " + want);
  }
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

// Expects `text` at (row, column), its non-blank cells in `color`.
void ExpectCells(int row, int column, const std::string& text, int color) {
  SCOPED_TRACE(testing::Message() << "row " << row << " column " << column << " \"" << text << "\"");
  // One byte counts as one cell, so the text must be in code page 437; a UTF-8 umlaut would count
  // as two.
  const test::ReadBack r = ReadText(row, column, static_cast<int>(text.size()));
  EXPECT_EQ(r.text, text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') {
      EXPECT_EQ(r.colors[i], color) << "cell " << column + static_cast<int>(i);
    }
  }
}

TEST(DropStep, PanelAfterADrop) {
  // The panel as it stands after drops 1, 17 and 9999 of the first run.
  Scenario s;
  struct Seen {
    std::int32_t drop, hits;
    float estimate;
  };
  std::vector<Seen> seen;
  s.WatchSteps([&](const Handover& h) {
    // KeyDispatch follows a drop, so the panel is already complete when the watcher sees this
    // step.
    if (h.step != Step::KeyDispatch || experimentState.runsStarted != 1) return;
    const ExperimentState& e = experimentState;
    if (e.dropNumber != 1 && e.dropNumber != 17 && e.dropNumber != 9999) return;
    const std::string drop = ' ' + std::to_string(e.dropNumber) + ' ';
    const std::string hits = ' ' + std::to_string(e.hitCount) + ' ';
    ExpectCells(16, 55, drop, 10);
    // The label moves with the width of the number: " 17 " takes four cells, so "von" starts at
    // column 59.
    ExpectCells(16, 55 + static_cast<int>(drop.size()), "von 10000 Tropfen", 11);
    ExpectCells(18, 55, hits, 10);
    ExpectCells(18, 55 + static_cast<int>(hits.size()), "Tropfen im Kreis ", 11);
    ExpectCells(20, 56, "Pi_berechnet=", 11);
    ExpectCells(20, 69, FormatFixed6(e.piEstimate), 10);
    // The literal is split because the c after \x84 is itself a hex digit and would be read as
    // part of the escape.
    ExpectCells(22, 56,
                "Pi_tats\x84"
                "chl.= 3.141593",
                11);  // ä is 0x84
    // Both labels are 13 cells wide from column 56, which lines up their equals signs in column
    // 68.
    EXPECT_EQ(TextAt(20, 68, 1), "=");
    EXPECT_EQ(TextAt(22, 68, 1), "=");
    EXPECT_EQ(screenState.textColor, 11);  // left for the drop-count dialog
    seen.push_back({e.dropNumber, e.hitCount, e.piEstimate});
  });
  s.PastTitle().Quit(15);
  ASSERT_EQ(s.Run(), 0);
  // Without this count, the checks inside the watcher could be skipped unnoticed if a chosen drop
  // never came.
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& v : seen) {
    EXPECT_LE(v.hits, v.drop);
    // The factor 4.0 makes the whole calculation floating point, so the division of the two counts
    // does not truncate.
    EXPECT_FLOAT_EQ(v.estimate, static_cast<float>(4.0 * v.hits / v.drop));
  }
}

}  // namespace
}  // namespace tropf
