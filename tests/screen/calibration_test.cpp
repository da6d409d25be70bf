// The pace of the emulated machine: the program's loops measured on the
// headless host's program clock, which is exactly the charged machine time.
#include <gtest/gtest.h>

#include "experiment/experiment.h"
#include "presentation/presentation.h"
#include "saver/saver.h"
#include "screen/screen.h"
#include "support/scenario.h"

namespace tropf {
namespace {

using test::Scenario;

TEST(Calibration, TenThousandDropsTakeSixToTenSeconds) {
  // From drop 1 to drop 10000 of the first run; the board is not counted.
  Scenario s;
  double first = -1, afterLast = -1;
  s.WatchSteps([&](const Handover& h) {
    if (h.step != Step::NextDrop || experimentState.runsStarted != 1) return;
    if (h.dropNumber == 1) first = s.Seconds();
    if (h.dropNumber == 10001) afterLast = s.Seconds();
  });
  s.PastTitle().Quit(25);
  ASSERT_EQ(s.Run(), 0);
  ASSERT_GE(first, 0);
  ASSERT_GE(afterLast, 0);
  const double seconds = afterLast - first;
  RecordProperty("drops10000Seconds", std::to_string(seconds));
  EXPECT_GE(seconds, 6.0);
  EXPECT_LE(seconds, 10.0);
}

TEST(Calibration, GrowingSquareTakesAboutHalfASecond) {
  Scenario s;
  double seconds = -1;
  ASSERT_EQ(s.Run([&] {
    SetScreenMode(12);
    SetTextGrid(80, 60);
    SetViewport(10, 74, 639, 479);
    const double t0 = s.Seconds();
    GrowingSquare();
    seconds = s.Seconds() - t0;
  }),
            0);
  RecordProperty("growingSquareSeconds", std::to_string(seconds));
  EXPECT_GE(seconds, 0.35);
  EXPECT_LE(seconds, 0.65);
}

TEST(Calibration, TitleScreenMakesAbout250ColourLoopPassesASecond) {
  // Every pass writes one palette register; the difference of two runs ended
  // by a key at 2 s and at 12 s leaves out the field and the mode change.
  const auto passesUntilKey = [](double keyAt) {
    Scenario s;
    s.Key(keyAt, "x");
    std::uint64_t writes = 0;
    EXPECT_EQ(s.Run([&] {
      TitleScreen();
      writes = screenState.paletteVersion;
    }),
              0);
    return writes;
  };
  const double perSecond = static_cast<double>(passesUntilKey(12.0) - passesUntilKey(2.0)) / 10.0;
  RecordProperty("titlePassesPerSecond", std::to_string(perSecond));
  EXPECT_GE(perSecond, 200.0);
  EXPECT_LE(perSecond, 300.0);
}

TEST(Calibration, ScreenSaverShowsAbout60FramesASecond) {
  // Frames counted between two syncs at 4 s (a Shift alone, which the saver
  // never sees) and 12 s (the key that ends it), well after the hint.
  Scenario s;
  s.Key(4.0, "Shift").Key(12.0, "Esc");
  std::int64_t at4 = -1, at12 = -1;
  s.onSync = [&] {
    if (at4 < 0 && s.Seconds() >= 4.0) at4 = saverState.framesBuilt;
    if (at12 < 0 && s.Seconds() >= 12.0) at12 = saverState.framesBuilt;
  };
  ASSERT_EQ(s.Run([] {
    CreateParticleTable(kParticleBound);
    ScreenSaver();
  }),
            0);
  ASSERT_GT(at4, 0);
  const double perSecond = static_cast<double>(at12 - at4) / 8.0;
  RecordProperty("saverFramesPerSecond", std::to_string(perSecond));
  EXPECT_GE(perSecond, 50.0);
  EXPECT_LE(perSecond, 70.0);
}

}  // namespace
}  // namespace tropf
