// The screen services: the one layer through which every screen of the program
// draws, prints, reads keys, waits and draws random numbers.
//
// All routines work on one program-wide screen state (`screenState`). A test or
// the program entry builds a fresh one with StartScreenServices().
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screen/cp437.h"

namespace tropf {

class Host;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;  // each 0..63, the VGA DAC's 6-bit scale
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A key as the keyboard buffer holds it: a character (ch != 0), or NUL plus a
// PC scan code (ch == 0).
struct KeyCode {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  std::string str() const {
    return ch != 0 ? std::string(1, static_cast<char>(ch)) : std::string{'\0', static_cast<char>(scan)};
  }
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

inline constexpr int kKeyBufferSize = 15;  // as the PC BIOS buffer
inline constexpr int kMaxPages = 8;
inline constexpr std::size_t kPageStride = 640 * 480;  // a multiple of 4096

struct AlignedFree {
  void operator()(std::uint8_t* p) const;
};

struct ScreenState {
  // Mode 0 is the text mode the program was started in; nothing prints there.
  int mode = 0;
  int width = 0, height = 0;
  int colorMax = 15;  // highest colour number a pixel can hold
  int pageCount = 0;
  std::unique_ptr<std::uint8_t[], AlignedFree> pageMemory;  // kMaxPages * kPageStride, 64-byte aligned
  int activePage = 0, visiblePage = 0;
  std::array<Rgb, 256> palette{};
  std::uint64_t paletteVersion = 0;  // bumped by every palette change (tests watch it)

  // Text grid.
  int columns = 0, rows = 0, cellHeight = 0;
  const std::uint8_t* font = nullptr;  // 256 glyphs of cellHeight rows
  int cursorRow = 1, cursorColumn = 1;
  int textColor = 15;
  std::uint64_t scrollCount = 0;  // text-area scrolls so far

  // Graphics state.
  bool viewportSet = false;
  int viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
  int originX = 0, originY = 0;
  int lastX = 0, lastY = 0;

  // Keyboard.
  std::array<KeyCode, kKeyBufferSize> keys{};
  int keyHead = 0, keyCount = 0;
  std::uint64_t keyDowns = 0;  // key-down events so far, modifiers included

  // Random generator, 24 bits.
  std::uint32_t randomState = 0x050000;

  // Emulated machine time: nanoseconds of work charged so far (see charges.h).
  std::int64_t machineNs = 0;
  std::int64_t syncAtNs = 0;  // the host's Sync() runs when machineNs reaches this (Sync sets it)
  Host* host = nullptr;

  // Page n of the page memory; n out of range is caught by Debug builds only
  // (the drop loop pays nothing for it in a release build).
  std::uint8_t* Page(int n) const {
    assert(n >= 0 && n < kMaxPages);
    return pageMemory.get() + static_cast<std::size_t>(n) * kPageStride;
  }
};

extern ScreenState screenState;

// Fresh screen state bound to a host: start-up text mode, empty key buffer,
// random state 0x050000, machine time 0.
void StartScreenServices(Host& host);

// ---- Machine time --------------------------------------------------------
// Every service charges the emulated time of its work; the host sees the clock
// at its sync points and keeps real time from falling behind (or, headless,
// simply takes it as the program clock).
void SyncHost();
inline void Charge(std::int64_t ns) {
  screenState.machineNs += ns;
  if (screenState.machineNs >= screenState.syncAtNs) SyncHost();
}

// ---- Stop report ---------------------------------------------------------
// Thrown by a service given an argument out of its range; the program entry
// (RunScreenProgram) catches it and shows the report.
struct ServiceStop {
  std::string message;  // CP437: "Unzulässiger Funktionsaufruf" or "Überlauf"
  // "0003:00A7": the line of the screen services that found the argument out
  // of range (its source file as the segment, its line as the offset).
  std::string location;
};

// Thrown by EndProgram and by a host that ends the program (window closed,
// replay script done). Unwinds to RunScreenProgram.
struct ProgramExit {
  int status = 0;
};

// Runs body as the program: returns its exit status. A ServiceStop is shown as
// the stop report, which waits for a key and then ends with status 1.
int RunScreenProgram(Host& host, const std::function<void()>& body);

// ---- Modes and text output -----------------------------------------------
void SetScreenMode(int mode);
void SetTextGrid(int columns, int rows);
void ClearScreen();
void SetTextColor(int color);
void Locate(int row);
void Locate(int row, int column);
void PrintText(std::string_view text, bool lineEnd);
void PrintNumber(std::int32_t value);
void PrintFormatted(std::string_view mask, float value);  // mask " #.######"

// The nine characters PrintFormatted writes for value (without the line end).
std::string FormatFixed6(float value);

// ---- Drawing -------------------------------------------------------------
void SetViewport(int x1, int y1, int x2, int y2);
void ResetViewport();
void SetPixel(int x, int y, int color);
void SetPixel(float x, float y, int color);
int GetPixel(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2, int color);
void DrawLine(float x1, float y1, float x2, float y2, int color);
void DrawBox(int x1, int y1, int x2, int y2, int color);
void FillBox(int x1, int y1, int x2, int y2, int color);
void DrawCircle(int cx, int cy, float radius, int color);
void SetPages(int active, int visible);
void CopyPage(int source, int destination);
void SetDacColor(int index, int red, int green, int blue);

// The standard palette of a mode (mode 13: the whole VGA default palette).
std::array<Rgb, 256> DefaultPalette(int mode);

// ---- Keyboard, clock, random numbers -------------------------------------
std::int32_t InputNumber(std::string_view prompt);
std::string PollKey();
void SleepSeconds(std::int32_t seconds);
void Beep();
float TimerSeconds();
void Randomize(double seed);
float RandomUnit();
[[noreturn]] void EndProgram();

// Ticks that SleepSeconds(n) waits for (0 when only a key ends the wait).
std::int64_t SleepTicks(std::int32_t seconds);

// Empties the key buffer. (Hosts feed it through host.h.)
void ClearKeyBuffer();

// ---- Numeric and string rules --------------------------------------------
// A real stored into an integer: nearest, halves to even; out of range stops
// the program with "Überlauf".
std::int16_t ToInt16(double v);
std::int32_t ToInt32(double v);
// floor(r * k) with the product in double precision.
inline int RandomWhole(double r, int k) {
  const double p = r * static_cast<double>(k);
  const int i = static_cast<int>(p);
  return (static_cast<double>(i) > p) ? i - 1 : i;
}
// A whole random number from 0 to k - 1: floor(RandomUnit * k), every call
// drawing one new number.
inline int RandomWhole(int k) { return RandomWhole(static_cast<double>(RandomUnit()), k); }
// Upper case: only a to z change.
std::string UpperCase(std::string_view s);

}  // namespace tropf
