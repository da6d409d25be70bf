// Helpers shared by the screen services' own files; not for the program.
#pragma once

#include <string_view>

#include "screen/charges.h"
#include "screen/screen.h"

namespace tropf::detail {

// The code location of a stop is where the stopping service was called from
// (the compilers' builtins: std::source_location is missing from clang 14).
#define TROPF_CODE_SITE const char *file = __builtin_FILE(), int line = __builtin_LINE()

// Stops the program with the report "Unzulässiger Funktionsaufruf" (an
// argument out of range) or "Überlauf"; the code location names the caller.
[[noreturn]] void StopIllegalCall(TROPF_CODE_SITE);
[[noreturn]] void StopOverflow(TROPF_CODE_SITE);

// A graphics mode must be in force for drawing and printing.
void RequireGraphicsMode(TROPF_CODE_SITE);

// A drawing colour as a pixel holds it: the low 8 bits, above 15 drawn as 15 in
// the 16-colour modes; -1 is the text colour.
inline std::uint8_t PixelColor(int c) {
  if (c == -1) c = screenState.textColor;
  const int low = c & 0xFF;
  return static_cast<std::uint8_t>(screenState.colorMax == 15 && low > 15 ? 15 : low);
}

inline bool InViewport(int sx, int sy) {
  const ScreenState& s = screenState;
  return sx >= s.viewLeft && sx <= s.viewRight && sy >= s.viewTop && sy <= s.viewBottom;
}

// Sets a screen pixel (already offset by the origin) when it is inside the
// viewport, without charging; callers charge per pixel themselves.
inline void PutScreenPixel(int sx, int sy, std::uint8_t color) {
  if (InViewport(sx, sy)) {
    screenState.Page(screenState.activePage)[sy * screenState.width + sx] = color;
  }
}

// Text output without the length test: the cursor goes to the next row (with
// the text area's scroll rule), one character cell, a run of cells.
void NewLine();
void PutChar(std::uint8_t ch);
void PutChars(std::string_view text);

// A run of character cells on the active page from the cursor on, all in the
// cursor's row; the cursor does not move. DrawCells takes the fast path for
// 8- and 16-row cells, DrawCellsAnyHeight works for every cell height.
void DrawCells(std::string_view text);
void DrawCellsAnyHeight(std::string_view text);

// FormatFixed6 into out (at least kFixed6Capacity bytes); returns the length.
inline constexpr std::size_t kFixed6Capacity = 64;
std::size_t FormatFixed6(float value, char* out);

// The host's waits, each followed by its Sync.
void WaitForTickOrEvent();
void WaitForEvent();

// A real coordinate as a whole number: nearest, halves to even.
int RoundCoordinate(float v);

}  // namespace tropf::detail
