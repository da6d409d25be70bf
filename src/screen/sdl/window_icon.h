// The window's own icon, the same picture as the desktop's menu shows: made at
// build time by tropf_icongen (tools/icongen) from the program's drawing.
#pragma once

#include <cstdint>

namespace tropf::sdl {

// The window's class and application id: the name of the desktop entry.
inline constexpr const char* kWindowClass = "test.tropfmeister.Tropfmeister";

extern const int kWindowIconSize;          // width and height in pixels
extern const std::uint32_t kWindowIcon[];  // kWindowIconSize² pixels 0xAARRGGBB, row by row

}  // namespace tropf::sdl
