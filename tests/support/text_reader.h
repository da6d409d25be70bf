// Reads text back from a page of the screen by matching its character cells
// against the glyphs of the current font, so tests can check what the program
// printed where, and in which colour; and counts a page's pixels by colour.
//
//   const ReadBack r = ReadText(3, 10, 5);  // row 3, columns 10 to 14
//   EXPECT_EQ(r.text, "Größe"_cp437.str());
//   EXPECT_EQ(r.colors[0], 14);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tropf::test {

// One byte and one colour per cell read.
//  - A blank cell (every pixel 0) reads as ' ' with colour 0.
//  - A cell whose pixels are 0 or one colour c, in the pattern of a glyph of
//    the current font, reads as that glyph's code page 437 byte with colour c.
//  - Any other cell (two different non-zero colours, or no matching glyph)
//    reads as '\0' with colour -1; no text of the program contains '\0'.
struct ReadBack {
  std::string text;         // code page 437
  std::vector<int> colors;  // one per cell
};

// Cells (row, column) to (row, column + length - 1) of page `page` (-1: the
// active page) in the current mode's text grid, counted from 1. Throws
// std::logic_error outside a graphics mode and std::out_of_range for cells off
// the grid or a page the mode does not have.
//
// Glyphs that look alike: when several bytes share one bit pattern, the
// reader gives, in this order of preference, printable ASCII (0x20 to 0x7E),
// then the other characters of the program's texts (ä ö ü ß │ └ ─ █ ▀ ▄), then
// the lowest byte. With the fonts the program carries only the blank cell is
// shared (0x00, 0x20 and 0xFF), which therefore reads as ' '.
ReadBack ReadText(int row, int column, int length, int page = -1);

// Cells (row, column) .. (row, column + length - 1) of the active page as
// UTF-8; an unreadable cell shows as U+FFFD.
std::string TextAt(int row, int column, int length);

// The whole row as TextAt reads it, trailing blanks trimmed, for readable
// failure messages.
std::string ReadRowUtf8(int row);

// Pixels of colour number `color` in a copy of a page.
int CountPixels(const std::vector<std::uint8_t>& page, int color);

}  // namespace tropf::test
