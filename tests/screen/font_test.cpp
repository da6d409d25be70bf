// The glyph tables rasterised at build time: known shapes of both fonts.
#include "screen/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.h"
#include "support/case_name.h"

namespace tropf {
namespace {

struct FontCase {
  const char* name;
  const std::uint8_t* glyphs;
  std::size_t height;
  std::size_t upperHalfRows;  // rows of "▀"; "▄" fills the rest of the cell
  friend void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }
};

const FontCase kFonts[] = {
    {"Cga8x8", &kFont8x8[0][0], 8, 4},
    // The VGA 8x16 set splits its half blocks at row 7, not row 8.
    {"Vga8x16", &kFont8x16[0][0], 16, 7},
};

std::vector<std::uint8_t> Glyph(const FontCase& f, std::uint8_t b) {
  const std::uint8_t* g = f.glyphs + static_cast<std::size_t>(b) * f.height;
  return {g, g + f.height};
}

std::uint8_t Byte(std::string_view cp437) { return static_cast<std::uint8_t>(cp437.at(0)); }

class FontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontTest, BlocksAndBoxLinesHaveTheirShapes) {
  const FontCase& f = GetParam();
  const std::size_t h = f.height;
  std::vector<std::uint8_t> full(h, 0xFF), upper(h, 0x00), lower(h, 0xFF), bar(h, 0x18);
  for (std::size_t r = 0; r < f.upperHalfRows; ++r) {
    upper[r] = 0xFF;
    lower[r] = 0x00;
  }
  EXPECT_EQ(Glyph(f, Byte("█"_cp437)), full);
  EXPECT_EQ(Glyph(f, Byte("▀"_cp437)), upper);
  EXPECT_EQ(Glyph(f, Byte("▄"_cp437)), lower);
  EXPECT_EQ(Glyph(f, Byte("│"_cp437)), bar);  // columns 3 and 4

  // "─" is one horizontal line across the whole cell, "└" joins the upper
  // half of "│" to the right half of "─" on the same row.
  const std::vector<std::uint8_t> dash = Glyph(f, Byte("─"_cp437));
  const std::vector<std::uint8_t> corner = Glyph(f, Byte("└"_cp437));
  int lineRows = 0;
  for (std::size_t r = 0; r < h; ++r) {
    ASSERT_TRUE(dash[r] == 0x00 || dash[r] == 0xFF) << "row " << r;
    if (dash[r] == 0xFF) {
      ++lineRows;
      EXPECT_EQ(corner[r], 0x1F) << "row " << r;
    }
  }
  EXPECT_GE(lineRows, 1);
  EXPECT_EQ(corner[0], 0x18);
  EXPECT_EQ(corner[h - 1], 0x00);
}

TEST_P(FontTest, BlankCellsAreEmptyAndEveryOtherGlyphIsDistinct) {
  const FontCase& f = GetParam();
  const std::vector<std::uint8_t> empty(f.height, 0);
  std::set<std::vector<std::uint8_t>> seen;
  for (int b = 0; b < 256; ++b) {
    const std::vector<std::uint8_t> g = Glyph(f, static_cast<std::uint8_t>(b));
    if (b == 0x00 || b == 0x20 || b == 0xFF) {
      EXPECT_EQ(g, empty) << "byte " << b;
    } else {
      EXPECT_NE(g, empty) << "byte " << b;
      EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " looks like an earlier one";
    }
  }
}

TEST_P(FontTest, LettersSitOnTheBaselineAndDescendersGoBelow) {
  // In both sets the last row of "_" is below the last row of "E", and "g"
  // reaches below "E" too: a glyph placed a row off would break this.
  const FontCase& f = GetParam();
  const auto lastInkRow = [&](std::string_view ch) {
    const std::vector<std::uint8_t> g = Glyph(f, Byte(ch));
    int last = -1;
    for (std::size_t r = 0; r < f.height; ++r) {
      if (g[r] != 0) last = static_cast<int>(r);
    }
    return last;
  };
  const int baseline = f.height == 8 ? 6 : 11;  // last row of a capital letter
  EXPECT_EQ(lastInkRow("E"), baseline);
  EXPECT_EQ(lastInkRow("ä"_cp437), baseline);
  EXPECT_GT(lastInkRow("g"), baseline);
  EXPECT_GT(lastInkRow("_"), baseline);
}

INSTANTIATE_TEST_SUITE_P(BothFonts, FontTest, ::testing::ValuesIn(kFonts), test::CaseName());

}  // namespace
}  // namespace tropf
