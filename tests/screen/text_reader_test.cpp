// The test helper that reads printed text back from a page.
#include "support/text_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"

namespace tropf::test {
namespace {

// PrintTo makes gtest show a failing case by its name instead of its raw bytes. The name also
// becomes the suffix of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct GridCase {
  const char* name;
  int mode, columns, rows;
  friend void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }
};

// Mode 12 stands twice because its cell height follows the grid: 480 lines give 8-line cells with
// 60 rows and 16-line cells with 30.
const GridCase kGrids[] = {
    {"Mode12Rows60", 12, 80, 60},
    {"Mode12Rows30", 12, 80, 30},
    {"Mode7", 7, 40, 25},
    {"Mode13", 13, 40, 25},
};

class TextReaderTest : public ::testing::TestWithParam<GridCase> {
 protected:
  void SetUp() override {
    StartScreenServices(host_);
    SetScreenMode(GetParam().mode);
    if (GetParam().mode == 12) SetTextGrid(GetParam().columns, GetParam().rows);
  }

  // Draws byte b's glyph into a cell by hand, as the text output would.
  static void DrawGlyph(int page, int row, int column, std::uint8_t b, int color) {
    const ScreenState& s = screenState;
    // The font stores one byte per pixel line, cellHeight bytes a glyph, so 'A' (65) starts at
    // byte 520 with 8-line cells.
    const std::uint8_t* glyph = s.font + static_cast<std::size_t>(b) * static_cast<std::size_t>(s.cellHeight);
    for (int y = 0; y < s.cellHeight; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool ink = (glyph[y] >> (7 - x)) & 1;
        Pixel(page, row, column, x, y) = static_cast<std::uint8_t>(ink ? color : 0);
      }
    }
  }
  static std::uint8_t& Pixel(int page, int row, int column, int x, int y) {
    const ScreenState& s = screenState;
    // Rows and columns count from 1, x and y from 0: in mode 12 with 16-line cells, row 2, column
    // 3 starts at 16 * 640 + 16 = 10256.
    return s.Page(page)[((row - 1) * s.cellHeight + y) * s.width + 8 * (column - 1) + x];
  }

  HeadlessHost host_;
};

TEST_P(TextReaderTest, ReadsEveryGlyphDrawnByHand) {
  const int columns = screenState.columns;
  for (int b = 0; b < 256; ++b)
    DrawGlyph(0, 1 + b / columns, 1 + b % columns, static_cast<std::uint8_t>(b), 1 + b % 15);
  for (int b = 0; b < 256; ++b) {
    const ReadBack r = ReadText(1 + b / columns, 1 + b % columns, 1);
    // These three glyphs have no ink, so nothing tells them apart on the page: the reader reports
    // a space of colour 0.
    const bool blank = b == 0x00 || b == 0x20 || b == 0xFF;
    EXPECT_EQ(static_cast<unsigned char>(r.text.at(0)), blank ? 0x20 : b) << "byte " << b;
    EXPECT_EQ(r.colors.at(0), blank ? 0 : 1 + b % 15) << "byte " << b;
  }
}

TEST_P(TextReaderTest, MarksCellsThatAreNoGlyph) {
  DrawGlyph(0, 2, 1, 'A', 14);
  DrawGlyph(0, 2, 2, 'B', 14);
  Pixel(0, 2, 2, 0, 0) = 12;  // a second colour in the cell
  DrawGlyph(0, 2, 3, 'C', 14);
  // Flips the pixel between 0 and the ink colour 14, so this cell fails by its shape alone, not by
  // a second colour.
  std::uint8_t& corner = Pixel(0, 2, 3, 7, 0);
  corner = corner != 0 ? 0 : 14;  // one pixel more or less: no glyph has this shape
  DrawGlyph(0, 2, 4, '.', 10);
  const ReadBack r = ReadText(2, 1, 5);
  // The length 5 is needed because the unreadable cells are zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(r.text, std::string("A\0\0. ", 5));
  EXPECT_EQ(r.colors, (std::vector<int>{14, -1, -1, 10, 0}));
  EXPECT_EQ(ReadRowUtf8(2), "A\xEF\xBF\xBD\xEF\xBF\xBD.");
}

TEST_P(TextReaderTest, ReadsPrintedText) {
  SetTextColor(11);
  Locate(3, 5);
  PrintText("Größe █▀▄│└─"_cp437, false);
  const ReadBack r = ReadText(3, 5, 12);
  EXPECT_EQ(r.text, "Größe █▀▄│└─"_cp437.str());
  EXPECT_EQ(r.colors, (std::vector<int>{11, 11, 11, 11, 11, 0, 11, 11, 11, 11, 11, 11}));
  EXPECT_EQ(ReadRowUtf8(3), "    Größe █▀▄│└─");
  EXPECT_EQ(ReadRowUtf8(4), "");
}

TEST_P(TextReaderTest, RefusesCellsOffTheGridAndMissingPages) {
  const int rows = screenState.rows, columns = screenState.columns;
  EXPECT_NO_THROW(ReadText(rows, 1, columns));
  EXPECT_THROW(ReadText(0, 1, 1), std::out_of_range);
  EXPECT_THROW(ReadText(rows + 1, 1, 1), std::out_of_range);
  EXPECT_THROW(ReadText(1, 0, 1), std::out_of_range);
  // The last column is itself on the grid; it is the second cell that falls off.
  EXPECT_THROW(ReadText(1, columns, 2), std::out_of_range);
  EXPECT_THROW(ReadText(1, 1, 1, screenState.pageCount), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Grids, TextReaderTest, ::testing::ValuesIn(kGrids),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(TextReaderPagesTest, ReadsTheActivePageOrTheOneAsked) {
  HeadlessHost host;
  StartScreenServices(host);
  SetScreenMode(7);
  // Page 3 becomes the active page and page 0 the visible one, so a reader that took the visible
  // page would find blanks.
  SetPages(3, 0);
  PrintText("Seite 3"_cp437, false);
  EXPECT_EQ(ReadText(1, 1, 7).text, "Seite 3");
  EXPECT_EQ(ReadText(1, 1, 7, 3).text, "Seite 3");
  EXPECT_EQ(ReadText(1, 1, 7, 0).text, "       ");
}

TEST(TextReaderPagesTest, NeedsAGraphicsMode) {
  HeadlessHost host;
  StartScreenServices(host);
  EXPECT_THROW(ReadText(1, 1, 1), std::logic_error);
}

}  // namespace
}  // namespace tropf::test
