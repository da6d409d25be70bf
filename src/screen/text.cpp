// Screen modes, the text grid and text output.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "screen/colors.h"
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

// What a mode change and a text-grid change both do: the new grid, every page
// cleared, the palette set by setPalette, page 0 active and shown, the
// viewport reset and the cursor home.
template <typename SetPalette>
void FreshScreen(int columns, int rows, SetPalette setPalette) {
  ScreenState& s = screenState;
  SelectGrid(columns, rows);
  ClearAllPages();
  setPalette(s);
  ++s.paletteVersion;
  s.activePage = 0;
  s.visiblePage = 0;
  ResetViewport();
  HomeCursor();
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

// Cells of `Rows` glyph rows on a page `Pitch` pixels wide, one after another
// from p: every row's place is a constant offset from the cell's corner.
template <int Rows, std::size_t Pitch>
void DrawRun(std::uint8_t* p, const std::uint8_t* font, const std::uint8_t* text, std::size_t n, std::uint64_t ink) {
  for (std::size_t i = 0; i < n; ++i, p += 8) {
    const std::uint8_t* glyph = font + static_cast<std::size_t>(text[i]) * Rows;
    for (int r = 0; r < Rows; ++r) {
      const std::uint64_t pixels = kRowMasks.mask[glyph[r]] & ink;
      std::memcpy(p + static_cast<std::size_t>(r) * Pitch, &pixels, 8);
    }
  }
}

// Where text at the cursor goes: the top-left pixel of its cell on the active
// page, the page's pitch, the cell height, and the text colour in all eight
// bytes of a cell row.
struct CellsAtCursor {
  std::uint8_t* cell;
  std::size_t pitch;
  int height;
  std::uint64_t ink;
};

CellsAtCursor AtCursor() {
  const ScreenState& s = screenState;
  const std::size_t pitch = static_cast<std::size_t>(s.width);
  std::uint8_t* cell = s.Page(s.activePage) + static_cast<std::size_t>((s.cursorRow - 1) * s.cellHeight) * pitch +
                       static_cast<std::size_t>(8 * (s.cursorColumn - 1));
  return {cell, pitch, s.cellHeight, std::uint64_t{0x0101010101010101} * static_cast<std::uint8_t>(s.textColor)};
}

}  // namespace

namespace detail {

void DrawCellsAnyHeight(std::string_view text) {
  const CellsAtCursor at = AtCursor();
  std::uint8_t* cell = at.cell;
  for (const char c : text) {
    const std::uint8_t* glyph =
        screenState.font + static_cast<std::size_t>(static_cast<std::uint8_t>(c)) * static_cast<std::size_t>(at.height);
    std::uint8_t* p = cell;
    for (int r = 0; r < at.height; ++r, p += at.pitch) {
      const std::uint64_t row = kRowMasks.mask[glyph[r]] & at.ink;
      std::memcpy(p, &row, 8);
    }
    cell += 8;
  }
}

void DrawCells(std::string_view text) {
  const CellsAtCursor at = AtCursor();
  const std::uint8_t* font = screenState.font;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (at.height == 8 && at.pitch == 640) {
    DrawRun<8, 640>(at.cell, font, bytes, text.size(), at.ink);
  } else if (at.height == 16 && at.pitch == 640) {
    DrawRun<16, 640>(at.cell, font, bytes, text.size(), at.ink);
  } else if (at.height == 8 && at.pitch == 320) {
    DrawRun<8, 320>(at.cell, font, bytes, text.size(), at.ink);
  } else {
    DrawCellsAnyHeight(text);
  }
}

}  // namespace detail

namespace {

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
  const char c = static_cast<char>(ch);
  DrawCells(std::string_view(&c, 1));
  ++s.cursorColumn;
}

void PutChars(std::string_view text) {
  ScreenState& s = screenState;
  const std::int64_t cells = static_cast<std::int64_t>(text.size());
  // Each run of cells that fits in the cursor's row is drawn in one go.
  while (!text.empty()) {
    if (s.cursorColumn > s.columns) NewLine();
    const std::size_t run = std::min(text.size(), static_cast<std::size_t>(s.columns - s.cursorColumn + 1));
    DrawCells(text.substr(0, run));
    s.cursorColumn += static_cast<int>(run);
    text.remove_prefix(run);
  }
  Charge(cells * charge::Cell(s.mode));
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
  FreshScreen(info->columns, info->rows, [mode](ScreenState& fresh) {
    fresh.palette = DefaultPalette(mode);
    fresh.textColor = kBrightWhite;
  });
}

void SetTextGrid(int columns, int rows) {
  ScreenState& s = screenState;
  detail::RequireGraphicsMode();
  const bool valid = s.mode == 12 ? (columns == 80 && (rows == 30 || rows == 60)) : (columns == 40 && rows == 25);
  if (!valid) detail::StopIllegalCall();
  Charge(charge::kCall);
  if (columns == s.columns && rows == s.rows) return;
  FreshScreen(columns, rows, [](ScreenState& fresh) {
    const auto standard = DefaultPalette(fresh.mode);
    std::copy_n(standard.begin(), 16, fresh.palette.begin());  // the 16 standard colours only
  });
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
  digits[0] = value < 0 ? '-' : ' ';
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char* end = std::to_chars(digits + 1, digits + sizeof digits - 1, magnitude).ptr;
  *end++ = ' ';
  PrintText(std::string_view(digits, static_cast<std::size_t>(end - digits)), false);
}

namespace detail {

namespace {

// Decimal digits of a whole number m * 2^e (m below 2^24, e >= 0) into
// digits[0..), most significant first; returns how many.
std::size_t WholeDigits(std::uint32_t m, int e, char* digits) {
  // Little-endian decimal digits, doubled e times.
  std::uint8_t d[40] = {};
  std::size_t n = 0;
  for (std::uint32_t v = m; v != 0; v /= 10) d[n++] = static_cast<std::uint8_t>(v % 10);
  for (int k = 0; k < e; ++k) {
    int carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const int v = d[i] * 2 + carry;
      d[i] = static_cast<std::uint8_t>(v % 10);
      carry = v / 10;
    }
    if (carry != 0) d[n++] = static_cast<std::uint8_t>(carry);
  }
  for (std::size_t i = 0; i < n; ++i) digits[i] = static_cast<char>('0' + d[n - 1 - i]);
  return n;
}

// A whole number of more than 16 digits to 16 significant digits, halves to
// even, the dropped digits made 0; may grow by one digit.
std::size_t RoundToSixteenDigits(char* digits, std::size_t n) {
  if (n <= 16) return n;
  bool rest = false;
  for (std::size_t i = 17; i < n; ++i) rest = rest || digits[i] != '0';
  const bool up = digits[16] > '5' || (digits[16] == '5' && (rest || (digits[15] - '0') % 2 == 1));
  for (std::size_t i = 16; i < n; ++i) digits[i] = '0';
  if (!up) return n;
  std::size_t i = 16;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i > 0) {
    ++digits[i - 1];
    return n;
  }
  std::memmove(digits + 1, digits, n);
  digits[0] = '1';
  return n + 1;
}

}  // namespace

// The value written out to 16 significant digits, then rounded half up at the
// sixth decimal. A float below 2^23 with a fraction has at most 24 significant
// bits, so it lies farther from any halfway point between two sixth decimals
// than the 16-digit rounding can move it: rounding its exact value half up at
// the sixth decimal gives the same digits. Floats from 2^23 up are whole
// numbers, exact to 16 digits and rounded to 16 digits beyond.
std::size_t FormatFixed6(float value, char* out) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0 && (bits & 0x7FFFFFFFu) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  char* const start = out;
  if (biased == 0xFF) {
    const std::string_view text = fraction != 0 ? " %NAN" : ((bits >> 31) != 0 ? " %-INF" : " %INF");
    std::memcpy(out, text.data(), text.size());
    return text.size();
  }
  // |value| = m * 2^e.
  const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000u);
  const int e = (biased == 0 ? 1 : biased) - 150;
  char whole[48];
  std::size_t wholeLength = 1;
  std::uint32_t millionths = 0;
  if (e >= 0) {
    wholeLength = RoundToSixteenDigits(whole, WholeDigits(m, e, whole));
  } else {
    // Below 2^24 * 2^-1: the exact value times 10^6, plus a half, rounded down.
    const int q = -e;
    const std::uint64_t scaled = q <= 62 ? (std::uint64_t{m} * 2000000u + (std::uint64_t{1} << q)) >> (q + 1) : 0;
    const std::uint64_t units = scaled / 1000000u;
    millionths = static_cast<std::uint32_t>(scaled % 1000000u);
    wholeLength = static_cast<std::size_t>(std::to_chars(whole, whole + sizeof whole, units).ptr - whole);
  }
  *out++ = ' ';
  if (negative) {
    // The sign takes the digit's place: below 1 the zero gives way, otherwise
    // the field overflows.
    if (wholeLength == 1 && whole[0] == '0') {
      *out++ = '-';
    } else {
      *out++ = '%';
      *out++ = '-';
      std::memcpy(out, whole, wholeLength);
      out += wholeLength;
    }
  } else {
    if (wholeLength > 1) *out++ = '%';
    std::memcpy(out, whole, wholeLength);
    out += wholeLength;
  }
  *out++ = '.';
  for (int i = 5; i >= 0; --i, millionths /= 10) out[i] = static_cast<char>('0' + millionths % 10);
  return static_cast<std::size_t>(out + 6 - start);
}

}  // namespace detail

std::string FormatFixed6(float value) {
  char text[detail::kFixed6Capacity];
  return std::string(text, detail::FormatFixed6(value, text));
}

void PrintFormatted(std::string_view mask, float value) {
  if (mask != " #.######") detail::StopIllegalCall();
  Charge(charge::kFormat);
  char text[detail::kFixed6Capacity];
  PrintText(std::string_view(text, detail::FormatFixed6(value, text)), true);
}

}  // namespace tropf
