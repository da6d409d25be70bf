// The replay script: a text of timed lines that drives the program on the
// headless host.
//
//   # a comment; blank lines are ignored
//   0.5   key x            press and release a key at program time 0.5 s
//   5.5   type 500         the characters one after another at that instant
//   12    shot board.png   the visible page as a PNG
//   30    quit             end the program (status 0)
//
// Times are seconds of program time since the start, never decreasing. There
// are no comments at line ends, so `key #` and `type a#b` work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/headless/headless_host.h"

namespace tropf {

struct ScriptParse {
  std::vector<ScriptEvent> events;
  int errorLine = 0;  // 1-based line of the first error; 0 when the script was read
  std::string error;  // what is wrong with that line
  bool ok() const { return errorLine == 0; }
};

// Reads a script (UTF-8). Shot paths are given as written.
ScriptParse ParseScript(std::string_view text);

// A time of day "HH:MM:SS.cc" (or "HH:MM:SS") in hundredths of a
// second since midnight.
std::optional<std::int64_t> ParseTimeOfDay(std::string_view text);

}  // namespace tropf
