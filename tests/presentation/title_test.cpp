// The title screen: the dot field, the drifting colour, the texts and the key
// that ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "presentation/author.h"
#include "presentation/presentation.h"
#include "screen/headless/headless_host.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "support/case_name.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

constexpr std::int64_t kStart = ((12LL * 60 + 34) * 60 + 56) * 100 + 78;  // 12:34:56.78
constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr auto kTitle = " Pi-Berechnung nach Monte Carlo "_cp437;

// The random generator's step, and floor(r * k) of its result.
std::uint32_t NextState(std::uint32_t x) { return (x * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu; }
int Whole(std::uint32_t x, int k) {
  return static_cast<int>((static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(k)) >> 24);
}

// The cells of the two texts: rows 72-79 x 24-279 and rows 88-95 x 88-223.
bool InTextBar(int x, int y) {
  return (y >= 72 && y <= 79 && x >= 24 && x <= 279) || (y >= 88 && y <= 95 && x >= 88 && x <= 223);
}

std::uint8_t Pixel(int x, int y) { return screenState.Page(0)[y * kWidth + x]; }

// One palette write seen at a sync point: the pass it was made in (counted
// from 1) and the colour, where the write changed the register so that it
// shows.
struct SeenWrite {
  std::int64_t pass;
  int index;
  Rgb color;
  friend bool operator==(const SeenWrite&, const SeenWrite&) = default;
};

// A sync point at least every `kStepNs` of program time, so a watcher sees
// every pass of the colour loop (a pass writes one register and takes about
// 4 ms).
constexpr std::int64_t kStepNs = 1'000'000;

// What a title screen run showed.
struct TitleRun {
  std::vector<SeenWrite> writes;
  std::int64_t passes = 0;
  bool register0Written = false;
  bool keyBeforeFirstPass = false;
  double endedAt = 0;
};

struct ScriptedKey {
  double at;
  std::optional<KeyCode> key;  // a modifier alone when empty
};

// Runs the title screen on a fresh program and watches the palette.
TitleRun RunTitle(HeadlessHost& host, const std::vector<ScriptedKey>& keys) {
  host.SyncAtLeastEvery(kStepNs);
  for (const ScriptedKey& k : keys) {
    if (k.key) {
      host.Key(k.at, *k.key);
    } else {
      host.KeyDown(k.at);
    }
  }
  StartScreenServices(host);  // the first service syncs: watched from there on
  TitleRun run;
  const auto standard = DefaultPalette(13);
  std::optional<std::uint64_t> loopVersion;  // the palette's version when the loop starts
  std::uint64_t lastVersion = 0;
  std::array<Rgb, 256> last{};
  host.SetSyncHook([&] {
    const ScreenState& s = screenState;
    if (s.mode != 13) return;
    if (!loopVersion) {
      if (s.palette != standard) return;  // the mode is still being set
      loopVersion = s.paletteVersion;
      lastVersion = s.paletteVersion;
      last = s.palette;
    }
    if (s.paletteVersion == *loopVersion && s.keyDowns > 0) run.keyBeforeFirstPass = true;
    if (!(s.palette[0] == Rgb{})) run.register0Written = true;
    if (s.paletteVersion == lastVersion + 1) {
      int changed = 0;
      int index = -1;
      for (int i = 0; i < 256; ++i) {
        if (!(s.palette[static_cast<std::size_t>(i)] == last[static_cast<std::size_t>(i)])) {
          ++changed;
          index = i;
        }
      }
      if (changed == 1) {
        run.writes.push_back({static_cast<std::int64_t>(s.paletteVersion - *loopVersion), index,
                              s.palette[static_cast<std::size_t>(index)]});
      }
    }
    lastVersion = s.paletteVersion;
    last = s.palette;
  });
  TitleScreen();
  host.SetSyncHook(nullptr);
  run.passes = loopVersion ? static_cast<std::int64_t>(screenState.paletteVersion - *loopVersion) : 0;
  run.endedAt = host.ProgramSeconds();
  return run;
}

const KeyCode kLetter{'x', 0};

TEST(TitleScreenTest, FieldIsDrawnRowByRowFromTheSeedAndAKeyDuringItAllowsOnePass) {
  HeadlessHost host(kStart);
  const TitleRun run = RunTitle(host, {{0.05, kLetter}});
  ASSERT_TRUE(run.keyBeforeFirstPass) << "the key came after the field";
  EXPECT_EQ(run.passes, 1);
  EXPECT_EQ(screenState.keyCount, 0) << "the key that ends the screen is taken";
  EXPECT_EQ(screenState.mode, 13);

  // The reseed keeps the state's low 8 bits (0 at start) and sets the other
  // 16 from the clock: find the one state whose first numbers give row 0.
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t high = 0; high < 0x10000; ++high) {
    std::uint32_t x = high << 8;
    bool match = true;
    for (int i = 0; i < 16 && match; ++i) {
      x = NextState(x);
      match = Whole(x, 255) + 1 == Pixel(i, 0);
    }
    if (match) seeds.push_back(high << 8);
  }
  ASSERT_EQ(seeds.size(), 1u);

  // The whole field, one number per pixel, row by row.
  std::uint32_t x = seeds[0];
  std::vector<std::uint8_t> field(kWidth * kHeight);
  for (auto& c : field) {
    x = NextState(x);
    c = static_cast<std::uint8_t>(Whole(x, 255) + 1);
  }
  // The one pass: three up-steps (nothing is above 2 yet), the register, the pixel.
  std::array<int, 3> up{};
  for (int& u : up) u = Whole(x = NextState(x), 2);
  const int index = Whole(x = NextState(x), 255) + 1;
  const int px = Whole(x = NextState(x), 320);
  const int py = Whole(x = NextState(x), 200);
  const int color = Whole(x = NextState(x), 255) + 1;
  EXPECT_EQ(screenState.randomState, x) << "exactly 64,007 random numbers were drawn";

  field[static_cast<std::size_t>(py * kWidth + px)] = static_cast<std::uint8_t>(color);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int col = 0; col < kWidth; ++col) {
      if (!InTextBar(col, y)) wrong += Pixel(col, y) != field[static_cast<std::size_t>(y * kWidth + col)];
    }
  }
  EXPECT_EQ(wrong, 0);
  const Rgb written{static_cast<std::uint8_t>(up[0]), static_cast<std::uint8_t>(up[1]),
                    static_cast<std::uint8_t>(up[2])};
  EXPECT_EQ(screenState.palette[static_cast<std::size_t>(index)], written) << "register " << index;
  int changed = 0;
  const auto standard = DefaultPalette(13);
  for (std::size_t i = 0; i < 256; ++i) changed += !(screenState.palette[i] == standard[i]);
  EXPECT_LE(changed, 1);
}

struct EndCase {
  const char* name;
  std::vector<ScriptedKey> keys;
  double endsAt;  // the key that ends the screen
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class TitleScreenEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(TitleScreenEndTest, EndsAtTheFirstPollAfterAKeyAndTakesIt) {
  const EndCase& c = GetParam();
  HeadlessHost host(kStart);
  const TitleRun run = RunTitle(host, c.keys);
  EXPECT_GE(run.endedAt, c.endsAt);
  EXPECT_LT(run.endedAt, c.endsAt + 0.01) << "more than a pass after the key";
  EXPECT_EQ(screenState.keyCount, 0);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(screenState.mode, 13);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleScreenEndTest,
                         ::testing::Values(EndCase{"Letter", {{1.5, kLetter}}, 1.5},
                                           EndCase{"FunctionKey", {{1.5, KeyCode{0, scan::kF1}}}, 1.5},
                                           EndCase{"Escape", {{1.5, KeyCode{27, 0}}}, 1.5},
                                           EndCase{"ArrowKey", {{1.5, KeyCode{0, scan::kUp}}}, 1.5},
                                           EndCase{"ShiftAloneIsNoKey", {{1.0, std::nullopt}, {2.5, kLetter}}, 2.5}),
                         test::CaseName());

TEST(TitleScreenTest, FieldAndPaletteWritesRepeatForTheSameStartTime) {
  struct Outcome {
    std::vector<SeenWrite> writes;
    std::int64_t passes;
    std::vector<std::uint8_t> page;
    std::array<Rgb, 256> palette;
  };
  const auto outcome = [](std::int64_t start) {
    HeadlessHost host(start);
    TitleRun run = RunTitle(host, {{5.0, kLetter}});
    const std::uint8_t* page = screenState.Page(0);
    return Outcome{std::move(run.writes), run.passes, std::vector<std::uint8_t>(page, page + kWidth * kHeight),
                   screenState.palette};
  };
  const Outcome a = outcome(kStart);
  const Outcome b = outcome(kStart);
  ASSERT_GT(a.writes.size(), 500u);
  EXPECT_EQ(a.passes, b.passes);
  EXPECT_TRUE(a.writes == b.writes);
  EXPECT_TRUE(a.page == b.page);
  EXPECT_TRUE(a.palette == b.palette);

  // A second later the clock gives another seed and another field.
  const Outcome later = outcome(kStart + 100);
  EXPECT_FALSE(a.page == later.page);
}

TEST(TitleScreenTest, DriftingColourRisesFirstThenKeepsBetweenTwoAndSixtyOne) {
  HeadlessHost host(kStart);
  const TitleRun run = RunTitle(host, {{60.0, kLetter}});
  ASSERT_GT(run.passes, 10000);
  // Most writes change their register visibly; a walk of a few thousand seen
  // steps is enough to see the bounds.
  ASSERT_GT(static_cast<std::int64_t>(run.writes.size()), run.passes / 2);
  EXPECT_FALSE(run.register0Written);

  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE("part " + std::to_string(part));
    const auto value = [part](const SeenWrite& w) { return part == 0 ? w.color.r : part == 1 ? w.color.g : w.color.b; };
    bool passedTwo = false;
    int maximum = 0;
    int falls = 0;
    int rises = 0;
    std::optional<SeenWrite> previous;
    for (const SeenWrite& w : run.writes) {
      const int v = value(w);
      ASSERT_GE(w.index, 1);
      ASSERT_LE(v, 61) << "pass " << w.pass;
      if (passedTwo) {
        ASSERT_GE(v, 2) << "pass " << w.pass;
      }
      if (previous) {
        const int step = v - value(*previous);
        const std::int64_t passes = w.pass - previous->pass;
        ASSERT_LE(std::abs(step), passes) << "pass " << w.pass;
        if (!passedTwo) {
          ASSERT_GE(step, 0) << "fell in pass " << w.pass << " before passing 2";
        }
        falls += step < 0;
        rises += step > 0;
      }
      passedTwo = passedTwo || v > 2;
      maximum = std::max(maximum, v);
      previous = w;
    }
    EXPECT_TRUE(passedTwo);
    EXPECT_GT(maximum, 10) << "the colour wanders";
    EXPECT_GT(falls, 100);
    EXPECT_GT(rises, 100);
  }

  // No pixel of colour 0 outside the texts' bars.
  int black = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) black += !InTextBar(x, y) && Pixel(x, y) == 0;
  }
  EXPECT_EQ(black, 0);
}

TEST(TitleScreenTest, TextsStandOnBarsOfColourZeroOverTheField) {
  HeadlessHost host(kStart);
  RunTitle(host, {{3.0, kLetter}});

  struct Text {
    int row, column;
    std::string_view text;
    int left, right, top;  // its bar in pixels
  };
  const Text texts[] = {{10, 4, kTitle, 24, 279, 72}, {12, 12, author::kTitleCredit, 88, 223, 88}};
  for (const Text& t : texts) {
    SCOPED_TRACE("row " + std::to_string(t.row));
    const test::ReadBack r = test::ReadText(t.row, t.column, static_cast<int>(t.text.size()));
    EXPECT_EQ(r.text, std::string(t.text));
    for (std::size_t i = 0; i < r.text.size(); ++i) {
      if (r.text[i] != ' ') {
        EXPECT_EQ(r.colors[i], 15) << "cell " << i;
      }
    }
    // The bar is exactly the text's cells: the field, never 0, touches it on
    // every side.
    for (int y = t.top; y < t.top + 8; ++y) {
      EXPECT_NE(Pixel(t.left - 1, y), 0);
      EXPECT_NE(Pixel(t.right + 1, y), 0);
      for (int x = t.left; x <= t.right; ++x) ASSERT_TRUE(Pixel(x, y) == 0 || Pixel(x, y) == 15);
    }
    for (int x = t.left; x <= t.right; ++x) {
      EXPECT_NE(Pixel(x, t.top - 1), 0);
      EXPECT_NE(Pixel(x, t.top + 8), 0);
    }
  }
}

}  // namespace
}  // namespace tropf
