// Long runs: hundreds of restarts and many drops in one process, and keys of
// every kind at random moments.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/screen.h"
#include "support/scenario.h"

namespace tropf {
namespace {

using test::Scenario;

TEST(Soak, RestartsAndDropsLeaveDepthAndMemoryFlat) {
  constexpr int kRestarts = 300;
  Scenario s;
  s.PastTitle();
  for (int i = 0; i < kRestarts; ++i) s.Key(6 + 3.0 * i, "Space");
  s.Quit(6 + 3.0 * kRestarts + 30);  // a whole run of 10000 drops at the end

  std::int64_t drops = 0, restarts = 0, endsOfRun = 0;
  const volatile char* loopFrame = nullptr;
  bool frameMoved = false, depthBetweenSteps = false;
  int deepestInStep = 0;
  std::vector<std::size_t> heapAtRestart;
  heapAtRestart.reserve(kRestarts + 10);

  s.WatchSteps([&](const Handover& h) {
    // Called from the loop's own frame before every step: if any step ran
    // the loop again inside itself, this frame would move down the stack.
    const volatile char here = 0;
    if (loopFrame == nullptr) loopFrame = &here;
    if (&here != loopFrame) frameMoved = true;
    if (experimentState.stepDepth != 0) depthBetweenSteps = true;
    if (h.step == Step::DropStep) ++drops;
    if (h.step == Step::EndOfRun) ++endsOfRun;
    if (h.step == Step::RestartRun) {
      ++restarts;
      heapAtRestart.push_back(mallinfo2().uordblks);
    }
  });
  // Inside the steps (the host syncs in every pause), the depth is one step.
  s.onSync = [&] { deepestInStep = std::max(deepestInStep, experimentState.stepDepth); };

  ASSERT_EQ(s.Run(), 0);
  EXPECT_GE(restarts, kRestarts);
  EXPECT_GE(drops, 100000);
  EXPECT_GE(endsOfRun, 1);
  EXPECT_FALSE(frameMoved);
  EXPECT_FALSE(depthBetweenSteps);
  EXPECT_EQ(deepestInStep, 1);
  EXPECT_EQ(experimentState.stepDepth, 0);  // unwound by the program's end

  // The heap in use when a run starts, after the first few runs: flat (the
  // script's events are used up as it goes, so it may only shrink).
  ASSERT_GT(heapAtRestart.size(), 20u);
  const std::size_t settled = heapAtRestart[10];
  const std::size_t most = *std::max_element(heapAtRestart.begin() + 10, heapAtRestart.end());
  EXPECT_LE(most, settled + 16 * 1024) << "heap grew from " << settled << " to " << most;
}

TEST(Soak, RandomKeysAtRandomMomentsNeverBreakTheProgram) {
  // Every key but Esc, at random moments, often in bursts: each is a command,
  // taken by the typewriter or the dialog's line entry, or ignored. Every 20 s
  // a user who wants a run types Enter and a count, so that the program gets
  // out of the dialog (whose junk lines are mostly refused) and visits every
  // state again and again.
  const std::vector<std::string> keys = {
      "Space", "Enter", "F1",       "F2",     "x",      "0",     "1",    "5",    "9",         "-",     "+",
      ".",     "&",     "H",        "a",      "P",      "Z",     "?",    "ä",    "Backspace", "Tab",   "F3",
      "F10",   "F12",   "Shift+F1", "Alt+F2", "Ctrl+c", "Alt+x", "Up",   "Down", "Left",      "Right", "Home",
      "End",   "PgUp",  "PgDn",     "Ins",    "Del",    "Shift", "Ctrl", "Alt"};
  const std::vector<std::string> counts = {"1", "7", "300", "5000", "0", "-3", "2000000001", "abc"};
  std::map<Step, int> visits;  // over all seeds
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::exponential_distribution<double> gap(2.0);  // half a second on average
    std::uniform_int_distribution<std::size_t> pickKey(0, keys.size() - 1);
    std::uniform_int_distribution<std::size_t> pickCount(0, counts.size() - 1);
    std::bernoulli_distribution burst(0.1);

    Scenario s;
    s.PastTitle();
    constexpr double kEnd = 900;
    double nextWish = 20;
    for (double t = 1; t < kEnd; t += gap(random)) {
      if (t >= nextWish) {
        s.Key(t, "Enter").Line(t + 0.05, counts[pickCount(random)]);
        t += 0.05;
        nextWish += 20;
        continue;
      }
      const int n = burst(random) ? 20 : 1;  // a burst overfills the 15-key buffer
      for (int i = 0; i < n; ++i) s.Key(t, keys[pickKey(random)]);
    }
    s.Quit(kEnd);

    bool saneEverywhere = true;
    int restarts = 0;
    s.WatchSteps([&](const Handover& h) {
      ++visits[h.step];
      if (h.step == Step::RestartRun) ++restarts;
      const ExperimentState& e = experimentState;
      if (e.runsStarted == 0) return;
      bool sane = e.dropCount >= kMinDropCount && e.dropCount <= kMaxDropCount;
      if (h.step == Step::KeyDispatch) {  // right after a drop
        sane = sane && e.dropNumber >= 1 && e.dropNumber <= e.runLimit && e.hitCount >= 0 &&
               e.hitCount <= e.dropNumber && e.piEstimate >= 0.0f && e.piEstimate <= 4.0f;
      }
      if (!sane) saneEverywhere = false;
    });
    EXPECT_EQ(s.Run(), 0);  // a stop report would end with 1
    EXPECT_NEAR(s.Seconds(), kEnd, 0.01);
    EXPECT_TRUE(saneEverywhere);
    EXPECT_GE(restarts, 30);
  }
  for (const Step step :
       {Step::RestartRun, Step::DropStep, Step::EndOfRun, Step::DropCountDialog, Step::Help, Step::Saver}) {
    EXPECT_GE(visits[step], 3) << "step " << static_cast<int>(step);
  }
}

}  // namespace
}  // namespace tropf
