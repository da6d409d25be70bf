#include "screen/sdl/options.h"

#include <charconv>

#include "screen/quote.h"

namespace tropf::sdl {

namespace {

// An argument in a message: in single quotes, escaped and shortened.
std::string Quoted(const std::string& arg) { return '\'' + EscapeInput(arg, kQuotedChars) + '\''; }

constexpr const char* kSpeedValues = "a number from 0.1 to 1000, or max";

bool ParseScale(const std::string& text, int& out) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || text.empty()) return false;
  if (value < 1 || value > kMaxScale) return false;
  out = value;
  return true;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--turbo") {
      o.speed = kMaxSpeed;
    } else if (a == "--square-pixels") {
      o.squarePixels = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--speed" || a.rfind("--speed=", 0) == 0) {
      std::string value;
      if (a == "--speed") {
        if (i + 1 >= args.size()) {
          r.error = "option --speed needs a value (" + std::string(kSpeedValues) + ")";
          return r;
        }
        value = args[++i];
      } else {
        value = a.substr(8);
      }
      const auto speed = ParseSpeed(value);
      if (!speed) {
        r.error = "bad value " + Quoted(value) + " for --speed (" + std::string(kSpeedValues) + ")";
        return r;
      }
      o.speed = *speed;
    } else if (a == "--scale" || a.rfind("--scale=", 0) == 0) {
      std::string value;
      if (a == "--scale") {
        if (i + 1 >= args.size()) {
          r.error = "option --scale needs a value (a whole number from 1 to " + std::to_string(kMaxScale) + ")";
          return r;
        }
        value = args[++i];
      } else {
        value = a.substr(8);
      }
      if (!ParseScale(value, o.scale)) {
        r.error =
            "bad value " + Quoted(value) + " for --scale (a whole number from 1 to " + std::to_string(kMaxScale) + ")";
        return r;
      }
    } else {
      r.error = "unknown option " + Quoted(a);
      return r;
    }
  }
  return r;
}

std::string UsageText() {
  return "usage: tropfmeister [--fullscreen] [--scale N] [--speed X] [--turbo] [--square-pixels] [--help] "
         "[--version]\n"
         "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
         "  --scale N        window of N x 640 x 480 pixels (1 to 16, at most what fits the desktop)\n"
         "  --speed X        X times the speed of the PC (0.1 to 1000, default 1), or max: as fast as the\n"
         "                   computer allows; Ctrl+F11 and Ctrl+F12 change it while the program runs\n"
         "  --turbo          the same as --speed max\n"
         "  --square-pixels  show the pixels square, without the 4:3 picture of a VGA monitor\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "Keys of the window: Alt+Enter full screen, PrintScreen a screenshot, Ctrl+PrintScreen starts\n"
         "and stops a recording (tropfmeister-001.gif, ...), Pause holds the program, Ctrl+F11 slower,\n"
         "Ctrl+F12 faster, Alt+F4 ends the program.\n";
}

}  // namespace tropf::sdl
