// Modes, text grid and text output.
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "screen/internal.h"
#include "support/case_name.h"
#include "support/fixed6_oracle.h"
#include "support/screen_fixture.h"
#include "support/text_reader.h"

namespace tropf {
namespace {

using test::Cp;
using test::Mode12Test;
using test::ReadText;
using test::ScreenTest;

// The columns of each case hang together: rows times cellHeight gives the height (25 * 8 = 200, 30
// * 16 = 480), and columns times 8 gives the width.
TEST_F(ScreenTest, ModeTableSetsSizesGridsAndPages) {
  struct Case {
    int mode, width, height, colorMax, pages, columns, rows, cellHeight;
  };
  for (const Case c : {Case{7, 320, 200, 15, 8, 40, 25, 8}, Case{12, 640, 480, 15, 1, 80, 30, 16},
                       Case{13, 320, 200, 255, 1, 40, 25, 8}}) {
    SCOPED_TRACE(c.mode);
    SetScreenMode(c.mode);
    EXPECT_EQ(screenState.width, c.width);
    EXPECT_EQ(screenState.height, c.height);
    EXPECT_EQ(screenState.colorMax, c.colorMax);
    EXPECT_EQ(screenState.pageCount, c.pages);
    EXPECT_EQ(screenState.columns, c.columns);
    EXPECT_EQ(screenState.rows, c.rows);
    EXPECT_EQ(screenState.cellHeight, c.cellHeight);
    EXPECT_EQ(screenState.textColor, 15);
    EXPECT_EQ(screenState.cursorRow, 1);
    EXPECT_EQ(screenState.cursorColumn, 1);
  }
}

TEST_F(ScreenTest, PagesAreAlignedSoBlockCopiesStayFast) {
  SetScreenMode(7);
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(screenState.Page(p)) % 4096 % 64, 0u);
    // Pages lie a multiple of 4096 bytes apart, so each has the same offset within a 4096-byte
    // block as page 0 and shares its 64-byte alignment.
    EXPECT_EQ((screenState.Page(p) - screenState.Page(0)) % 4096, 0);
  }
}

// A page number out of the page memory is a fault of the services themselves:
// Debug builds stop there, release builds do not test it.
TEST_F(ScreenTest, PageOutsideThePageMemoryStopsADebugBuild) {
  SetScreenMode(7);
  // kMaxPages is the first number past the end. With NDEBUG defined gtest runs the statement in
  // this process and expects no death, so the pointer is only formed and dropped, never read
  // through.
  EXPECT_DEBUG_DEATH(static_cast<void>(screenState.Page(kMaxPages)), "");
}

TEST_F(ScreenTest, SameModeAgainKeepsEverything) {
  SetScreenMode(13);
  SetTextColor(200);
  SetDacColor(5, 1, 2, 3);
  Locate(7, 9);
  PrintText("x", false);
  // 64000 bytes are the whole 320 x 200 page. The copy is taken after the print, so a second mode
  // call that cleared the page would show.
  const std::vector<std::uint8_t> before(screenState.Page(0), screenState.Page(0) + 64000);
  SetScreenMode(13);
  EXPECT_EQ(std::vector<std::uint8_t>(screenState.Page(0), screenState.Page(0) + 64000), before);
  EXPECT_EQ(screenState.textColor, 200);
  EXPECT_EQ(screenState.palette[5], (Rgb{1, 2, 3}));
  EXPECT_EQ(screenState.cursorColumn, 10);
}

TEST_F(ScreenTest, ModeChangeResetsPalettePagesColourAndViewport) {
  SetScreenMode(13);
  SetDacColor(15, 63, 0, 0);
  SetTextColor(3);
  SetScreenMode(7);
  SetPages(2, 3);
  SetPixel(1, 1, 9);
  SetScreenMode(12);
  EXPECT_EQ(screenState.palette[15], (Rgb{63, 63, 63}));
  EXPECT_EQ(screenState.textColor, 15);
  EXPECT_EQ(screenState.activePage, 0);
  EXPECT_EQ(screenState.visiblePage, 0);
  EXPECT_FALSE(screenState.viewportSet);
  EXPECT_EQ(screenState.viewRight, 639);
  // The detour through mode 12 matters, since setting the mode already in force keeps the pages.
  // The pixel set at (1, 1) on page 2 lies at 1 * 320 + 1 = 321, the offset checked on all eight
  // pages.
  SetScreenMode(7);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(screenState.Page(p)[321], 0) << p;
}

TEST_F(ScreenTest, TextGridSixtyRowsClearsOnceAndKeepsColour) {
  SetScreenMode(12);
  SetTextColor(11);
  PrintText("abc", false);
  // Going from 30 to 60 rows halves the cell height, so the old text no longer fits the cells: the
  // page is cleared and the cursor goes home, while the text colour stays.
  SetTextGrid(80, 60);
  EXPECT_EQ(screenState.cellHeight, 8);
  EXPECT_EQ(screenState.textColor, 11);
  EXPECT_EQ(screenState.cursorColumn, 1);
  EXPECT_EQ(ReadText(1, 1, 3).text, "   ");
  PrintText("abc", false);
  SetTextGrid(80, 60);  // already in force: nothing happens
  EXPECT_EQ(ReadText(1, 1, 3).text, "abc");
  EXPECT_EQ(screenState.cursorColumn, 4);
}

TEST_F(Mode12Test, PrintTextDrawsWholeCellsInTheTextColour) {
  FillBox(0, 0, 639, 7, 4);  // something under the cells
  SetTextColor(14);
  Locate(1, 1);
  PrintText(Cp("Tschüß"), false);
  const auto r = ReadText(1, 1, 6);
  // Reading the text back also checks the cell backgrounds: had the 4 stayed around the ink, the
  // cells would hold two colours and read as no glyph.
  EXPECT_EQ(r.text, Cp("Tschüß"));
  for (const int c : r.colors) EXPECT_EQ(c, 14);
  // Cell backgrounds became 0; the pixels past the text stay as they were.
  EXPECT_EQ(screenState.Page(0)[7], 0);
  // Six cells of 8 pixels end at x = 47, so x = 48 is the first pixel the print must leave alone.
  EXPECT_EQ(screenState.Page(0)[6 * 8], 4);
}

// endColumn may be 81, one past the grid: after a full row the cursor waits there until the next
// character is printed.
struct PrintCase {
  const char* name;
  int column;             // cursor column before the print
  int length;             // text length
  int wantRow;            // row where the text starts
  int wantColumn;         // column where it starts
  int endRow, endColumn;  // cursor afterwards
  friend void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }
};

// Mode12Test has no parameter of its own, so WithParamInterface adds one and each case still
// starts from that fixture's 80 x 60 grid.
class PrintTextLayout : public Mode12Test, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTextLayout, LengthTestAndWrap) {
  const PrintCase c = GetParam();
  Locate(10, c.column);
  const std::string text(static_cast<std::size_t>(c.length), 'x');
  PrintText(text, false);
  EXPECT_EQ(ReadText(c.wantRow, c.wantColumn, 1).text, "x");
  // The blank cell on the left shows that the text did not start earlier. Column 1 has no such
  // neighbour, and ReadText throws for column 0.
  if (c.wantColumn > 1) {
    EXPECT_EQ(ReadText(c.wantRow, c.wantColumn - 1, 1).text, " ");
  }
  EXPECT_EQ(screenState.cursorRow, c.endRow);
  EXPECT_EQ(screenState.cursorColumn, c.endColumn);
}

// From column 71, ten characters end exactly at column 80; eleven would need column 81, so the
// whole text moves to row 11. From column 1 moving down gains nothing, so 85 characters break
// after 80 and the last five leave the cursor at column 6.
INSTANTIATE_TEST_SUITE_P(Cases, PrintTextLayout,
                         ::testing::Values(PrintCase{"fitsExactly", 71, 10, 10, 71, 10, 81},
                                           PrintCase{"oneTooLongMovesDown", 71, 11, 11, 1, 11, 12},
                                           PrintCase{"column1WrapsAtLastColumn", 1, 85, 10, 1, 11, 6},
                                           PrintCase{"shortFits", 5, 3, 10, 5, 10, 8}),
                         test::CaseName());

TEST_F(Mode12Test, CharacterAfterFullRowGoesToNextRow) {
  Locate(3, 78);
  PrintText("abc", false);
  EXPECT_EQ(screenState.cursorColumn, 81);
  PrintText("d", false);
  EXPECT_EQ(ReadText(4, 1, 1).text, "d");
}

TEST_F(Mode12Test, EmptyTextWithLineEndOnlyMovesDown) {
  Locate(5, 30);
  PrintText("", false);
  EXPECT_EQ(screenState.cursorColumn, 30);
  PrintText("", true);
  EXPECT_EQ(screenState.cursorRow, 6);
  EXPECT_EQ(screenState.cursorColumn, 1);
}

TEST_F(Mode12Test, LineEndOnNextToLastRowScrollsTextAreaButNotLastRow) {
  Locate(1, 1);
  PrintText("top", false);
  Locate(2, 1);
  PrintText("second", false);
  Locate(60, 1);
  PrintText("bottom", false);
  Locate(59, 1);
  // The line end scrolls rows 1 to 59 up by one: "second" moves from row 2 to 1 and this text from
  // row 59 to 58. The cursor stays on row 59, now blank, and row 60 is left out.
  PrintText("next-to-last", true);
  EXPECT_EQ(screenState.cursorRow, 59);
  EXPECT_EQ(ReadText(1, 1, 6).text, "second");
  EXPECT_EQ(ReadText(58, 1, 12).text, "next-to-last");
  EXPECT_EQ(ReadText(59, 1, 12).text, std::string(12, ' '));
  EXPECT_EQ(ReadText(60, 1, 6).text, "bottom");
  // From the last row the cursor goes to the next-to-last row, scrolling too.
  Locate(60, 10);
  PrintText("", true);
  EXPECT_EQ(screenState.cursorRow, 59);
  EXPECT_EQ(ReadText(57, 1, 12).text, "next-to-last");
  EXPECT_EQ(ReadText(60, 1, 6).text, "bottom");
}

TEST_F(Mode12Test, PrintNumberItems) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // A number that is not negative gets a space in the place of the sign, and each number ends with
  // a space, so -5 moves the cursor to column 4. The smallest value is written as a difference
  // because 2147483648 does not fit a 32-bit int.
  for (const Case c : {Case{0, " 0 "}, Case{17, " 17 "}, Case{-5, "-5 "}, Case{100000, " 100000 "},
                       Case{-2147483647 - 1, "-2147483648 "}}) {
    Locate(20, 1);
    PrintNumber(c.value);
    EXPECT_EQ(ReadText(20, 1, static_cast<int>(std::strlen(c.text))).text, c.text) << c.value;
    EXPECT_EQ(screenState.cursorColumn, 1 + static_cast<int>(std::strlen(c.text)));
  }
}

TEST(FormatFixed6, RoundsTheSixteenDigitValueAtTheSixthDecimal) {
  struct Case {
    float value;
    const char* text;
  };
  // Several literals are not the float they seem: 9.9999999f is exactly 10, and 0.0000005f and
  // 0.0000025f lie just below the halfway point, so they round down. A minus sign takes the place
  // of the leading zero, and a % marks a number with two digits before the point.
  for (const Case c : {Case{0.0f, " 0.000000"}, Case{4.0f, " 4.000000"}, Case{52.0f / 17.0f, " 3.058824"},
                       Case{3.14159265358979f, " 3.141593"}, Case{0.9999996f, " 1.000000"},
                       Case{9.9999999f, "%10.000000"}, Case{12.5f, " %12.500000"}, Case{1e-8f, " 0.000000"},
                       Case{0.0000005f, " 0.000000"}, Case{0.0000025f, " 0.000002"}, Case{-0.25f, " -.250000"}}) {
    std::string want = c.text;
    if (want[0] == '%') want = " " + want;
    EXPECT_EQ(FormatFixed6(c.value), want) << c.value;
  }
}

// Floats whose formatting turns on a rounding: halfway points at the sixth
// decimal, the edge of the whole numbers, where 16 digits stop being exact.
std::vector<float> Fixed6EdgeValues() {
  std::vector<float> values;
  for (const float centre : {0.0078125f, 5e-7f, 0.9999995f, 9.9999995f, 3.1415925f, 0x1p23f, 0x1p24f, 1e15f, 1e16f,
                             1e17f, 0x1p60f, 3.4028235e38f, 1.4e-45f}) {
    float v = centre;
    for (int i = 0; i < 64; ++i) v = std::nextafter(v, 0.0f);
    // Walks 64 floats below the centre, the centre and 64 above. At the ends of the range
    // nextafter stays put, so the smallest subnormal repeats 0 on the way down and the largest
    // float repeats infinity on the way up.
    for (int i = 0; i < 129; ++i, v = std::nextafter(v, INFINITY)) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  return values;
}

TEST(FormatFixed6, AgreesWithTheSixteenDigitRuleOverEveryKindOfFloat) {
  std::vector<float> values = Fixed6EdgeValues();
  // Every 4099th bit pattern: every exponent, subnormals, both signs,
  // infinities and NaNs.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
    // The counter has 64 bits so that it can pass 0xFFFFFFFF and end the loop; a 32-bit one would
    // wrap. memcpy then takes over the bits unchanged, where a cast would convert the number.
    const auto b = static_cast<std::uint32_t>(bits);
    float v = 0;
    std::memcpy(&v, &b, sizeof v);
    values.push_back(v);
  }
  values.push_back(INFINITY);
  values.push_back(-INFINITY);
  std::vector<std::string> wrong;
  for (const float v : values) {
    const std::string got = FormatFixed6(v), want = test::Fixed6Oracle(v);
    // Texts are compared, not floats, so NaNs can match too. Only the first five differences are
    // kept, which keeps the message short over about a million values.
    if (got != want && wrong.size() < 5) wrong.push_back(std::to_string(v) + ": " + got + " instead of " + want);
  }
  EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

// Every glyph in every colour of every grid, all over the grid (the last
// column and the last row included), in runs of 1 to 7 cells: the fast cell
// paths leave the page the general one leaves.
TEST_F(ScreenTest, FastCellPathsDrawWhatTheGeneralPathDraws) {
  struct Grid {
    int mode, columns, rows;
  };
  for (const Grid g : {Grid{7, 40, 25}, Grid{12, 80, 30}, Grid{12, 80, 60}, Grid{13, 40, 25}}) {
    SCOPED_TRACE(testing::Message() << "mode " << g.mode << " " << g.columns << "x" << g.rows);
    SetScreenMode(g.mode);
    SetTextGrid(g.columns, g.rows);
    const std::size_t bytes =
        static_cast<std::size_t>(screenState.width) * static_cast<std::size_t>(screenState.height);
    std::uint8_t* const page = screenState.Page(0);
    std::vector<std::uint8_t> general(bytes);
    int mismatches = 0;
    for (int color = 0; color <= screenState.colorMax; ++color) {
      SetTextColor(color);
      for (int pass = 0; pass < 2; ++pass) {
        // Both passes start from the same pattern, so a pixel that one path skips or wrongly
        // overwrites shows in the comparison.
        for (std::size_t i = 0; i < bytes; ++i) page[i] = static_cast<std::uint8_t>(i * 7 + 3);  // something under
        // Glyph and run restart alike in both passes, so both draw the same texts in the same
        // places.
        int glyph = color;
        int run = 1;
        for (int row = 1; row <= g.rows; ++row) {
          for (int column = 1; column <= g.columns; column += run, run = run % 7 + 1) {
            std::string text;
            // The run is cut at the last column, so no text has to wrap and glyph advances only
            // for cells drawn.
            for (int k = 0; k < run && column + k <= g.columns; ++k) text += static_cast<char>(glyph++ % 256);
            Locate(row, column);
            if (pass == 0) {
              detail::DrawCellsAnyHeight(text);
            } else {
              detail::DrawCells(text);
            }
          }
        }
        if (pass == 0) std::memcpy(general.data(), page, bytes);
      }
      if (std::memcmp(general.data(), page, bytes) != 0) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << "colours whose cells differ";
  }
}

TEST_F(Mode12Test, PrintFormattedEndsTheLine) {
  Locate(20, 56);
  PrintFormatted(" #.######", 52.0f / 17.0f);
  EXPECT_EQ(ReadText(20, 56, 9).text, " 3.058824");
  EXPECT_EQ(screenState.cursorRow, 21);
  EXPECT_EQ(screenState.cursorColumn, 1);
}

TEST_F(Mode12Test, ClearScreenInsideAViewportKeepsCursorAndOutside) {
  FillBox(0, 0, 639, 479, 3);
  Locate(5, 5);
  SetViewport(10, 74, 639, 479);
  ClearScreen();
  // The three pixels sit at the viewport's corner: the first inside it, then its neighbours to the
  // left and above, which must keep colour 3.
  EXPECT_EQ(screenState.Page(0)[74 * 640 + 10], 0);
  EXPECT_EQ(screenState.Page(0)[74 * 640 + 9], 3);
  EXPECT_EQ(screenState.Page(0)[73 * 640 + 10], 3);
  EXPECT_EQ(screenState.cursorRow, 5);
  ResetViewport();
  ClearScreen();
  EXPECT_EQ(screenState.Page(0)[0], 0);
  EXPECT_EQ(screenState.cursorRow, 1);
}

TEST_F(ScreenTest, OutOfRangeArgumentsStop) {
  // True only for a ServiceStop with this message. No stop or another message gives false, and an
  // exception of another type leaves the lambda and fails the test.
  const auto stops = [](auto call) {
    try {
      call();
    } catch (const ServiceStop& s) {
      return s.message == Cp("Unzulässiger Funktionsaufruf");
    }
    return false;
  };
  EXPECT_TRUE(stops([] { SetScreenMode(9); }));
  EXPECT_TRUE(stops([] { PrintText("x", false); }));  // no graphics mode yet
  SetScreenMode(12);
  EXPECT_TRUE(stops([] { SetTextGrid(80, 50); }));
  EXPECT_TRUE(stops([] { SetTextColor(16); }));
  EXPECT_TRUE(stops([] { SetTextColor(-1); }));
  EXPECT_TRUE(stops([] { Locate(0, 1); }));
  // Row 31 is off the grid only because the refused SetTextGrid(80, 50) left the 30 rows in force.
  EXPECT_TRUE(stops([] { Locate(31, 1); }));
  EXPECT_TRUE(stops([] { Locate(1, 81); }));
  EXPECT_TRUE(stops([] { PrintFormatted("##.##", 1.0f); }));
  SetScreenMode(13);
  // The limit follows the mode: 255 is the highest colour in mode 13, while mode 12 refused 16.
  EXPECT_FALSE(stops([] { SetTextColor(255); }));
  EXPECT_TRUE(stops([] { SetTextGrid(80, 60); }));
}

}  // namespace
}  // namespace tropf
