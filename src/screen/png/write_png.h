// The page as a PNG file: the one PNG writer of the window's screenshots, the
// replay tool's shots and any build-time tool. A library of its own, so that
// the screen services need no libpng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/host.h"

namespace tropf {

// Writes the frame through its palette as an 8-bit RGB PNG, one pixel per
// pixel, each component by EightBitComponent. False when the frame has nothing
// to show or the file cannot be written.
bool WritePng(const std::string& path, const FrameView& frame);
// The same into a file open for writing, which stays open.
bool WritePng(std::FILE* file, const FrameView& frame);
// A picture of 32-bit pixels 0xFFRRGGBB, row by row, as an 8-bit RGB PNG into
// a file open for writing.
bool WritePng(std::FILE* file, const std::uint32_t* pixels, int width, int height);

}  // namespace tropf
