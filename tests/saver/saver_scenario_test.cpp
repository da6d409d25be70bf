// F2 in a run: the saver, then a fresh board in mode 12.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "saver/saver.h"
#include "support/scenario.h"

namespace tropf {
namespace {

TEST(SaverScenarioTest, F2ThenAnyKeyReturnsToAFreshBoard) {
  test::Scenario s;
  s.PastTitle().Key(8, "F2").Key(12, "q").Quit(20);
  test::StepLog log;
  log.Attach(s);

  bool checkedReturn = false;
  int saverModeSeen = 0;
  s.WatchSteps([&](const Handover& h) {
    const auto& entries = log.entries;
    if (h.step != Step::RestartRun || entries.size() < 2 || entries[entries.size() - 2].step != Step::Saver) return;
    // Right after the saver: mode 12 with a blank page 0, drawn and shown, and
    // the standard palette.
    checkedReturn = true;
    EXPECT_EQ(screenState.mode, 12);
    EXPECT_EQ(screenState.activePage, 0);
    EXPECT_EQ(screenState.visiblePage, 0);
    EXPECT_EQ(screenState.palette, DefaultPalette(12));
    const std::vector<std::uint8_t> page = test::CopyActivePage();
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](std::uint8_t c) { return c == 0; }));
  });
  s.onSync = [&] {
    if (s.Seconds() >= 12 && saverModeSeen == 0) saverModeSeen = screenState.mode;  // the q arrives
  };

  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(saverModeSeen, 7);
  EXPECT_TRUE(checkedReturn);
  ASSERT_EQ(log.Count(Step::Saver), 1);
  EXPECT_GE(log.Times(Step::Saver)[0], 8.0);
  const std::vector<double> restarts = log.Times(Step::RestartRun);
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_GE(restarts[1], 12.0);
  // The new run is under way on the 80 by 60 board.
  const std::vector<std::int32_t> drops = log.DropsPerRun();
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_GT(drops[1], 0);
  EXPECT_EQ(screenState.rows, 60);
  EXPECT_EQ(test::TextAt(52, 55, 4), "[F2]");
  EXPECT_EQ(saverState.particles.size(), 101u);
  EXPECT_EQ(saverState.particles[100].color, 5);  // the saver filled the shared table
}

}  // namespace
}  // namespace tropf
