// tropfmeister-replay: runs the program on the headless host, driven by a
// script of timed keys and screenshots, as fast as the machine allows.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "experiment/experiment.h"
#include "saver/saver.h"
#include "screen/headless/headless_host.h"
#include "screen/headless/script.h"
#include "screen/screen.h"

namespace {

constexpr const char* kUsage =
    "Usage: tropfmeister-replay [--clock HH:MM:SS.cc] [--out DIR] SCRIPT\n"
    "\n"
    "Runs Tropfmeister on a headless screen, driven by SCRIPT, in program time\n"
    "(as fast as the machine allows; 60 s of program time take well under a\n"
    "second). SCRIPT may be - for standard input.\n"
    "\n"
    "Options:\n"
    "  --clock HH:MM:SS.cc  time of day at which the program clock starts\n"
    "                       (default 12:00:00.00)\n"
    "  --out DIR            folder for the shots (default: the current folder)\n"
    "  --help               this text\n"
    "\n"
    "Script lines (a line whose first non-blank character is # is a comment;\n"
    "blank lines are ignored; there are no comments at line ends):\n"
    "  SECONDS key NAME     press and release a key: one character (x, +, ä),\n"
    "                       Space, Enter, Esc, Backspace, Tab, F1..F12, Up, Down,\n"
    "                       Left, Right, Home, End, PgUp, PgDn, Ins, Del, Shift,\n"
    "                       Ctrl, Alt, or a modifier with a key (Shift+F1, Alt+F2)\n"
    "  SECONDS type TEXT    the characters of TEXT one after another\n"
    "  SECONDS shot FILE    the visible screen as a PNG, one pixel per pixel\n"
    "  SECONDS quit         end the replay (status 0)\n"
    "Times are seconds of program time since the start, never decreasing.\n"
    "\n"
    "Exit status: the program's own when it ends by itself (Esc), 0 when the\n"
    "script runs out or quits, 2 for a script or an option that cannot be read.\n";

// Returns the exit status for an unreadable option, so main can report and leave in one return
// statement.
int UsageError(const std::string& message) {
  std::cerr << "tropfmeister-replay: " << message << "\n"
            << "Try 'tropfmeister-replay --help'.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Hundredths of a second since midnight: 12 * 3600 * 100 = 4,320,000, which is noon.
  std::int64_t startCentis = 12LL * 3600 * 100;
  std::filesystem::path outDir;
  std::string scriptPath;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--clock" || arg == "--out") {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      // Advancing i here keeps the loop from taking the value for the script path. The value is
      // accepted even when it starts with a dash, so "--out --help" names a folder.
      const std::string value = argv[++i];
      if (arg == "--clock") {
        const auto centis = tropf::ParseTimeOfDay(value);
        if (!centis) return UsageError("--clock wants HH:MM:SS.cc, not \"" + value + "\"");
        startCentis = *centis;
      } else {
        outDir = value;
      }
      continue;
    }
    // A lone "-" has size 1 and passes this test, so it goes on to be the script path that selects
    // standard input.
    if (arg.size() > 1 && arg[0] == '-') return UsageError("unknown option " + arg);
    if (!scriptPath.empty()) return UsageError("only one script, please");
    scriptPath = arg;
  }
  if (scriptPath.empty()) return UsageError("no script given");

  std::stringstream text;
  if (scriptPath == "-") {
    // Empty input inserts nothing and sets the failbit on text, but str() still returns an empty
    // string, so the parser sees an empty script.
    text << std::cin.rdbuf();
  } else {
    // Binary mode hands the script's line ends to ParseScript as they stand in the file, on every
    // platform.
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
      std::cerr << "tropfmeister-replay: cannot read " << scriptPath << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    text << in.rdbuf();
  }

  // The whole script is parsed before the output folder is made or the host exists, so a script
  // with an error leaves nothing behind on disk.
  tropf::ScriptParse script = tropf::ParseScript(text.str());
  if (!script.ok()) {
    std::cerr << scriptPath << ":" << script.errorLine << ": " << script.error << "\n";
    return 2;
  }

  if (!outDir.empty()) {
    // With an error_code the call reports failure instead of throwing, and a folder that already
    // exists is not an error.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
      std::cerr << "tropfmeister-replay: cannot make the folder " << outDir.string() << ": " << ec.message()
                << "\n";
      return 2;
    }
  }

  tropf::HeadlessHost host(startCentis);
  // The reference is not const because the loop rewrites a shot's path and then moves the event
  // out; script.events must not be read afterwards.
  for (tropf::ScriptEvent& e : script.events) {
    if (e.kind == tropf::ScriptEvent::Kind::Shot && !outDir.empty()) {
      const std::filesystem::path shot(e.path);
      // With --out shots, "a.png" becomes "shots/a.png", while an absolute path in the script
      // stays as written.
      if (shot.is_relative()) e.path = (outDir / shot).string();
    }
    host.AddEvent(std::move(e));
  }
  host.EndWhenScriptRunsOut(true);

  tropf::StartScreenServices(host);
  // Both program-wide states are put back to their defaults before RunProgram, whose result
  // becomes the exit status.
  tropf::experimentState = tropf::ExperimentState{};
  tropf::ResetSaverState();
  return tropf::RunProgram(host);
}
