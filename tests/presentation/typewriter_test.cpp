// The typewriter text: halves, steps, pauses, keys, the left edge, midnight.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "presentation/presentation.h"
#include "screen/screen.h"
#include "support/scenario.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::Scenario;
using test::TextAt;

constexpr int kRow = 10;

// Mode 12 with the 80 x 60 grid and row kRow (and the one below) filled with
// dots, so that printed blanks show.
void BoardGridWithDots() {
  SetScreenMode(12);
  SetTextGrid(80, 60);
  for (const int r : {kRow, kRow + 1}) {
    Locate(r, 1);
    PrintText(std::string(80, '.'), false);
  }
}

// Every state of row kRow that stood for at least 5 ms of program time: one
// per paused step.
struct StepWatch {
  std::vector<std::string> states;
  std::string current;
  std::vector<std::uint8_t> pixels;  // of the row, to read it only when it changed
  std::int64_t since = 0;
  void Attach(Scenario& s) {
    s.host.SyncAtLeastEvery(1);
    s.onSync = [this] { Look(); };
  }
  void Look() {
    if (screenState.mode != 12 || screenState.rows != 60) return;
    const std::uint8_t* row = screenState.Page(0) + (kRow - 1) * 8 * 640;
    if (std::equal(pixels.begin(), pixels.end(), row) && !pixels.empty()) return;
    pixels.assign(row, row + 8 * 640);
    const std::string now = TextAt(kRow, 1, 80);
    if (now == current) return;
    Settle();
    current = now;
    since = screenState.machineNs;
  }
  void Settle() {
    if (!current.empty() && screenState.machineNs - since >= 5'000'000) {
      if (states.empty() || states.back() != current) states.push_back(current);
    }
  }
};

std::string Dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }
// A row of dots with `text` from column `column` on.
std::string RowWith(int column, const std::string& text) {
  std::string row = Dots(80);
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

TEST(TypewriterText, UnfoldsStepByStepFromTheCentreColumn) {
  struct Case {
    const char* name;
    const char* text;
    int column;
    std::vector<std::string> rowAfterEachStep;
  };
  const Case cases[] = {
      {"seven characters get a blank",
       "Tropfen",
       40,
       {RowWith(39, "T "), RowWith(38, "Trn "), RowWith(37, "Troen "), RowWith(36, "Tropfen ")}},
      {"one character", "X", 40, {RowWith(39, "X ")}},
      {"even length, no blank", "Pi", 40, {RowWith(39, "Pi")}},
      {"column 1 shows only the right half",
       "Tropfen",
       1,
       {RowWith(1, " "), RowWith(1, "n "), RowWith(1, "en "), RowWith(1, "fen ")}},
      {"column 5, twenty characters",
       "ABCDEFGHIJKLMNOPQRST",
       5,
       {RowWith(4, "AT"), RowWith(3, "ABST"), RowWith(2, "ABCRST"), RowWith(1, "ABCDQRST"), RowWith(1, "ABCDPQRST"),
        RowWith(1, "ABCDOPQRST"), RowWith(1, "ABCDNOPQRST"), RowWith(1, "ABCDMNOPQRST"), RowWith(1, "ABCDLMNOPQRST"),
        RowWith(1, "ABCDKLMNOPQRST")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    StepWatch watch;
    watch.Attach(s);
    double took = 0;
    ASSERT_EQ(s.Run([&] {
      BoardGridWithDots();
      const double t0 = s.Seconds();
      TypewriterText(c.text, kRow, c.column, 4);
      took = s.Seconds() - t0;
      watch.Settle();
    }),
              0);
    // In the steps, a row read mid-print would show a half-done step; only the
    // paused states count.
    EXPECT_EQ(watch.states, c.rowAfterEachStep);
    const double steps = static_cast<double>(c.rowAfterEachStep.size());
    EXPECT_NEAR(took, 0.04 * steps, 0.012 * steps);
  }
}

TEST(TypewriterText, EmptyTextPrintsNothingAndTakesNoTime) {
  Scenario s;
  std::int64_t took = -1;
  ASSERT_EQ(s.Run([&] {
    BoardGridWithDots();
    const std::int64_t t0 = screenState.machineNs;
    TypewriterText("", kRow, 40, 4);
    took = screenState.machineNs - t0;
  }),
            0);
  EXPECT_EQ(took, 0);
  EXPECT_EQ(TextAt(kRow, 1, 80), Dots(80));
}

TEST(TypewriterText, DelayArgumentGivesThePausePerStep) {
  struct Case {
    float delay;
    double seconds;
  };
  for (const Case c : {Case{0, 0.05}, Case{0.5f, 0.05}, Case{-3, 0.05}, Case{1, 0.01}, Case{4, 0.04}, Case{100, 1.0}}) {
    SCOPED_TRACE(c.delay);
    Scenario s;
    double took = 0;
    ASSERT_EQ(s.Run([&] {
      BoardGridWithDots();
      const double t0 = s.Seconds();
      TypewriterText("X", kRow, 40, c.delay);  // one step
      took = s.Seconds() - t0;
    }),
              0);
    // The clock reads in hundredths through a single-precision value.
    EXPECT_GE(took, c.seconds - 0.011);
    EXPECT_LE(took, c.seconds + 0.011);
  }
}

TEST(TypewriterText, KeysAreTakenOnePerStepAndEndThePauses) {
  const std::string subtitleLength(53, 'a');  // 27 steps, as the board's subtitle
  struct Case {
    const char* name;
    std::string text;
    int keysWaiting;  // in the buffer before the call
    double keyAfter;  // a key pressed this long after the call (< 0: none)
    int pausedSteps;  // steps that pause the full 0.04 s
    int keysLeft;     // in the buffer afterwards
  };
  const Case cases[] = {
      {"no key: every step pauses", subtitleLength, 0, -1, 27, 0},
      {"a key waiting: one paused step, the key is lost", subtitleLength, 1, -1, 1, 0},
      {"a key in step 3's pause: that pause runs to its end", subtitleLength, 0, 0.1, 3, 0},
      {"three keys waiting: one per step", subtitleLength, 3, -1, 1, 0},
      {"more keys than steps: the rest stay", "Tropfen", 6, -1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s;
    double took = 0;
    int left = -1;
    ASSERT_EQ(s.Run([&] {
      BoardGridWithDots();
      for (int i = 0; i < c.keysWaiting; ++i) PushKey(KeyCode{'k', 0});
      const double t0 = s.Seconds();
      if (c.keyAfter >= 0) s.Key(t0 + c.keyAfter, "x");
      TypewriterText(c.text, kRow, 40, 4);
      took = s.Seconds() - t0;
      left = screenState.keyCount;
    }),
              0);
    EXPECT_NEAR(took, 0.04 * c.pausedSteps, 0.012 * c.pausedSteps + 0.005);
    EXPECT_EQ(left, c.keysLeft);
    const int steps = static_cast<int>(c.text.size() + 1) / 2;
    EXPECT_EQ(TextAt(kRow, 40 - steps, 2 * steps), c.text.size() % 2 ? c.text + " " : c.text);
  }
}

TEST(TypewriterText, PauseAcrossMidnightEndsAfterTheStepDelay) {
  Scenario s(24LL * 3600 * 100 - 100);  // 23:59:59.00
  s.Quit(5.0);                          // a pause that never ends stops here
  float before = 0, after = 0;
  double took = -1;
  ASSERT_EQ(s.Run([&] {
    BoardGridWithDots();
    while (TimerSeconds() < 86399.9f) {  // the clock at 23:59:59.90
    }
    before = TimerSeconds();
    const double t0 = s.Seconds();
    TypewriterText("Tropfen", kRow, 40, 4);  // four steps of 0.04 s, the third across midnight
    took = s.Seconds() - t0;
    after = TimerSeconds();
  }),
            0);
  ASSERT_GE(took, 0) << "a step's pause did not end at midnight";
  EXPECT_GT(before, 86399.8f);
  EXPECT_LT(after, 1.0f) << "the text did not run across midnight";
  EXPECT_NEAR(took, 0.16, 0.05);  // each pause 0.04 s to the clock's hundredth, and the printing
  EXPECT_EQ(TextAt(kRow, 36, 8), "Tropfen ");
}

TEST(TypewriterText, RightHalfThatRunsOffTheGridGoesOnTheNextRow) {
  // 20 characters at column 75: the right half's parts fit columns 75 to 80
  // up to step 6; from step 7 on PrintText ends the line first.
  Scenario s;
  ASSERT_EQ(s.Run([] {
    BoardGridWithDots();
    TypewriterText("ABCDEFGHIJKLMNOPQRST", kRow, 75, 4);
  }),
            0);
  EXPECT_EQ(TextAt(kRow, 60, 21), ".....ABCDEFGHIJOPQRST");  // step 6's right part stays
  EXPECT_EQ(TextAt(kRow + 1, 1, 12), "KLMNOPQRST..");
}

}  // namespace
}  // namespace tropf
