// The window's command line. The options only touch the host; without any the
// program runs as it always has.
#pragma once

#include <string>
#include <vector>

#include "screen/speed.h"

namespace tropf::sdl {

struct Options {
  bool fullscreen = false;
  int scale = 0;     // window size as scale x 640 x 480; 0 picks one that fits the desktop
  double speed = 1;  // a multiple of the emulated PC's speed; kMaxSpeed (--turbo) is unpaced
  bool squarePixels = false;
  bool help = false;
  bool version = false;
};

inline constexpr int kMaxScale = 16;

struct ParsedOptions {
  Options options;
  std::string error;  // one line naming the bad option; empty when all is well
};

ParsedOptions ParseOptions(const std::vector<std::string>& args);  // without the program name

std::string UsageText();  // several lines, each ending in a line feed

}  // namespace tropf::sdl
