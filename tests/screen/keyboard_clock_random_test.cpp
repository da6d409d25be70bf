// Key buffer, key names, pauses, the clock and the random generator.
#include <array>
#include <cmath>
#include <vector>

#include "screen/charges.h"
#include "screen/host.h"
#include "screen/keys.h"
#include "support/screen_fixture.h"

namespace tropf {
namespace {

using test::ScreenTest;

// An empty string means that no key is waiting. A key with a character gives one byte; an extended
// key gives a zero byte followed by its scan code, here 59, which is 0x3B.
TEST_F(ScreenTest, PollKeyGivesCharactersAndExtendedKeysInOrder) {
  EXPECT_EQ(PollKey(), "");
  PushKey(KeyCode{'a', 0});
  PushKey(KeyCode{0, 59});
  EXPECT_EQ(PollKey(), "a");
  // The string is built from a list of characters because a literal starting with a zero byte
  // would be cut off there.
  EXPECT_EQ(PollKey(), (std::string{'\0', '\x3B'}));
  EXPECT_EQ(PollKey(), "");
}

// Keys that arrive when the buffer is full are lost, and those already held are not overwritten,
// so A to O survive out of the forty.
TEST_F(ScreenTest, FullBufferDropsKeysAndKeepsTheFirstFifteen) {
  for (int i = 0; i < 40; ++i) PushKey(KeyCode{static_cast<std::uint8_t>('A' + i % 26), 0});
  EXPECT_EQ(screenState.keyCount, kKeyBufferSize);
  std::string got;
  for (std::string k = PollKey(); !k.empty(); k = PollKey()) got += k;
  EXPECT_EQ(got, "ABCDEFGHIJKLMNO");
}

TEST(KeyByName, PcCodes) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  // A key has either a character and scan 0, or character 0 and a scan code. Single characters
  // keep their case, so "x" and "X" differ, while a named key such as "esc" is found in lower case
  // too. Shift changes the code of some keys, as F1 goes from 59 to 84, but leaves Up at 72.
  for (const Case c : {Case{"x", {'x', 0}},           Case{"X", {'X', 0}},         Case{"+", {'+', 0}},
                       Case{"#", {'#', 0}},           Case{"ä", {0x84, 0}},        Case{"Space", {' ', 0}},
                       Case{"Enter", {13, 0}},        Case{"esc", {27, 0}},        Case{"Backspace", {8, 0}},
                       Case{"Tab", {9, 0}},           Case{"F1", {0, 59}},         Case{"F10", {0, 68}},
                       Case{"F11", {0, 133}},         Case{"F12", {0, 134}},       Case{"Shift+F1", {0, 84}},
                       Case{"Ctrl+F10", {0, 103}},    Case{"Alt+F2", {0, 105}},    Case{"Alt+F12", {0, 140}},
                       Case{"Alt+Q", {0, 16}},        Case{"Alt+M", {0, 50}},      Case{"Alt+1", {0, 120}},
                       Case{"Alt+0", {0, 129}},       Case{"Ctrl+C", {3, 0}},      Case{"Up", {0, 72}},
                       Case{"Down", {0, 80}},         Case{"Left", {0, 75}},       Case{"Right", {0, 77}},
                       Case{"Home", {0, 71}},         Case{"End", {0, 79}},        Case{"PgUp", {0, 73}},
                       Case{"PgDn", {0, 81}},         Case{"Ins", {0, 82}},        Case{"Del", {0, 83}},
                       Case{"Shift+a", {'A', 0}},     Case{"Shift+Tab", {0, 15}},  Case{"Shift+Up", {0, 72}},
                       Case{"Shift+Space", {' ', 0}}, Case{"Ctrl+Left", {0, 115}}, Case{"Ctrl+Home", {0, 119}},
                       Case{"Ctrl+PgUp", {0, 132}},   Case{"Ctrl+Enter", {10, 0}}, Case{"Ctrl+Backspace", {127, 0}},
                       Case{"Alt+Enter", {0, 28}},    Case{"Alt+Esc", {0, 1}},     Case{"Alt+Up", {0, 152}},
                       Case{"Alt+Del", {0, 163}}}) {
    const auto k = KeyByName(c.name);
    ASSERT_TRUE(k.has_value()) << c.name;
    EXPECT_EQ(*k, c.key) << c.name;
  }
  // Refused are function keys outside F1 to F12, unknown modifiers, a modifier without a key, and
  // "€", which code page 437 does not contain.
  for (const char* bad : {"", "F13", "F0", "Hyper+X", "Alt+", "Shift", "€", "xy"}) {
    EXPECT_FALSE(KeyByName(bad).has_value()) << bad;
  }
}

// The count is 18 per second plus a fifth of the seconds, rounded to the nearest whole: 3 seconds
// give 54 + 1 = 55, and 6 give 108 + 1 = 109. From 131072 seconds on, as for zero and below, the
// result is 0, which SleepSeconds takes as a wait without a time limit.
TEST(SleepTicks, EighteenPerSecondPlusTheFifthsCorrection) {
  struct Case {
    std::int32_t seconds;
    std::int64_t ticks;
  };
  for (const Case c : {Case{1, 18}, Case{2, 36}, Case{3, 55}, Case{5, 91}, Case{6, 109}, Case{131071, 2385492},
                       Case{0, 0}, Case{-1, 0}, Case{131072, 0}}) {
    EXPECT_EQ(SleepTicks(c.seconds), c.ticks) << c.seconds;
  }
}

class SleepTest : public ScreenTest {
 protected:
  // Measures in the host's program time, not in real time, so a pause of 100 seconds does not hold
  // up the test run.
  double Slept(std::int32_t seconds) {
    const double start = host.ProgramSeconds();
    SleepSeconds(seconds);
    return host.ProgramSeconds() - start;
  }
};

// The pause counts tick boundaries and may start in the middle of a tick, so it can be up to one
// tick short. One second is 18 ticks: at most 18 / 18.2 = 0.989 seconds and at least 17 / 18.2 =
// 0.934.
TEST_F(SleepTest, LastsItsTicksOfTheEighteenPointTwoHertzClock) {
  struct Case {
    std::int32_t seconds;
    double low, high;
  };
  for (const Case c : {Case{1, 0.93, 0.99}, Case{2, 1.92, 1.98}, Case{6, 5.93, 5.99}}) {
    const std::int64_t t0 = host.Ticks();
    const double slept = Slept(c.seconds);
    EXPECT_EQ(host.Ticks() - t0, SleepTicks(c.seconds)) << c.seconds;
    EXPECT_GT(slept, c.low) << c.seconds;
    EXPECT_LE(slept, c.high) << c.seconds;
  }
}

TEST_F(SleepTest, ZeroAndNegativeWaitOnlyForAKey) {
  // 200000 stands here because it lies above the largest count of seconds that has ticks, and so
  // behaves like 0.
  for (const std::int32_t n : {0, -5, 200000}) {
    const double now = host.ProgramSeconds();
    host.Key(now + 100.0, KeyCode{'k', 0});
    EXPECT_NEAR(Slept(n), 100.0, 0.01) << n;
    // The key that ends the pause stays in the buffer for the next PollKey.
    EXPECT_EQ(PollKey(), "k");
  }
}

// Only a key that arrives during the pause ends it. Both "a" and "b" are there at the start, so
// the wait runs on to "c" at 3 seconds, and all three are then read in their order of arrival.
TEST_F(SleepTest, KeyAlreadyWaitingDoesNotEndTheWait) {
  PushKey(KeyCode{'a', 0});
  host.Key(0.0, KeyCode{'b', 0});  // due at once: waiting before the call
  host.Key(3.0, KeyCode{'c', 0});
  EXPECT_NEAR(Slept(0), 3.0, 0.01);
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(PollKey(), "c");
}

// A key press without a character also ends a pause, here after 0.5 of 6 seconds, but puts nothing
// into the buffer.
TEST_F(SleepTest, ShiftEndsTheWaitAndLeavesNothing) {
  host.KeyDown(0.5);
  EXPECT_NEAR(Slept(6), 0.5, 0.01);
  EXPECT_EQ(PollKey(), "");
}

// The tick count falls back to zero at midnight, so a pause that waited for a plain end value
// would never see it reached.
TEST_F(SleepTest, PauseAcrossMidnightEndsOnTime) {
  HeadlessHost late(8639990);  // 23:59:59.90
  StartScreenServices(late);
  const double start = late.ProgramSeconds();
  SleepSeconds(1);
  // 18 ticks, the day's last one cut short where the count restarts at midnight.
  EXPECT_GT(late.ProgramSeconds() - start, 0.88);
  EXPECT_LE(late.ProgramSeconds() - start, 0.99);
  // A small value proves that midnight was really crossed during the pause.
  EXPECT_LT(TimerSeconds(), 2.0f);
}

TEST(TimerSeconds, FromTheTimeOfDayInHundredths) {
  HeadlessHost host(8639999);  // 23:59:59.99
  StartScreenServices(host);
  EXPECT_FLOAT_EQ(TimerSeconds(), 86399.99f);
  // The key at 0.02 seconds ends the unlimited wait just after midnight, since the clock starts
  // 0.01 seconds before it.
  host.Key(0.02, KeyCode{'x', 0});
  SleepSeconds(0);
  EXPECT_LT(TimerSeconds(), 1.0f);
  // A host made without a start time begins at noon: 12 * 3600 = 43200 seconds.
  HeadlessHost noon;
  StartScreenServices(noon);
  EXPECT_FLOAT_EQ(TimerSeconds(), 43200.0f);
}

TEST_F(ScreenTest, RandomUnitFirstValueFromTheInitialState) {
  // The value is the new state divided by 2^24: 0xB49EC3 / 16777216 = 0.70554...
  EXPECT_FLOAT_EQ(RandomUnit(), 0.7055475f);
  EXPECT_EQ(screenState.randomState, 0xB49EC3u);
}

TEST_F(ScreenTest, RandomWholeDrawsOneNumberPerCall) {
  EXPECT_EQ(RandomWhole(401), 282);  // 0xB49EC3 / 2^24 * 401 = 282.92...
  EXPECT_EQ(screenState.randomState, 0xB49EC3u);
  // 0x888E7A / 2^24 * 15 = 8.001..., cut down to 8. The state after the three calls is the third
  // in the sequence, so the size of the range does not affect how many numbers are drawn.
  EXPECT_EQ(RandomWhole(15), 8);  // 0x888E7A
  EXPECT_EQ(RandomWhole(2), 1);   // 0x945B55
  EXPECT_EQ(screenState.randomState, 0x945B55u);
}

TEST_F(ScreenTest, WholeNumbersFromTheWholeCycleMatchDoublePrecision) {
  // floor(r * k) formed in double over all 2^24 states; single precision would
  // be one too large in places (r = 0x26F151 / 2^24 gives 61 for k = 401).
  const float r = static_cast<float>(0x26F151) / 16777216.0f;
  EXPECT_EQ(RandomWhole(r, 401), 60);
  // The exact product is 61 - 31 / 2^24. Neighbouring floats just below 61 are 64 / 2^24 apart, so
  // the product lies nearer to 61 and is rounded up to it before floor sees it.
  EXPECT_EQ(static_cast<int>(std::floor(r * 401.0f)), 61);
  screenState.randomState = 0;
  for (std::uint32_t i = 0; i < (1u << 24); ++i) {
    const float u = RandomUnit();
    // A state has at most 24 bits and fits a float exactly, so the largest value is 1 - 2^-24 and
    // is not rounded up to 1.
    ASSERT_LT(u, 1.0f);
    for (const int k : {401, 15, 255}) {
      const int got = RandomWhole(u, k);
      // A 24-bit value times a factor below 512 needs at most 33 bits, so the double product is
      // exact and its floor is the true one.
      const int want = static_cast<int>(std::floor(static_cast<double>(u) * k));
      ASSERT_EQ(got, want);
      ASSERT_LT(got, k);
    }
  }
  EXPECT_EQ(screenState.randomState, 0u);  // the generator has a full cycle
}

// For 43200.5 the two halves are 0x40E5 and 0x1810, whose XOR is 0x58F5. With the old low byte
// 0xEF this gives 0x58F5EF.
TEST_F(ScreenTest, RandomizeReplacesOnlyBitsEightToTwentyThree) {
  // Bits 8 to 23 become the seed's bits 32 to 47 XOR its bits 48 to 63.
  struct Case {
    std::uint32_t before;
    double seed;
    std::uint32_t after;
  };
  const Case cases[] = {
      {0xABCDEF, 43200.5, 0x58F5EF},    // 0x40E5181000000000
      {0xABCDEF, 0.0, 0x0000EF},        // no bits at all
      {0x123456, -1.0, 0xBFF056},       // 0xBFF0000000000000: the sign bit counts
      {0x000000, 45296.25, 0x5EEE00},   // 0x40E61E0800000000
      {0xFFFFFF, 12345.678, 0x5C1EFF},  // 0x40C81CD6C8B43958: bits 0 to 31 play no part
      {0x050000, 86399.99, 0x570A00},   // 0x40F517FFD70A3D71
  };
  for (const Case& c : cases) {
    screenState.randomState = c.before;
    Randomize(c.seed);
    EXPECT_EQ(screenState.randomState, c.after) << "seed " << c.seed;
  }
}

TEST_F(ScreenTest, SameSeedRepeatsTheNumbersOnlyAfterTheSameLowBits) {
  // The seed 43200.5 after 1, 2 and 257 draws from the start state: the low
  // eight bits of the state go round in 256 draws, so 1 and 257 agree.
  struct Case {
    int draws;
    std::uint32_t lowBits;
    std::array<std::uint32_t, 3> next;  // the state after each of the next three draws
  };
  const Case cases[] = {
      {1, 0xC3, {0xB7897A, 0xB36A55, 0xE8F3C4}},
      {2, 0x7A, {0x7F2655, 0x75BFC4, 0x066F77}},
      {257, 0xC3, {0xB7897A, 0xB36A55, 0xE8F3C4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.draws << " draws");
    screenState.randomState = 0x050000;
    for (int i = 0; i < c.draws; ++i) RandomUnit();
    EXPECT_EQ(screenState.randomState & 0xFF, c.lowBits);
    // The upper 16 bits are replaced whatever they were, so from here the sequence depends on the
    // low byte alone: 0x58F5C3 after 1 or 257 draws, 0x58F57A after 2.
    Randomize(43200.5);
    for (const std::uint32_t state : c.next) {
      // Exact comparison of floats is right here, as dividing a 24-bit number by a power of two
      // loses nothing.
      EXPECT_EQ(RandomUnit(), static_cast<float>(state) / 16777216.0f);
      EXPECT_EQ(screenState.randomState, state);
    }
  }
}

// Conversions round halves to the even neighbour, so 32767.5 becomes 32768 and stops with
// ServiceStop, while 32767.4 still fits. RandomWhole takes the floor instead, which makes -0.5 a
// -1 and not 0. UpperCase changes p and z but leaves "ä" as it is.
TEST(NumericRules, RoundingFloorAndUpperCase) {
  HeadlessHost host;
  StartScreenServices(host);
  EXPECT_EQ(ToInt16(2.5), 2);
  EXPECT_EQ(ToInt16(3.5), 4);
  EXPECT_EQ(ToInt16(-2.5), -2);
  EXPECT_EQ(ToInt32(-0.5), 0);
  EXPECT_EQ(RandomWhole(-0.5, 1), -1);
  EXPECT_THROW(ToInt16(32767.5), ServiceStop);
  EXPECT_EQ(ToInt16(32767.4), 32767);
  EXPECT_EQ(UpperCase(test::Cp("pä?z")), test::Cp("Pä?Z"));
}

TEST_F(ScreenTest, BeepGoesToTheHost) {
  Beep();
  ASSERT_EQ(host.BeepTimes().size(), 1u);
}

// MicrosOfTick must give the first microsecond of a tick: that moment already belongs to the tick,
// and the one before it to the previous tick. Tick 0 has no earlier moment to check.
TEST(MachineTime, TicksAndTheirBoundaries) {
  for (std::int64_t tick : {0LL, 1LL, 17LL, 786432LL, 1573039LL}) {
    const std::int64_t at = MicrosOfTick(tick);
    EXPECT_EQ(TicksAtMicros(at), tick);
    if (at > 0) {
      EXPECT_EQ(TicksAtMicros(at - 1), tick - 1);
    }
  }
}

// The headless host's sync points while a service loop runs: none without an
// event due, and with the option never further apart than its step.
TEST_F(ScreenTest, SyncPointsFollowTheEventsAndTheOptionalStep) {
  SetScreenMode(13);
  std::vector<std::int64_t> syncs;
  host.SetSyncHook([&] { syncs.push_back(host.ProgramNs()); });
  // Drawing is used to pass time: each SetPixel is counted as charge::kPixel nanoseconds of
  // program time, so the loop runs for ns and at most one pixel more.
  const auto drawFor = [](std::int64_t ns) {
    for (std::int64_t spent = 0; spent < ns; spent += charge::kPixel) SetPixel(1, 1, 4);
  };
  drawFor(10'000'000);
  EXPECT_TRUE(syncs.empty()) << "nothing was due";

  host.SyncAtLeastEvery(1'000'000);
  const std::int64_t from = host.ProgramNs();
  drawFor(10'000'000);
  // Nine and not ten, because each step is counted from the last sync point, which may itself come
  // up to a pixel late. These delays add up over the 10 milliseconds.
  ASSERT_GE(syncs.size(), 9u);
  std::int64_t last = from;
  for (const std::int64_t at : syncs) {
    EXPECT_GE(at - last, 1'000'000);
    EXPECT_LT(at - last, 1'000'000 + charge::kPixel) << "at the first charge past the step";
    last = at;
  }

  syncs.clear();
  // The key is due after half a millisecond, so the first sync point must come from it and not
  // from the step of one millisecond.
  host.Key(host.ProgramSeconds() + 0.0005, KeyCode{'a', 0});  // due before the step
  const std::int64_t keyAt = host.ProgramNs() + 500'000;
  drawFor(1'000'000);
  ASSERT_FALSE(syncs.empty());
  EXPECT_GE(syncs[0], keyAt);
  EXPECT_LT(syncs[0], keyAt + charge::kPixel) << "the event comes first";
  EXPECT_EQ(PollKey(), "a");
}

}  // namespace
}  // namespace tropf
