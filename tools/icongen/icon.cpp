#include "icongen/icon.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf::icon {

namespace {

// The experiment's drop colours but the square's (light green) and the
// circle's (light red), so that these stay whole at the smallest sizes.
constexpr std::array<int, 13> kDropColors = {kBlue,         kGreen,     kCyan,       kRed,       kMagenta,
                                             kBrown,        kLightGrey, kDarkGrey,   kLightBlue, kLightCyan,
                                             kLightMagenta, kYellow,    kBrightWhite};
constexpr int kLargestDrawn = 64;

// The board at `size` pixels (even) in the top left corner of the page: drops
// first, so that the circle and the one-pixel square stay whole above them.
void DrawBoard(int size) {
  SetScreenMode(12);
  ResetViewport();
  ClearScreen();
  Randomize(3.0);
  const int inside = size - 2;
  for (int i = 0; i < size * size / 14; ++i) {
    const int x = 1 + RandomWhole(RandomUnit(), inside);
    const int y = 1 + RandomWhole(RandomUnit(), inside);
    SetPixel(x, y,
             kDropColors[static_cast<std::size_t>(RandomWhole(RandomUnit(), static_cast<int>(kDropColors.size())))]);
  }
  // A circle of even diameter has its centre between pixels: each quarter is
  // drawn round the pixel nearest its corner of the square, clipped to that
  // quarter (the viewport also moves the origin to the quarter's corner). It
  // touches the square from inside, so that none of it hides under the outline.
  const int half = size / 2;
  const int radius = half - 2;
  for (const int right : {0, 1}) {
    for (const int lower : {0, 1}) {
      const int left = right * half, top = lower * half;
      SetViewport(left, top, left + half - 1, top + half - 1);
      DrawCircle(right != 0 ? 0 : half - 1, lower != 0 ? 0 : half - 1, static_cast<float>(radius), kLightRed);
    }
  }
  ResetViewport();
  DrawBox(0, 0, size - 1, size - 1, kLightGreen);
}

}  // namespace

Icon DrawIcon(int size) {
  if (size < 16 || size > 480 || size % 2 != 0) throw std::invalid_argument("icon size must be even, 16 to 480");
  const int factor = size > kLargestDrawn ? (size + kLargestDrawn - 1) / kLargestDrawn : 1;
  if (size % factor != 0 || (size / factor) % 2 != 0) throw std::invalid_argument("icon size is no whole multiple");
  const int drawn = size / factor;
  DrawBoard(drawn);

  const ScreenState& s = screenState;
  Icon icon;
  icon.size = size;
  icon.palette = s.palette;
  icon.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  const std::uint8_t* page = s.Page(s.visiblePage);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      icon.pixels[static_cast<std::size_t>(y * size + x)] = page[(y / factor) * s.width + x / factor];
    }
  }
  return icon;
}

}  // namespace tropf::icon
