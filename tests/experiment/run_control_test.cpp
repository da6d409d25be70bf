// Run control: the runs, the key commands after every drop, the drop-count
// dialog and the farewell.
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

const std::string kPrompt = "Gib die Anzahl der Pixel ein (1...2 000 000 000): ? ";
const std::string kRefusal = "Korrigieren Sie die Eingabe";

TEST(RunControl, DefaultRunMakesTenThousandDropsThenBeepsAndPausesSixSeconds) {
  Scenario s;
  StepLog log;
  log.Attach(s);
  std::vector<std::string> lastPanels;
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::EndOfRun) lastPanels.push_back(TextAt(16, 55, 24) + "|" + TextAt(18, 55, 4));
  });
  s.PastTitle().Quit(40);
  ASSERT_EQ(s.Run(), 0);

  const std::vector<std::int32_t> drops = log.DropsPerRun();
  ASSERT_GE(drops.size(), 3u);
  EXPECT_EQ(drops[0], 10000);
  EXPECT_EQ(drops[1], 10000);
  ASSERT_EQ(lastPanels.size(), 2u);
  EXPECT_EQ(lastPanels[0].substr(0, 24), " 10000 von 10000 Tropfen");

  const std::vector<double> beeps = s.BeepSeconds();
  const std::vector<double> boards = log.Times(Step::RestartRun);
  ASSERT_EQ(beeps.size(), 2u);
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_NEAR(beeps[0], log.Times(Step::EndOfRun)[0], 1e-3);  // at once after the last drop
  EXPECT_GE(boards[1] - beeps[0], 5.9);                       // 109 ticks of the PC clock
  EXPECT_LE(boards[1] - beeps[0], 6.0);
}

TEST(RunControl, KeyDuringTheEndOfRunPauseOnlySpeedsUpTheNextSubtitle) {
  // A Space ends the pause; it is no command: the subtitle takes it.
  Scenario s;
  StepLog log;
  log.Attach(s);
  double keyAt = -1;
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::EndOfRun && keyAt < 0) {
      keyAt = s.Seconds() + 1;
      s.Key(keyAt, "Space").Quit(keyAt + 6);
    }
  });
  s.PastTitle();
  ASSERT_EQ(s.Run(), 0);
  const std::vector<double> boards = log.Times(Step::RestartRun);
  ASSERT_EQ(boards.size(), 2u);  // no restart from the Space
  EXPECT_NEAR(boards[1], keyAt, 0.01);
  // The board without 26 of its 27 subtitle pauses (of 0.04 to 0.05 s each).
  const std::vector<double> firstDrops = [&] {
    std::vector<double> t;
    for (const auto& e : log.entries) {
      if (e.step == Step::NextDrop && e.dropNumber == 1) t.push_back(e.seconds);
    }
    return t;
  }();
  ASSERT_EQ(firstDrops.size(), 2u);
  const double fullBoard = firstDrops[0] - boards[0], fastBoard = firstDrops[1] - boards[1];
  EXPECT_GT(fullBoard - fastBoard, 26 * 0.04);
  EXPECT_LT(fullBoard - fastBoard, 26 * 0.05);
  EXPECT_EQ(screenState.keyCount, 0);
}

TEST(RunControl, KeyCommandsDuringARun) {
  // The first run's drops start about 3.3 s into the program (title key at
  // 0.5 s, then the board); the keys come at 6 s.
  struct Case {
    const char* name;
    std::vector<const char*> keys;  // at 6 s, 6.2 s, ...
    int boardsBy15s;
    std::int32_t firstRunDrops;  // -1: fewer than 10000, cut short
  };
  const Case cases[] = {
      {"x is ignored", {"x"}, 1, 10000},
      {"F3 is ignored", {"F3"}, 1, 10000},
      {"Shift+F1 is ignored", {"Shift+F1"}, 1, 10000},
      {"an arrow is ignored", {"Up"}, 1, 10000},
      {"Shift alone is ignored", {"Shift"}, 1, 10000},
      {"a few ignored keys together", {"a", "Alt+x", "F12", "PgDn", "Tab", "Backspace", "Ctrl+c"}, 1, 10000},
      {"Space restarts at once", {"Space"}, 2, -1},
      {"F1 shows the help page, a key ends it", {"F1", "x"}, 2, -1},
      {"F2 runs the screen saver, a key not its own ends it", {"F2", "x", "q"}, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    StepLog log;
    log.Attach(s);
    s.PastTitle();
    double t = 6;
    for (const char* k : c.keys) {
      s.Key(t, k);
      t += 0.2;
    }
    s.Quit(15);
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(log.Count(Step::RestartRun), c.boardsBy15s);
    const std::vector<std::int32_t> drops = log.DropsPerRun();
    ASSERT_FALSE(drops.empty());
    if (c.firstRunDrops > 0) {
      EXPECT_EQ(drops[0], c.firstRunDrops);
    } else {
      EXPECT_LT(drops[0], 10000);
      EXPECT_GT(drops[0], 1000);
      // The new run starts afresh with the same count.
      EXPECT_EQ(experimentState.dropCount, 10000);
      EXPECT_EQ(TextAt(16, 55, static_cast<int>(std::to_string(experimentState.dropNumber).size()) + 19),
                ' ' + std::to_string(experimentState.dropNumber) + " von 10000 Tropfen");
    }
  }
}

TEST(RunControl, SpaceRestartsWithCountersReset) {
  Scenario s;
  std::vector<std::int32_t> atRestart;  // hitCount and dropNumber when the next run's first drop comes
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::DropStep && experimentState.dropNumber == 1) {
      atRestart.push_back(experimentState.hitCount);
      atRestart.push_back(experimentState.runLimit);
    }
  });
  s.PastTitle().Key(6, "Space").Quit(9.5);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(atRestart, (std::vector<std::int32_t>{0, 10000, 0, 10000}));
}

TEST(RunControl, DropCountDialog) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;  // typed at 5.5 s, 6 s, ...
    std::int32_t dropCount;          // afterwards
    int messageRow;                  // of the first refusal's message, 0: none
    bool overflow;                   // InputNumber's own "Überlauf" above it
  };
  const Case cases[] = {
      {"500", {"500"}, 500, 0, false},
      {"1", {"1"}, 1, 0, false},
      {"the largest count", {"2000000000"}, 2000000000, 0, false},
      {"letters are refused by the line entry", {"abc"}, 10000, 30, false},
      {"0 is refused", {"0"}, 10000, 30, false},
      {"an empty line is refused", {""}, 10000, 30, false},
      {"a negative count is refused", {"-5"}, 10000, 30, false},
      {"one past the largest count", {"2000000001"}, 10000, 30, false},
      {"the largest 32-bit number", {"2147483647"}, 10000, 30, false},
      {"too large for 32 bits", {"2147483648"}, 10000, 31, true},
      {"huge", {"99999999999999"}, 10000, 31, true},  // with Enter, all the 15-key buffer holds
      {"refused, then a good count", {"0", "700"}, 700, 0, false},
      {"several refusals, then a good count", {"abc", "", "-1", "3"}, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    std::vector<std::string> promptRow;
    std::vector<int> promptColor;
    s.WatchSteps([&](const Handover& h) {
      if (h.step == Step::DropCountDialog) promptColor.push_back(screenState.textColor);
    });
    s.PastTitle().Key(5, "Enter");
    double t = 5.5;
    for (const char* line : c.lines) {
      s.Line(t, line);
      t += 0.5;
    }
    s.Quit(t + 4);  // a refused entry leaves the dialog waiting until then
    ASSERT_EQ(s.Run(), 0);
    EXPECT_EQ(experimentState.dropCount, c.dropCount);
    ASSERT_EQ(promptColor.size(), 1u);
    EXPECT_EQ(promptColor[0], 11);  // the colour the last drop left
    if (c.messageRow == 0) {
      EXPECT_EQ(experimentState.runLimit, c.dropCount);  // a run with the new count is under way
      EXPECT_NE(TextAt(8, 13, 4), "    ");               // on a fresh board
      continue;
    }
    // The dialog waits again: the first entry, the refusal, the prompt again.
    const test::ReadBack prompt = ReadText(28, 5, static_cast<int>(kPrompt.size()));
    EXPECT_EQ(prompt.text, kPrompt);
    EXPECT_EQ(prompt.colors[0], 11);
    const std::string echo = c.lines[0];
    EXPECT_EQ(TextAt(28, 5 + static_cast<int>(kPrompt.size()), static_cast<int>(echo.size())), echo);
    EXPECT_EQ(TextAt(c.messageRow - 1, 1, 9), c.overflow ? "Überlauf " : "         ");
    EXPECT_EQ(TextAt(c.messageRow, 1, static_cast<int>(kRefusal.size()) + 1), kRefusal + " ");
    EXPECT_EQ(TextAt(c.messageRow + 1, 1, static_cast<int>(kPrompt.size())), kPrompt);
  }
}

TEST(RunControl, NewCountHoldsForTheFollowingRuns) {
  Scenario s;
  StepLog log;
  log.Attach(s);
  std::vector<std::string> lastPanels;
  s.WatchSteps([&](const Handover& h) {
    if (h.step == Step::EndOfRun) lastPanels.push_back(TextAt(16, 55, 20));
  });
  s.PastTitle().Key(5, "Enter").Line(5.5, "500").Quit(30);
  ASSERT_EQ(s.Run(), 0);
  const std::vector<std::int32_t> drops = log.DropsPerRun();
  ASSERT_GE(drops.size(), 4u);
  EXPECT_EQ(drops[1], 500);
  EXPECT_EQ(drops[2], 500);
  ASSERT_GE(lastPanels.size(), 2u);
  EXPECT_EQ(lastPanels[0], " 500 von 500 Tropfen");
}

TEST(RunControl, CountOfOneGivesOneDropRuns) {
  Scenario s;
  StepLog log;
  log.Attach(s);
  s.PastTitle().Key(5, "Enter").Line(5.5, "1").Quit(45);
  ASSERT_EQ(s.Run(), 0);
  std::vector<std::int32_t> drops = log.DropsPerRun();
  drops.erase(drops.begin());  // the run cut short by Enter
  ASSERT_GE(drops.size(), 4u);
  for (const std::int32_t d : drops) EXPECT_LE(d, 1);
  drops.pop_back();  // the last one may still be drawing its board
  for (const std::int32_t d : drops) EXPECT_EQ(d, 1);
  // Board (2.7 s), one drop, the beep, six seconds: a run every 8.7 s or so.
  const std::vector<double> beeps = s.BeepSeconds();
  ASSERT_GE(beeps.size(), 3u);
  EXPECT_NEAR(beeps[2] - beeps[1], 8.7, 0.1);
}

TEST(RunControl, EscShowsTheFarewellAndEndsTheProgram) {
  struct Case {
    const char* name;
    double keyAfter;  // a key this long after Esc was answered (< 0: none)
    double endsAfter;
  };
  // Clear and "..... und Tschüß", 1 s pause, 27 steps of 0.04 s, 1 s pause.
  const Case cases[] = {
      {"by itself", -1, 3.15},
      {"a key in the last second ends it at once", 2.5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    double escAt = -1;
    s.WatchSteps([&](const Handover& h) {
      if (h.step != Step::Farewell) return;
      escAt = s.Seconds();
      if (c.keyAfter >= 0) s.Key(escAt + c.keyAfter, "x");
    });
    s.PastTitle().Key(5, "Esc");
    ASSERT_EQ(s.Run(), 0);
    EXPECT_NEAR(s.Seconds() - escAt, c.endsAfter, 0.05);
    const test::ReadBack goodbye = ReadText(27, 32, 16);
    EXPECT_EQ(goodbye.text, "..... und Tsch\x81\xE1");
    EXPECT_EQ(goodbye.colors[0], 14);
    const test::ReadBack line = ReadText(32, 13, 54);
    EXPECT_EQ(TextAt(32, 13, 54), "Besuchen Sie meine Homepage  www.tropfmeister.test !! ");
    EXPECT_EQ(line.colors[0], 14);
    // Nothing else is left on the screen.
    for (const int row : {1, 8, 16, 20, 26, 28, 31, 33, 40, 58, 60}) {
      EXPECT_EQ(TextAt(row, 1, 80), std::string(80, ' ')) << "row " << row;
    }
  }
}

TEST(RunControl, EscOnlyEndsTheProgramAfterADrop) {
  // Keys that reach the program while it is not dropping are no commands:
  // Esc during the title, the board's subtitle, the end-of-run pause.
  Scenario s;
  StepLog log;
  log.Attach(s);
  s.Key(0.5, "Esc").Quit(8);
  ASSERT_EQ(s.Run(), 0);
  EXPECT_EQ(log.Count(Step::Farewell), 0);
  EXPECT_GT(log.Count(Step::DropStep), 1000);
}

}  // namespace
}  // namespace tropf
