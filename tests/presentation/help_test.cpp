// The help page: its text, colours and frame, and the wait that ends it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "presentation/presentation.h"
#include "screen/headless/headless_host.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "support/case_name.h"
#include "support/scenario.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::ReadRowUtf8;
using test::ReadText;

constexpr int kYellow = 14;

// The page as it must read, by row (UTF-8); rows not listed stay empty.
struct PageLine {
  int row;
  const char* text;
};
constexpr PageLine kPage[] = {
    {12, "        --------------Funktionsweise des Tropfmeisters:--------------"},
    {16, "  Dieses Brolix-Programm dient dazu die Kreiszahl Pi zu berechnen und"},
    {17, "  benutzt dabei das Monte-Carlo Annäherungsverfahren."},
    {19, "  1. Das Programmm zeichnet ein Quadrat mit Innenkreis."},
    {20, "  2. Eine einstellbare Anzahl von Pixeln (=Tropfen) werden mit Hilfe des"},
    {21, "     Zufallsgenerators in das Quadrat gesetzt."},
    {22, "  3. Das Programm überprüft, ob der gefallene Tropfen im Kreis liegt oder"},
    {23, "     außerhalb."},
    {24, "      - Tropfenzahl im Kreis = k"},
    {25, "      - Zahl der insgesamt gefallenen Tropfen im Quadrat = n"},
    {26, "  4. Durch die Formel Pi=4*k/n wird Pi bestimmt."},
    {28, "  Anmerkung:"},
    {29, "  Da es (fast) unmöglich ist, einen 100% Zufallsgenerator auf einem Computer"},
    {30, "  zu programmieren, wird es meinem Programm natürlich nicht gelingen die"},
    {31, "  Kreistzahl Pi sehr exakt zu bestimmen."},
    {32, "  Wenn man genau darauf achtet kann man sogar ein Muster in den (zufällig)"},
    {33, "  gesetzten Pixeln erkennen."},
    {36, "  ___________________________________________________________________________"},
    {38, "    Verbeserungsvorschläge und Kommentare an    : info@pi.example"},
    {40, "    Wennn Sie mehr über die Programmiersprache"},
    {41, "    Brolix wissen möchten, dann besuchen Sie"},
    {42, "    meine Homepage                              : www.tropfmeister.test"},
    {43, "  ___________________________________________________________________________"},
    {47, "    --------Viel Spaß mit dem Tropfmeister wünscht Zandrilumex ! ---------"},
};
constexpr const char* kClosing = " ............. zurück mit beliebiger Taste  ";

// The text colour of a printed (non-blank) cell: the addresses after the
// colons in light blue, everything else in light green.
int ExpectedColor(int row, int column) {
  if ((row == 38 && column >= 50 && column <= 65) || (row == 42 && column >= 50 && column <= 71)) return 9;
  return 10;
}

std::string Cp437(const char* utf8) { return Utf8ToCp437(utf8).value(); }

// Row `row` of the page as code page 437, 80 cells.
std::string ExpectedRow(int row) {
  std::string text;
  for (const PageLine& line : kPage) {
    if (line.row == row) text = Cp437(line.text);
  }
  text.resize(80, ' ');
  return text;
}

bool OnBox(int x, int y) {
  const bool vertical = (x == 4 || x == 626) && y >= 12 && y <= 478;
  const bool horizontal = (y == 12 || y == 478) && x >= 4 && x <= 626;
  return vertical || horizontal;
}

std::uint8_t Pixel(int x, int y) { return screenState.Page(0)[y * screenState.width + x]; }

// Mode 12 with the 80 by 60 grid and the board's viewport in force, as during
// a run, with something on the screen that the page must clear away.
class HelpPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartScreenServices(host);
    SetScreenMode(12);
    SetTextGrid(80, 60);
    SetTextColor(11);
    Locate(60, 1);
    PrintText("Pi = 3.141593"_cp437, false);
    SetViewport(10, 74, 639, 479);
    FillBox(0, 0, 629, 405, 5);
    drawnFrom = host.ProgramSeconds();
  }

  HeadlessHost host;
  double drawnFrom = 0;
};

TEST_F(HelpPageTest, PageReadsAsTheTableInItsColours) {
  host.Key(drawnFrom + 1.0, KeyCode{'x', 0});
  HelpPage();

  // Row 1 is above the frame; rows 3 to 59 hold the frame's sides in columns 1
  // and 79, so their text is read in between (no line reaches column 79).
  EXPECT_EQ(ReadText(1, 1, 80).text, std::string(80, ' ')) << ReadRowUtf8(1);
  for (int row = 3; row <= 59; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string expected = ExpectedRow(row);
    const test::ReadBack got = ReadText(row, 2, 77);
    EXPECT_EQ(got.text, expected.substr(1, 77)) << ReadRowUtf8(row);
    EXPECT_EQ(ReadText(row, 80, 1).text, " ");
    for (int column = 2; column <= 78; ++column) {
      const char ch = expected[static_cast<std::size_t>(column - 1)];
      const int color = got.colors[static_cast<std::size_t>(column - 2)];
      if (ch != ' ') {
        EXPECT_EQ(color, ExpectedColor(row, column)) << "column " << column;
      }
    }
  }

  const test::ReadBack closing = ReadText(60, 30, 44);
  EXPECT_EQ(closing.text, Cp437(kClosing)) << ReadRowUtf8(60);
  for (std::size_t i = 0; i < closing.text.size(); ++i) {
    if (closing.text[i] != ' ') {
      EXPECT_EQ(closing.colors[i], kYellow);
    }
  }

  // What the caller finds: no viewport, yellow text, the cursor behind the
  // closing line and nothing scrolled.
  EXPECT_FALSE(screenState.viewportSet);
  EXPECT_EQ(screenState.textColor, kYellow);
  EXPECT_EQ(screenState.cursorRow, 60);
  EXPECT_EQ(screenState.cursorColumn, 74);
  EXPECT_EQ(screenState.scrollCount, 0u);
}

TEST_F(HelpPageTest, FrameIsTheYellowBoxWithTheClosingLineCutIntoItsBottomEdge) {
  host.Key(drawnFrom + 1.0, KeyCode{'x', 0});
  HelpPage();

  // Above the last text row, yellow is the box's outline and nothing else; the
  // whole screen was cleared first (no magenta of the viewport, no old text):
  // only the page's own colours are left.
  int foreign = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int c = Pixel(x, y);
      foreign += c != 0 && c != 9 && c != 10 && c != kYellow;
      if (y >= 472) continue;
      ASSERT_EQ(Pixel(x, y) == kYellow, OnBox(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(foreign, 0);

  // In the last row, outside the closing line's cells (pixel columns 232 to
  // 583), yellow is again only the box; the cells themselves read back as the
  // line, so the edge is gone from them.
  for (int y = 472; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x >= 232 && x <= 583) continue;
      ASSERT_EQ(Pixel(x, y) == kYellow, OnBox(x, y)) << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(Pixel(231, 478), kYellow);
  EXPECT_EQ(Pixel(584, 478), kYellow);
  EXPECT_EQ(ReadText(60, 30, 44).text, Cp437(kClosing));
  // The blanks at columns 30 and 44 leave the edge open there.
  for (const int x : {232, 239, 344, 351}) EXPECT_EQ(Pixel(x, 478), 0) << "pixel column " << x;
}

struct WaitCase {
  const char* name;
  std::vector<KeyCode> waitingBefore;  // in the buffer when the page is called
  std::vector<KeyCode> whileDrawing;   // pressed just after the page has begun
  std::optional<KeyCode> key;          // pressed at 2 s; a modifier alone when empty
  std::vector<KeyCode> leftInBuffer;
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class HelpPageWaitTest : public HelpPageTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(HelpPageWaitTest, OnlyAKeyGoingDownDuringTheWaitEndsItAndStaysPending) {
  const WaitCase& c = GetParam();
  for (const KeyCode& k : c.waitingBefore) PushKey(k);
  for (const KeyCode& k : c.whileDrawing) host.Key(drawnFrom + 0.001, k);
  const double keyAt = drawnFrom + 2.0;
  if (c.key) {
    host.Key(keyAt, *c.key);
  } else {
    host.KeyDown(keyAt);
  }
  std::optional<int> colorWhenDelivered;
  const std::uint64_t downsBefore = screenState.keyDowns;
  host.SetSyncHook([&] {
    if (!colorWhenDelivered && screenState.keyDowns > downsBefore) colorWhenDelivered = screenState.textColor;
  });

  HelpPage();
  host.SetSyncHook(nullptr);

  // The early keys arrived while the page was still being written (in its
  // green, before the yellow frame), and did not end it: the page lasted until
  // the key at 2 s.
  if (!c.whileDrawing.empty()) {
    ASSERT_TRUE(colorWhenDelivered.has_value());
    EXPECT_EQ(*colorWhenDelivered, 10);
  }
  EXPECT_GE(host.ProgramSeconds(), keyAt);
  EXPECT_LT(host.ProgramSeconds(), keyAt + 0.01);

  std::vector<KeyCode> left;
  for (std::string k = PollKey(); !k.empty(); k = PollKey()) {
    left.push_back(k.size() == 1 ? KeyCode{static_cast<std::uint8_t>(k[0]), 0}
                                 : KeyCode{0, static_cast<std::uint8_t>(k[1])});
  }
  EXPECT_EQ(left, c.leftInBuffer);
}

const KeyCode kF1{0, scan::kF1};
const KeyCode kF2{0, 60};
const KeyCode kEsc{27, 0};

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpPageWaitTest,
    ::testing::Values(
        WaitCase{"Letter", {}, {}, KeyCode{'a', 0}, {KeyCode{'a', 0}}}, WaitCase{"Escape", {}, {}, kEsc, {kEsc}},
        WaitCase{"FunctionKey", {}, {}, kF1, {kF1}}, WaitCase{"ShiftAloneLeavesNothing", {}, {}, std::nullopt, {}},
        WaitCase{
            "KeysWhileDrawing", {}, {KeyCode{'q', 0}, kF2}, KeyCode{'z', 0}, {KeyCode{'q', 0}, kF2, KeyCode{'z', 0}}},
        WaitCase{"KeyAlreadyWaiting", {KeyCode{'w', 0}}, {}, std::nullopt, {KeyCode{'w', 0}}}),
    test::CaseName());

// F1 in a run opens the page; Esc, which leaves it like any key, goes on to a
// fresh run: the next subtitle takes it, so it does not say farewell.
TEST(HelpPageInARunTest, EscapeLeavesThePageForANewRun) {
  test::Scenario s;
  test::StepLog log;
  log.Attach(s);
  std::string shownRow;
  int frameColor = -1;
  s.onSync = [&] {
    if (shownRow.empty() && s.Seconds() >= 6.0) {
      shownRow = test::TextAt(12, 2, 68);  // inside the frame
      frameColor = Pixel(4, 12);
    }
  };
  s.PastTitle().Key(5, "F1").Key(6, "Esc").Quit(12);
  EXPECT_EQ(s.Run(), 0);

  EXPECT_EQ(shownRow, std::string(kPage[0].text).substr(1));
  EXPECT_EQ(frameColor, kYellow);
  ASSERT_EQ(log.Count(Step::Help), 1);
  EXPECT_EQ(log.Count(Step::Farewell), 0);
  const std::vector<double> restarts = log.Times(Step::RestartRun);
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_GE(restarts[1], 6.0);
  const std::vector<std::int32_t> runs = log.DropsPerRun();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_GT(runs[1], 100) << "the new run goes on dropping";
  EXPECT_EQ(screenState.mode, 12);
}

}  // namespace
}  // namespace tropf
