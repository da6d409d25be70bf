// The board drawn at the start of every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/screen.h"
#include "support/scenario.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::ReadText;
using test::Scenario;
using test::StepLog;
using test::TextAt;

const std::string kBanner[4] = {
    "       █▀▀▄ ▀█▀      █▀▀▄                     █                      ▄▄▄ ",
    "       █▄▄▀  █  ▄▄▄▄ █▄▄▀ ▄▀▀▄ █▄▀▄ ▄▀▀▄ ▄▀▀▀ █▄▀▄ █▄▀▀▄ █  █ █▄▀▀▄ █  █ ",
    "       █     █       █  █ █▀▀▀ █    █▀▀▀ █    █  █ █   █ █ ▄█ █   █  ▀▀█ ",
    "       ▀    ▀▀▀      ▀▀▀   ▀▀▀ ▀     ▀▀▀  ▀▀▀ ▀  ▀ ▀   ▀  ▀ ▀ ▀   ▀  ▀▀  ",
};
const std::string kSubtitle = "nach der Monte Carlo - Methode  von Zandrilumex, 2026";

struct LegendLine {
  int row;
  std::string text;
};
const std::vector<LegendLine> kLegend = {
    {40, "[Leertaste]"}, {41, "  │"}, {42, "  └── Neustart"},
    {44, "[Enter]"},     {45, "  │"}, {46, "  └── Tropfenzahl ändern"},
    {48, "[F1]"},        {49, "  │"}, {50, "  └── Hilfe"},
    {52, "[F2]"},        {53, "  │"}, {54, "  └── Bildschirmschoner"},
    {56, "[Esc]"},       {57, "  │"}, {58, "  └── Programm beenden"},
};

std::string Pad(const std::string& utf8, int columns) {
  // UTF-8 text of single-cell characters, padded with blanks to `columns` cells.
  int cells = 0;
  for (const char c : utf8) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return utf8 + std::string(static_cast<std::size_t>(columns - cells), ' ');
}

bool OnSquareOutline(int sx, int sy) {
  const bool inX = sx >= 10 && sx <= 410, inY = sy >= 74 && sy <= 474;
  return (inX && (sy == 74 || sy == 474)) || (inY && (sx == 10 || sx == 410));
}

// Everything that must hold for a board right after it was drawn.
void ExpectFreshBoard() {
  // Text: the banner, the subtitle, the legend, and nothing else. Below row 9
  // columns 1 to 52 hold the square and the circle, so only the columns to
  // their right are read there.
  for (int row = 1; row <= 9; ++row) {
    std::string expected(80, ' ');
    if (row >= 3 && row <= 6) expected = Pad(kBanner[row - 3], 80);
    if (row == 8) expected = std::string(12, ' ') + kSubtitle + std::string(15, ' ');
    EXPECT_EQ(TextAt(row, 1, 80), expected) << "row " << row;
  }
  for (int row = 10; row <= 60; ++row) {
    std::string expected(28, ' ');
    for (const LegendLine& l : kLegend) {
      if (l.row == row) expected = "  " + Pad(l.text, 26);
    }
    EXPECT_EQ(TextAt(row, 53, 28), expected) << "row " << row;
  }
  EXPECT_EQ(ReadText(3, 8, 1).colors[0], 9);
  EXPECT_EQ(ReadText(8, 13, 1).colors[0], 9);
  EXPECT_EQ(ReadText(40, 55, 1).colors[0], 11);
  EXPECT_EQ(ReadText(58, 57, 1).colors[0], 11);

  // Pixels: light green only on the square's outline, and all of it; light
  // red only inside the square; the four points where the circle touches the
  // square show the square's colour.
  const std::vector<std::uint8_t> page = test::CopyActivePage();
  int strayGreen = 0, missingOutline = 0, strayRed = 0, otherColours = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int c = page[static_cast<std::size_t>(y * 640 + x)];
      const bool outline = OnSquareOutline(x, y);
      if (outline && c != 10) ++missingOutline;
      if (!outline && c == 10) ++strayGreen;
      if (c == 12 && !(x > 10 && x < 410 && y > 74 && y < 474)) ++strayRed;
      if (c != 0 && c != 9 && c != 10 && c != 11 && c != 12) ++otherColours;
    }
  }
  EXPECT_EQ(strayGreen, 0);
  EXPECT_EQ(missingOutline, 0);
  EXPECT_EQ(strayRed, 0);
  EXPECT_EQ(otherColours, 0);
  EXPECT_GT(test::CountPixels(page, 12), 1000);
  for (const auto& [vx, vy] : {std::pair{0, 200}, {400, 200}, {200, 0}, {200, 400}}) {
    EXPECT_EQ(GetPixel(vx, vy), 10) << vx << ", " << vy;
  }
  // Circle pixels a little way from the touch points (offset 30, 198).
  for (const auto& [vx, vy] : {std::pair{230, 2}, {2, 230}, {398, 170}, {170, 398}}) {
    EXPECT_EQ(GetPixel(vx, vy), 12) << vx << ", " << vy;
  }

  // The run starts with the counters reset.
  EXPECT_EQ(experimentState.hitCount, 0);
  EXPECT_EQ(experimentState.runLimit, experimentState.dropCount);
  EXPECT_EQ(screenState.textColor, 11);
}

TEST(Board, AfterEveryRestartHoldsExactlyTheBoard) {
  // The first board, and those after Space, the help page, the drop-count
  // dialog and a finished run.
  Scenario s;
  int boards = 0;
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::NextDrop && h.dropNumber == 1) {
      SCOPED_TRACE(testing::Message() << "board " << boards + 1);
      ExpectFreshBoard();
      ++boards;
    }
  });
  s.PastTitle().Key(5, "Space").Key(8.5, "F1").Key(9.5, "x").Key(14, "Enter").Line(14.5, "20").Quit(27);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(boards, 5);
}

TEST(Board, AfterAFinishedRunTheSubtitleUnfoldsOnAClearedRow) {
  // The run's viewport is still in force when the next board starts, and the
  // grid is already 80 x 60: the board must reset the viewport to clear the
  // whole screen, or the last subtitle would still stand on row 8.
  Scenario s;
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::RestartRun && experimentState.runsStarted == 2) s.Quit(s.Seconds() + 0.2);
  });
  s.PastTitle().Key(5, "Enter").Line(5.5, "20");
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(TextAt(8, 1, 30), std::string(30, ' '));
  EXPECT_EQ(TextAt(8, 50, 31), std::string(31, ' '));
  EXPECT_NE(TextAt(8, 38, 4), "    ");  // the subtitle is unfolding
}

TEST(Board, KeysWhileTheBoardIsDrawn) {
  // Keys pressed this long after the second board began (Space at 5 s).
  struct Case {
    const char* name;
    double keyAfter;
    const char* key;
    int boards;                 // RestartRun entries in 7 s from the second board
    double minBoard, maxBoard;  // seconds from RestartRun to the first drop
  };
  // A board alone takes about 2.7 s: 1.1 s of subtitle, 1 s pause, 0.5 s square.
  const Case cases[] = {
      {"no key", -1, "x", 2, 2.6, 2.8},
      {"during the subtitle: it completes at once", 0.3, "x", 2, 1.7, 1.9},
      {"Space during the subtitle is only taken by it", 0.3, "Space", 2, 1.7, 1.9},
      {"during the pause: it ends early", 1.5, "x", 2, 1.95, 2.05},
      {"Space during the pause restarts after one drop", 1.5, "Space", 3, 1.95, 2.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    StepLog log;
    log.Attach(s);
    double boardStart = -1, firstDrop = -1;
    std::int32_t dropsOfSecondRun = -1;
    s.WatchSteps([&](const Handover& h) {
      if (h.step == Step::RestartRun && experimentState.runsStarted == 1) {
        boardStart = s.Seconds();
        if (c.keyAfter >= 0) s.Key(boardStart + c.keyAfter, c.key);
        s.Quit(boardStart + 7);
      }
      if (h.step == Step::NextDrop && h.dropNumber == 1 && experimentState.runsStarted == 2) firstDrop = s.Seconds();
      if (h.step == Step::RestartRun && experimentState.runsStarted == 2) {
        dropsOfSecondRun = experimentState.dropNumber;
      }
    });
    s.PastTitle().Key(5, "Space");
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(log.Count(Step::RestartRun), c.boards);
    EXPECT_GE(firstDrop - boardStart, c.minBoard);
    EXPECT_LE(firstDrop - boardStart, c.maxBoard);
    if (c.boards == 3) {
      EXPECT_EQ(dropsOfSecondRun, 1);  // Space answered after the first drop
    }
  }
}

}  // namespace
}  // namespace tropf
