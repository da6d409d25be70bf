// The program's icon: the experiment board (the square, its inscribed circle
// and drops in the board's colours), drawn by the screen services at each size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen/host.h"

namespace tropf::icon {

// The sizes of the desktop's icon theme, in pixels.
inline constexpr std::array<int, 6> kSizes = {16, 32, 48, 64, 128, 256};

// The size the window shows as its own icon.
inline constexpr int kWindowIconSize = 64;

struct Icon {
  int size = 0;
  std::vector<std::uint8_t> pixels;  // size * size colour numbers, row by row
  std::array<Rgb, 256> palette{};
  FrameView View() const { return {pixels.data(), size, size, palette.data(), 12}; }
};

// Draws the icon of size x size pixels (16 to 480, even) on the screen
// services' page; they must have been started (any host). Sizes above 64 are
// the 64-pixel board enlarged by whole pixels, as the window enlarges.
Icon DrawIcon(int size);

}  // namespace tropf::icon
