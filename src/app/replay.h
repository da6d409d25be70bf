// The replay tool: the whole program on the headless host, driven by a script
// (see screen/headless/script.h), in program time.
#pragma once

#include <iosfwd>

namespace tropf {

// The tool's command line: [--clock HH:MM:SS.cc] [--out DIR] SCRIPT | --help.
// SCRIPT "-" reads `in`. Returns the exit status: the program's own when it
// ends by itself, 0 when the script runs out or quits, 2 for a script line or
// an option that cannot be read (reported on `err`, before anything runs).
int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tropf
