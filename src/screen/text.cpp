// Screen modes, the text grid and text output.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "screen/font.h"
#include "screen/internal.h"

namespace tropf {

namespace {

struct ModeInfo {
  int mode, width, height, colorMax, pages, columns, rows;
};

constexpr ModeInfo kModes[] = {
    {7, 320, 200, 15, 8, 40, 25},
    {12, 640, 480, 15, 1, 80, 30},
    {13, 320, 200, 255, 1, 40, 25},
};

const ModeInfo* FindMode(int mode) {
  for (const ModeInfo& m : kModes) {
    if (m.mode == mode) return &m;
  }
  return nullptr;
}

void SelectGrid(int columns, int rows) {
  ScreenState& s = screenState;
  s.columns = columns;
  s.rows = rows;
  s.cellHeight = s.height / rows;
  s.font = s.cellHeight == 16 ? &kFont8x16[0][0] : &kFont8x8[0][0];
}

void ClearAllPages() {
  ScreenState& s = screenState;
  const std::size_t bytes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
  for (int p = 0; p < s.pageCount; ++p) std::memset(s.Page(p), 0, bytes);
  Charge(charge::kModeSet + static_cast<std::int64_t>(bytes) * s.pageCount * charge::kBlockPixel);
}

void HomeCursor() {
  screenState.cursorRow = 1;
  screenState.cursorColumn = 1;
}

// Eight pixels of a glyph row: bit 7 of the row is the leftmost byte.
struct RowMasks {
  std::uint64_t mask[256];
  constexpr RowMasks() : mask{} {
    for (int bits = 0; bits < 256; ++bits) {
      std::uint64_t m = 0;
      for (int b = 0; b < 8; ++b) {
        if (bits & (0x80 >> b)) m |= std::uint64_t{0xFF} << (8 * b);  // little-endian byte order
      }
      mask[bits] = m;
    }
  }
};
constexpr RowMasks kRowMasks;

void DrawCell(std::uint8_t ch) {
  ScreenState& s = screenState;
  const int h = s.cellHeight;
  const std::uint8_t* glyph = s.font + static_cast<std::size_t>(ch) * static_cast<std::size_t>(h);
  const std::uint64_t ink = std::uint64_t{0x0101010101010101} * static_cast<std::uint8_t>(s.textColor);
  std::uint8_t* p = s.Page(s.activePage) +
                    static_cast<std::size_t>((s.cursorRow - 1) * h) * static_cast<std::size_t>(s.width) +
                    static_cast<std::size_t>(8 * (s.cursorColumn - 1));
  for (int r = 0; r < h; ++r, p += s.width) {
    const std::uint64_t row = kRowMasks.mask[glyph[r]] & ink;
    std::memcpy(p, &row, 8);
  }
}

// The text area (row 1 to the next-to-last row) moves up one text row; the
// last row is not touched.
void ScrollTextArea() {
  ScreenState& s = screenState;
  const std::size_t rowBytes = static_cast<std::size_t>(s.cellHeight) * static_cast<std::size_t>(s.width);
  const std::size_t areaRows = static_cast<std::size_t>(s.rows - 1);
  std::uint8_t* page = s.Page(s.activePage);
  if (areaRows > 1) std::memmove(page, page + rowBytes, rowBytes * (areaRows - 1));
  std::memset(page + rowBytes * (areaRows - 1), 0, rowBytes);
  ++s.scrollCount;
  Charge(static_cast<std::int64_t>(rowBytes * areaRows) * charge::kBlockPixel);
}

}  // namespace

namespace detail {

void NewLine() {
  ScreenState& s = screenState;
  if (s.cursorRow < s.rows - 1) {
    ++s.cursorRow;
  } else {
    s.cursorRow = s.rows - 1;
    ScrollTextArea();
  }
  s.cursorColumn = 1;
}

void PutChar(std::uint8_t ch) {
  ScreenState& s = screenState;
  if (s.cursorColumn > s.columns) NewLine();
  DrawCell(ch);
  ++s.cursorColumn;
}

void PutChars(std::string_view text) {
  for (const char c : text) PutChar(static_cast<std::uint8_t>(c));
  Charge(static_cast<std::int64_t>(text.size()) * charge::Cell(screenState.mode));
}

}  // namespace detail

void SetScreenMode(int mode) {
  const ModeInfo* info = FindMode(mode);
  if (info == nullptr) detail::StopIllegalCall();
  ScreenState& s = screenState;
  Charge(charge::kCall);
  if (mode == s.mode) return;
  s.mode = mode;
  s.width = info->width;
  s.height = info->height;
  s.colorMax = info->colorMax;
  s.pageCount = info->pages;
  SelectGrid(info->columns, info->rows);
  ClearAllPages();
  s.palette = DefaultPalette(mode);
  ++s.paletteVersion;
  s.textColor = 15;
  s.activePage = 0;
  s.visiblePage = 0;
  ResetViewport();
  HomeCursor();
}

void SetTextGrid(int columns, int rows) {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  const bool valid = s.mode == 12 ? (columns == 80 && (rows == 30 || rows == 60)) : (columns == 40 && rows == 25);
  if (!valid) detail::StopIllegalCall();
  Charge(charge::kCall);
  if (columns == s.columns && rows == s.rows) return;
  SelectGrid(columns, rows);
  ClearAllPages();
  const auto standard = DefaultPalette(s.mode);
  for (std::size_t c = 0; c < 16; ++c) s.palette[c] = standard[c];
  ++s.paletteVersion;
  s.activePage = 0;
  s.visiblePage = 0;
  ResetViewport();
  HomeCursor();
}

void ClearScreen() {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  std::uint8_t* page = s.Page(s.activePage);
  if (!s.viewportSet) {
    std::memset(page, 0, static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
    Charge(charge::kCall + static_cast<std::int64_t>(s.width) * s.height * charge::kBlockPixel);
    HomeCursor();
    s.lastX = s.width / 2;
    s.lastY = s.height / 2;
    return;
  }
  const int w = s.viewRight - s.viewLeft + 1;
  for (int y = s.viewTop; y <= s.viewBottom; ++y) {
    std::memset(page + static_cast<std::size_t>(y * s.width + s.viewLeft), 0, static_cast<std::size_t>(w));
  }
  Charge(charge::kCall + static_cast<std::int64_t>(w) * (s.viewBottom - s.viewTop + 1) * charge::kBlockPixel);
}

void SetTextColor(int color) {
  detail::RequireGraphicsMode();
  if (color < 0 || color > screenState.colorMax) detail::StopIllegalCall();
  screenState.textColor = color;
  Charge(charge::kCall);
}

void Locate(int row) {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  if (row < 1 || row > s.rows) detail::StopIllegalCall();
  s.cursorRow = row;
  Charge(charge::kCall);
}

void Locate(int row, int column) {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  if (row < 1 || row > s.rows || column < 1 || column > s.columns) detail::StopIllegalCall();
  s.cursorRow = row;
  s.cursorColumn = column;
  Charge(charge::kCall);
}

void PrintText(std::string_view text, bool lineEnd) {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  Charge(charge::kCall);
  const auto left = static_cast<std::size_t>(s.columns - s.cursorColumn + 1);
  if (text.size() > left && s.cursorColumn != 1) detail::NewLine();
  detail::PutChars(text);
  if (lineEnd) detail::NewLine();
}

void PrintNumber(std::int32_t value) {
  char digits[16];
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  const int n = std::snprintf(digits, sizeof digits, "%c%lld ", value < 0 ? '-' : ' ', magnitude);
  PrintText(std::string_view(digits, static_cast<std::size_t>(n)), false);
}

std::string FormatFixed6(float value) {
  const double v = value;
  if (!std::isfinite(v)) return std::isnan(v) ? " %NAN" : (v < 0 ? " %-INF" : " %INF");
  const bool negative = v < 0;
  // The value written out to 16 significant digits.
  char sci[40];
  std::snprintf(sci, sizeof sci, "%.15e", std::fabs(v));
  char digits[16];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 15);
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  const auto digitAt = [&](int index) { return index >= 0 && index < 16 ? digits[index] : '0'; };
  // Whole part and the first six decimals, as decimal digits (a float has at
  // most 39 whole digits), rounded by the seventh.
  char number[64];
  std::size_t length = 0;
  if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) number[length++] = digitAt(i);
  } else {
    number[length++] = '0';
  }
  for (int k = 1; k <= 6; ++k) number[length++] = digitAt(exponent + k);
  if (digitAt(exponent + 7) >= '5') {
    std::size_t i = length;
    while (i > 0 && number[i - 1] == '9') number[--i] = '0';
    if (i > 0) {
      ++number[i - 1];
    } else {
      std::memmove(number + 1, number, length++);
      number[0] = '1';
    }
  }
  const std::size_t whole = length - 6;
  // Plain appends: GCC 12 warns falsely (-Wrestrict) on string assignment here.
  std::string out(" ");
  if (negative) {
    // The sign takes the digit's place: below 1 the zero gives way, otherwise
    // the field overflows.
    if (whole == 1 && number[0] == '0') {
      out.append("-");
    } else {
      out.append("%-").append(number, whole);
    }
  } else {
    if (whole > 1) out.append("%");
    out.append(number, whole);
  }
  out.append(".").append(number + whole, 6);
  return out;
}

void PrintFormatted(std::string_view mask, float value) {
  if (mask != " #.######") detail::StopIllegalCall();
  Charge(charge::kFormat);
  PrintText(FormatFixed6(value), true);
}

}  // namespace tropf
