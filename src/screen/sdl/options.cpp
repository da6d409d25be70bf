/*
 * Reads the command line into an Options value and holds the usage text. ParseOptions walks the
 * arguments once from left to right; TakeOption recognises the options that carry a value and
 * moves the index past a separate one. The first bad argument ends the walk with a message in
 * error, so a caller has to look at error before using the options.
 */
#include "screen/sdl/options.h"

#include <charconv>
#include <string_view>

#include "screen/quote.h"

namespace tropf::sdl {

namespace {

// An argument in a message: in single quotes, escaped and shortened.
std::string Quoted(const std::string& arg) { return '\'' + EscapeInput(arg, kQuotedChars) + '\''; }

// Shared by both --speed messages, for a missing and for a bad value.
constexpr const char* kSpeedValues = "a number from 0.1 to 1000, or max";

bool ParseScale(const std::string& text, int& out) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must fill the whole text: "2x" stops before the end and fails, and so does a value
  // too large for int. out is written only on success.
  if (ec != std::errc{} || ptr != end || text.empty()) return false;
  if (value < 1 || value > kMaxScale) return false;
  out = value;
  return true;
}

// An option with a value at args[i], as "--name VALUE" or "--name=VALUE".
struct OptionArg {
  bool given = false;    // args[i] is the option
  bool missing = false;  // "--name" came last, without its value
  std::string value;
};

// Steps i over a separate value.
OptionArg TakeOption(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  const std::string& a = args[i];
  // The next argument is taken as the value whatever it looks like: "--scale --turbo" makes
  // "--turbo" the value, which ParseScale then refuses.
  if (a == name) {
    if (i + 1 >= args.size()) return {true, true, {}};
    return {true, false, args[++i]};
  }
  // The '=' must follow the name directly, so "--scaled=3" is no match. "--scale=3" gives "3", and
  // "--scale=" an empty value, not a missing one.
  if (a.size() > name.size() && a.starts_with(name) && a[name.size()] == '=') {
    return {true, false, a.substr(name.size() + 1)};
  }
  // No match leaves i alone, so the caller can try the next name on the same argument.
  return {};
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
      // Writes the same field as --speed, so the later of the two on the command line wins.
      o.speed = kMaxSpeed;
    } else if (a == "--square-pixels") {
      o.squarePixels = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (const OptionArg speedArg = TakeOption(args, i, "--speed"); speedArg.given) {
      if (speedArg.missing) {
        r.error = "option --speed needs a value (" + std::string(kSpeedValues) + ")";
        return r;
      }
      const std::string& value = speedArg.value;
      const auto speed = ParseSpeed(value);
      if (!speed) {
        r.error = "bad value " + Quoted(value) + " for --speed (" + std::string(kSpeedValues) + ")";
        return r;
      }
      o.speed = *speed;
    } else if (const OptionArg scaleArg = TakeOption(args, i, "--scale"); scaleArg.given) {
      if (scaleArg.missing) {
        r.error = "option --scale needs a value (a whole number from 1 to " + std::to_string(kMaxScale) + ")";
        return r;
      }
      const std::string& value = scaleArg.value;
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
  // The limits stand here as plain text, while the error messages use kMaxScale and kSpeedValues;
  // a changed limit has to be changed here as well.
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
