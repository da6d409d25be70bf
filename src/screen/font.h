// The code page 437 glyphs, rasterised at build time from the PC ROM fonts.
// Each glyph row is one byte; bit 7 is the leftmost pixel.
#pragma once

#include <cstdint>

namespace tropf {

extern const std::uint8_t kFont8x8[256][8];    // modes 7 and 13, mode 12 with 60 rows
extern const std::uint8_t kFont8x16[256][16];  // mode 12 with 30 rows

}  // namespace tropf
