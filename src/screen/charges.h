// The emulated machine: what each screen service costs in machine time.
//
// The program's loops are unpaced; they run as fast as the services return. So
// that they look the same on any CPU, every service charges the time its work
// takes on the emulated VGA PC, and the host never lets the
// program run ahead of that time (the headless host simply takes it as its
// program clock). All figures are nanoseconds of emulated time.
//
// The figures are calibrated together so that, on the program clock:
//   - 10000 drops take 6 to 10 s (a character cell of the panel dominates a drop);
//   - the board's growing square (402 outlines, about 323,000 pixels) takes
//     about half a second;
//   - the title screen makes about 250 colour-loop passes a second (49
//     character cells in the 256-colour mode per pass);
//   - the screen saver shows about 60 frames a second (two page copies of
//     64,000 pixels, twelve lines and 101 pixel tests per frame).
// tests/screen/calibration_test.cpp asserts every target.
#pragma once

#include <cstdint>

namespace tropf::charge {

// One character cell drawn by PrintText. In the planar 16-colour modes a cell
// row is one byte per plane write; in mode 13 every pixel is a byte of its own.
inline constexpr std::int64_t kCellPlanar = 8000;   // modes 7 and 12
inline constexpr std::int64_t kCellChunky = 80000;  // mode 13
inline std::int64_t Cell(int mode) { return mode == 13 ? kCellChunky : kCellPlanar; }

// Cursor moves, colour changes, number formatting: what one service call costs
// the emulated PC.
inline constexpr std::int64_t kCall = 2000;
// PrintFormatted: the emulated PC's decimal conversion of a real.
inline constexpr std::int64_t kFormat = 20000;

// One pixel set or read by SetPixel, GetPixel, a line, a box or a circle.
inline constexpr std::int64_t kPixel = 1500;
// Per pixel of a block operation: a page copy, a page or viewport clear, a
// filled box, a scroll of the text area.
inline constexpr std::int64_t kBlockPixel = 110;

// One palette register written through the DAC ports.
inline constexpr std::int64_t kDacWrite = 40000;

// A key poll, a clock read, a random number.
inline constexpr std::int64_t kPoll = 5000;
inline constexpr std::int64_t kClockRead = 5000;
inline constexpr std::int64_t kRandom = 1000;

// A change of mode or text grid (the BIOS mode set, on top of the page clears).
inline constexpr std::int64_t kModeSet = 20000000;

}  // namespace tropf::charge
