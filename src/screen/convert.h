// The visible page as the host shows it: every colour number through the
// palette into a 32-bit pixel 0xFFRRGGBB (SDL's ARGB8888).
#pragma once

#include <cstdint>

#include "screen/host.h"

namespace tropf {

// One palette entry as a 32-bit pixel: each 6-bit component v becomes the
// 8-bit value (v << 2) | (v >> 4), so 0 stays 0 and 63 becomes 255.
constexpr std::uint32_t PackColor(Rgb c) {
  const auto eight = [](std::uint8_t v) { return static_cast<std::uint32_t>(((v & 0x3F) << 2) | ((v & 0x3F) >> 4)); };
  return 0xFF000000u | eight(c.r) << 16 | eight(c.g) << 8 | eight(c.b);
}

// Writes frame.width * frame.height pixels, row by row, to out. A frame with
// nothing to show (mode 0, no pixels) writes nothing.
void ConvertPage(const FrameView& frame, std::uint32_t* out);

}  // namespace tropf
