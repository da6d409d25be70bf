// Helpers shared by the screen services' own files; not for the program.
#pragma once

#include <string_view>

#include "screen/charges.h"
#include "screen/host.h"
#include "screen/screen.h"

namespace tropf::detail {

// The code location of a stop names the line of the screen services that
// checks: the line that calls StopIllegalCall, StopOverflow or
// RequireGraphicsMode, never the program's call of the service (taken with the
// compilers' builtins: std::source_location is missing from clang 14).
#define TROPF_CODE_SITE const char *file = __builtin_FILE(), int line = __builtin_LINE()

// Stops the program with the report "Unzulässiger Funktionsaufruf" (an
// argument out of range) or "Überlauf"; the code location names the line
// that calls it.
[[noreturn]] void StopIllegalCall(TROPF_CODE_SITE);
[[noreturn]] void StopOverflow(TROPF_CODE_SITE);

// A graphics mode must be in force for drawing and printing.
inline void RequireGraphicsMode(TROPF_CODE_SITE) {
  if (screenState.mode == 0) [[unlikely]]
    StopIllegalCall(file, line);
}

// A drawing colour as a pixel holds it: the low 8 bits, above 15 drawn as 15 in
// the 16-colour modes; -1 is the text colour.
inline std::uint8_t PixelColor(int c) {
  if (c == -1) c = screenState.textColor;
  const int low = c & 0xFF;
  return static_cast<std::uint8_t>(screenState.colorMax == 15 && low > 15 ? 15 : low);
}

// The viewport's screen pixels, edges included.
struct ViewRect {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline ViewRect Viewport() {
  const ScreenState& s = screenState;
  return {s.viewLeft, s.viewTop, s.viewRight, s.viewBottom};
}

inline bool InViewport(int sx, int sy) { return Viewport().Contains(sx, sy); }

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

// The PC clock's ticks passed during a wait, counted from construction; a
// count that restarts at midnight counts as one tick.
class TickCounter {
 public:
  TickCounter() : last_(screenState.host->Ticks()) {}
  std::int64_t Passed() const { return passed_; }
  // The wait for the next tick or an event, then the count brought up to date.
  void WaitForTickOrEvent() {
    detail::WaitForTickOrEvent();
    const std::int64_t now = screenState.host->Ticks();
    if (now != last_) {
      passed_ += now > last_ ? now - last_ : 1;
      last_ = now;
    }
  }

 private:
  std::int64_t last_;
  std::int64_t passed_ = 0;
};

// A real coordinate as a whole number: nearest, halves to even.
int RoundCoordinate(float v);

}  // namespace tropf::detail
