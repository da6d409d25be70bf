// The replay script: a text of timed lines that drives the program on the
// headless host.
//
//   # a comment; blank lines are ignored
//   0.5   key x            press and release a key at program time 0.5 s
//   5.5   type 500         the characters one after another at that instant
//   12    shot board.png   the visible page as a PNG
//   13    record run.gif   from here the screen as an animated GIF ...
//   20    stop             ... up to here
//   30    quit             end the program (status 0)
//
// Times are seconds of program time since the start, never decreasing. There
// are no comments at line ends, so `key #` and `type a#b` work.
#pragma once

#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "screen/headless/headless_host.h"

namespace tropf {

// The longest script line read, in bytes; a longer one is a script error.
inline constexpr std::size_t kMaxScriptLine = 64 * 1024;

// Reads a script line by line as the replay reaches it, so that a script of any
// length needs no more memory than its longest line.
struct ScriptReader {
  explicit ScriptReader(std::streambuf& input) : in(&input) {}
  // A script held in memory: read without a stream buffer, so that a build
  // that needs no streams (the browser's) links none.
  explicit ScriptReader(std::string_view input) : text(input) {}
  std::streambuf* in = nullptr;
  std::string_view text;    // read when `in` is null
  std::size_t textPos = 0;  // how much of it is read
  int lineNumber = 0;       // of the line read last
  std::int64_t lastNs = 0;  // its time
  bool recording = false;   // a record line without its stop so far
  int errorLine = 0;        // 1-based line of the first error; 0 while the script reads well
  std::string error;        // what is wrong with that line (input quoted and escaped)
  std::string line;         // the line being read
};

// The event of the next line that has one; false at the end of the script or
// at a line that cannot be read (reader.errorLine and reader.error say which
// and why). A UTF-8 byte-order mark at the very start is skipped. A typed text
// is one event (Kind::Type) holding its code page 437 bytes.
bool NextScriptEvent(ScriptReader& reader, ScriptEvent& event);

struct ScriptParse {
  std::vector<ScriptEvent> events;
  int errorLine = 0;  // 1-based line of the first error; 0 when the script was read
  std::string error;  // what is wrong with that line
  bool ok() const { return errorLine == 0; }
};

// Reads a whole script (UTF-8) held in memory. Shot names are given as written.
ScriptParse ParseScript(std::string_view text);

// A time of day "HH:MM:SS.cc" (or "HH:MM:SS") in hundredths of a
// second since midnight.
std::optional<std::int64_t> ParseTimeOfDay(std::string_view text);

}  // namespace tropf
