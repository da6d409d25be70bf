// The visible page as a host shows it: every colour number through the
// palette into a 32-bit pixel 0xFFRRGGBB (SDL's ARGB8888), or into four bytes
// R, G, B, 255 (a browser's image data).
#pragma once

#include <cstdint>

#include "screen/host.h"

namespace tropf {

// One 6-bit DAC component as an 8-bit value: the six bits on top, their own
// top two bits repeated below, so 0 stays 0 and 63 becomes 255.
constexpr std::uint8_t EightBitComponent(std::uint8_t v) {
  const unsigned six = v & 0x3Fu;
  return static_cast<std::uint8_t>(six << 2 | six >> 4);
}

// One palette entry as a 32-bit pixel 0xFFRRGGBB.
constexpr std::uint32_t PackColor(Rgb c) {
  return 0xFF000000u | std::uint32_t{EightBitComponent(c.r)} << 16 | std::uint32_t{EightBitComponent(c.g)} << 8 |
         std::uint32_t{EightBitComponent(c.b)};
}

// Writes frame.width * frame.height pixels, row by row, to out. A frame with
// nothing to show (mode 0, no pixels) writes nothing.
void ConvertPage(const FrameView& frame, std::uint32_t* out);

// The same in bytes R, G, B, 255 per pixel: 4 * width * height bytes to out.
void ConvertPageRgba(const FrameView& frame, std::uint8_t* out);

}  // namespace tropf
