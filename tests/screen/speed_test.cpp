// The speed setting: its values, its steps, and the two clocks of the pace.
#include "screen/speed.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tropf {
namespace {

// Both ends of the range are accepted, 0.1 and 1000, while 0.09 and 1000.5 just outside give
// nullopt. The whole text must match: a trailing letter, a leading blank or "MAX" in capitals is
// refused.
TEST(SpeedSetting, ReadsNumbersInRangeAndMax) {
  const struct {
    const char* text;
    std::optional<double> speed;
  } cases[] = {
      {"1", 1},
      {"4", 4},
      {"0.25", 0.25},
      {"0.1", 0.1},
      {"1000", 1000},
      {"max", kMaxSpeed},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"abc", std::nullopt},
      {"1e9", std::nullopt},
      {"", std::nullopt},
      {"0.09", std::nullopt},
      {"1000.5", std::nullopt},
      {"4x", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"MAX", std::nullopt},
      {" 4", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSpeed(c.text), c.speed) << '"' << c.text << '"';
  }
}

// A speed between two steps moves to its neighbours, so 3 goes to 2 or 4. Below the lowest step,
// 0.1 stays put when slowed and is not raised to 0.25.
TEST(SpeedSetting, StepsGoToTheNextStepOnEitherSide) {
  const struct {
    double from, slower, faster;
  } cases[] = {
      {1, 0.5, 2},
      {0.25, 0.25, 0.5},
      {0.1, 0.1, 0.25},
      {4, 2, 10},
      {10, 4, 100},
      {100, 10, kMaxSpeed},
      {kMaxSpeed, 100, kMaxSpeed},
      {3, 2, 4},
      {1000, 100, kMaxSpeed},
      {0.3, 0.25, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlowerSpeed(c.from), c.slower) << c.from;
    EXPECT_EQ(FasterSpeed(c.from), c.faster) << c.from;
  }
}

TEST(SpeedSetting, TitleShowsTheSpeedOnlyWhenItIsNotOne) {
  EXPECT_EQ(TitleAtSpeed(1), "Tropfmeister");
  EXPECT_EQ(TitleAtSpeed(4), "Tropfmeister \u2014 4\u00D7");
  EXPECT_EQ(TitleAtSpeed(0.25), "Tropfmeister \u2014 0.25\u00D7");
  EXPECT_EQ(TitleAtSpeed(kMaxSpeed), "Tropfmeister \u2014 max");
}

constexpr std::int64_t kSecond = 1'000'000'000;

// Real and machine time start from different values, 5 s and 7 s, so mixing them up would show. At
// speed 4, one real second makes 11 s due; a machine at 15 s is four of its own seconds ahead,
// which is one real second to wait.
TEST(SpeedPace, MachineTimeIsDueAtTheSpeedsMultipleOfRealTime) {
  for (const double speed : {0.25, 1.0, 4.0, 100.0}) {
    const Pace p = StartPace(speed, 5 * kSecond, 7 * kSecond);
    // One real second later the machine may have done speed seconds of work.
    const auto due = static_cast<std::int64_t>(7 * kSecond + speed * kSecond);
    EXPECT_EQ(PaceAheadNs(p, 6 * kSecond, due), 0) << speed;
    EXPECT_EQ(PaceAheadNs(p, 6 * kSecond, due + static_cast<std::int64_t>(speed * kSecond)), kSecond) << speed;
  }
  // At max the machine is never ahead, even 1000 s in with no real time passed.
  EXPECT_EQ(PaceAheadNs(StartPace(kMaxSpeed, 0, 0), 0, 1000 * kSecond), 0);
}

TEST(SpeedPace, WaitsRunAtTheSpeedAndMaxKeepsRealTime) {
  const Pace fast = StartPace(4, kSecond, 0);
  EXPECT_EQ(WaitClockNs(fast, 2 * kSecond), 4 * kSecond);
  EXPECT_EQ(RealNsOfWaitClock(fast, 6 * kSecond), kSecond + kSecond * 3 / 2);
  const Pace max = StartPace(kMaxSpeed, kSecond, 0);
  EXPECT_EQ(WaitClockNs(max, 3 * kSecond), 2 * kSecond);
  EXPECT_EQ(RealNsOfWaitClock(max, 2 * kSecond), 3 * kSecond);
}

TEST(SpeedPace, ASpeedChangeKeepsTheWaitsClockGoingAndRebasesThePace) {
  Pace p = StartPace(1, 0, 0);
  SetPaceSpeed(p, 4, 2 * kSecond, 3 * kSecond);         // the machine was a second ahead
  EXPECT_EQ(WaitClockNs(p, 2 * kSecond), 2 * kSecond);  // no jump
  EXPECT_EQ(WaitClockNs(p, 3 * kSecond), 6 * kSecond);
  EXPECT_EQ(PaceAheadNs(p, 2 * kSecond, 3 * kSecond), 0);
  RebasePace(p, 10 * kSecond, 4 * kSecond);  // a pause: the waits' clock goes on regardless
  EXPECT_EQ(WaitClockNs(p, 10 * kSecond), 2 * kSecond + 8 * 4 * kSecond);
  // The rebase made machine time 4 s due at real time 10 s, so one second later 4 + 4 = 8 s is
  // due.
  EXPECT_EQ(PaceAheadNs(p, 11 * kSecond, 8 * kSecond), 0);
}

}  // namespace
}  // namespace tropf
