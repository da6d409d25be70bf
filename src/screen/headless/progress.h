// The progress line of a long replay: on a terminal, a replay expected to take
// more than about two seconds of wall time says on stderr how far its program
// time has come, of how much, and about how long it still takes; the line is
// cleared at the end. Nothing is shown when stderr is not a terminal.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tropf {

struct ReplayProgress {
  std::ostream* out = nullptr;  // nullptr: no progress line
  std::int64_t startWallNs = 0;
  std::int64_t drawnWallNs = -1;  // when the line was last drawn; -1: not shown
};

// out: where the line goes, when it is a terminal (stderr's stream).
void StartProgress(ReplayProgress& progress, std::ostream* terminalOrNull);

// The program has reached programNs of endNs (the script's last time; a lower
// bound when endKnown is false). Draws the line about five times a second.
void UpdateProgress(ReplayProgress& progress, std::int64_t programNs, std::int64_t endNs, bool endKnown);

// Clears the line, if it was shown.
void EndProgress(ReplayProgress& progress);

// The line's text: "program time 1 h 05 min of 6 d 4 h, about 3 min 20 s left".
std::string ProgressText(double programSeconds, double endSeconds, bool endKnown, double leftSeconds);

// The stream for the progress line: stderr's, when stderr is a terminal.
std::ostream* ProgressTerminal();

}  // namespace tropf
