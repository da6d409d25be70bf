/*
 * Recovers text from pixels: ReadText checks the mode, page and range, then has ReadCell turn each
 * 8-pixel-wide cell into a bit pattern and look that up in the font in force. TextAt and
 * ReadRowUtf8 build on it and convert to UTF-8. The layout comes from the live screenState, so the
 * font and grid must still be those the text was printed with.
 */
#include "support/text_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "screen/screen.h"

namespace tropf::test {

namespace {

// The characters beyond ASCII that the program prints. A constant of its own:
// clang 14 crashes when this literal stands inside the lambda below, whose call
// it tries to evaluate while compiling.
constexpr auto kProgramCharacters = "äöüß│└─█▀▄"_cp437;

// The order in which bytes are tried against a cell: printable ASCII, then the
// program's other characters, then every remaining byte from the lowest.
const std::array<std::uint8_t, 256>& CandidateOrder() {
  // Built once, on first use. Since add skips bytes already taken, the last pass fills in just the
  // gaps, n ends at 256 and each byte stands in the order once.
  static const std::array<std::uint8_t, 256> order = [] {
    std::array<std::uint8_t, 256> o{};
    std::array<bool, 256> taken{};
    std::size_t n = 0;
    const auto add = [&](int b) {
      if (!taken[static_cast<std::size_t>(b)]) {
        taken[static_cast<std::size_t>(b)] = true;
        o[n++] = static_cast<std::uint8_t>(b);
      }
    };
    for (int b = 0x20; b <= 0x7E; ++b) add(b);
    for (const char c : kProgramCharacters.view()) add(static_cast<unsigned char>(c));
    for (int b = 0; b < 256; ++b) add(b);
    return o;
  }();
  return order;
}

// The defaults are the answer for an unreadable cell, returned as {}.
struct Cell {
  std::uint8_t ch = 0;
  int color = -1;
};

Cell ReadCell(const std::uint8_t* page, int row, int column) {
  const ScreenState& s = screenState;
  const int h = s.cellHeight;
  // Room for 32 rows, the tallest cell ReadText lets through.
  std::array<std::uint8_t, 32> bits{};
  int color = 0;
  // With 8-row cells on a page 640 wide, row 3, column 10 starts at 16 * 640 + 72 = 10312.
  const std::uint8_t* p = page + static_cast<std::size_t>((row - 1) * h) * static_cast<std::size_t>(s.width) +
                          static_cast<std::size_t>(8 * (column - 1));
  for (int y = 0; y < h; ++y, p += s.width) {
    for (int x = 0; x < 8; ++x) {
      const int v = p[x];
      if (v == 0) continue;
      if (color != 0 && v != color) return {};
      color = v;
      bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  if (color == 0) return {' ', 0};
  for (const std::uint8_t b : CandidateOrder()) {
    // The font holds h bytes per glyph, one per row with bit 7 leftmost, the layout in which bits
    // was built.
    if (std::memcmp(s.font + static_cast<std::size_t>(b) * static_cast<std::size_t>(h), bits.data(),
                    static_cast<std::size_t>(h)) == 0) {
      return {b, color};
    }
  }
  return {};
}

}  // namespace

ReadBack ReadText(int row, int column, int length, int page) {
  const ScreenState& s = screenState;
  if (s.mode == 0 || s.font == nullptr || s.cellHeight <= 0 || s.cellHeight > 32) {
    throw std::logic_error("ReadText: no graphics mode with a text grid is in force");
  }
  if (page == -1) page = s.activePage;
  if (page < 0 || page >= s.pageCount) {
    throw std::out_of_range("ReadText: page " + std::to_string(page) + " does not exist in mode " +
                            std::to_string(s.mode));
  }
  // A length of 0 passes and reads nothing; with 80 columns, column 78 allows at most 3 cells.
  if (row < 1 || row > s.rows || column < 1 || length < 0 || column + length - 1 > s.columns) {
    throw std::out_of_range("ReadText: cells (" + std::to_string(row) + ", " + std::to_string(column) + ") + " +
                            std::to_string(length) + " lie outside the " + std::to_string(s.columns) + "x" +
                            std::to_string(s.rows) + " grid");
  }
  ReadBack r;
  r.text.reserve(static_cast<std::size_t>(length));
  r.colors.reserve(static_cast<std::size_t>(length));
  const std::uint8_t* pixels = s.Page(page);
  for (int c = column; c < column + length; ++c) {
    const Cell cell = ReadCell(pixels, row, c);
    r.text += static_cast<char>(cell.ch);
    r.colors.push_back(cell.color);
  }
  return r;
}

std::string TextAt(int row, int column, int length) {
  const ReadBack r = ReadText(row, column, length);
  std::string out;
  // Converted byte by byte; the result can be longer in bytes than length.
  for (const char c : r.text) out += c == '\0' ? std::string("\xEF\xBF\xBD") : Cp437ToUtf8(std::string(1, c));
  return out;
}

std::string ReadRowUtf8(int row) {
  std::string text = TextAt(row, 1, screenState.columns);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Pixels are compared as bytes, so color must lie in 0 to 255.
int CountPixels(const std::vector<std::uint8_t>& page, int color) {
  return static_cast<int>(std::count(page.begin(), page.end(), static_cast<std::uint8_t>(color)));
}

}  // namespace tropf::test
