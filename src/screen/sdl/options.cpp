#include "screen/sdl/options.h"

#include <charconv>

namespace tropf::sdl {

namespace {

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
      o.turbo = true;
    } else if (a == "--square-pixels") {
      o.squarePixels = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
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
        r.error = "bad value '" + value + "' for --scale (a whole number from 1 to " + std::to_string(kMaxScale) + ")";
        return r;
      }
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  return r;
}

std::string UsageText() {
  return "usage: tropfmeister [--fullscreen] [--scale N] [--turbo] [--square-pixels] [--help] [--version]\n"
         "  --fullscreen     start in full screen (Alt+Enter toggles)\n"
         "  --scale N        window of N x 640 x 480 pixels (1 to 16)\n"
         "  --turbo          run as fast as the computer allows instead of at the pace of the PC\n"
         "  --square-pixels  show the pixels square, without the 4:3 picture of a VGA monitor\n"
         "  --help           show this text\n"
         "  --version        show the version\n";
}

}  // namespace tropf::sdl
