// The replay tool's command line and run.
#include "app/replay.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "experiment/experiment.h"
#include "saver/saver.h"
#include "screen/convert.h"
#include "screen/gif/gif_recording.h"
#include "screen/headless/headless_host.h"
#include "screen/headless/progress.h"
#include "screen/headless/script.h"
#include "screen/out_file.h"
#include "screen/png/write_png.h"
#include "screen/process.h"
#include "screen/quote.h"
#include "screen/scale/geometry.h"
#include "screen/scale/scaler.h"
#include "screen/screen.h"
#include "version.h"

namespace tropf {

namespace {

constexpr const char* kUsage =
    "Usage: tropfmeister-replay [--clock HH:MM:SS.cc] [--out DIR] SCRIPT\n"
    "       tropfmeister-replay --help | --version\n"
    "\n"
    "Runs Tropfmeister on a headless screen, driven by SCRIPT, in program time:\n"
    "as fast as the machine allows, never waiting for the wall clock. SCRIPT\n"
    "may be - for standard input.\n"
    "\n"
    "Options:\n"
    "  --clock HH:MM:SS.cc  time of day at which the program clock starts\n"
    "                       (default 12:00:00.00)\n"
    "  --out DIR            folder for the shots (default: the current folder)\n"
    "  --help               this text\n"
    "  --version            the version\n"
    "\n"
    "Script lines (a line whose first non-blank character is # is a comment,\n"
    "blank lines are ignored, there are no comments at line ends):\n"
    "  SECONDS key NAME     press and release a key: one character (x, +, ä),\n"
    "                       Space, Enter, Esc, Backspace, Tab, F1..F12, Up, Down,\n"
    "                       Left, Right, Home, End, PgUp, PgDn, Ins, Del, Shift,\n"
    "                       Ctrl, Alt, or a modifier with a key (Shift+F1, Alt+F2)\n"
    "  SECONDS type TEXT    the characters of TEXT, one after another, each as\n"
    "                       soon as the keyboard buffer has room\n"
    "  SECONDS shot FILE    the visible screen as a PNG, one pixel per pixel\n"
    "  SECONDS record FILE.gif  from here on the screen as an animated GIF, 50\n"
    "                       frames a second of program time, up to\n"
    "  SECONDS stop         (a recording still running at the end is written)\n"
    "  SECONDS quit         end the replay (status 0)\n"
    "SECONDS is program time since the start; it never decreases, and lines\n"
    "with equal times act in the order written. The keyboard buffer holds 15\n"
    "keys, as a PC's did: more keys at one instant are lost (typed text waits).\n"
    "The replay ends at the first moment after the last line has acted: end a\n"
    "script with a later quit or shot to see what its last key does.\n"
    "\n"
    "Exit status: the program's own when it ends by itself (Esc), 0 when the\n"
    "script runs out or quits, 1 when a shot or a recording could not be written\n"
    "or memory ran out, 2 for a script line or an option that cannot be read (a\n"
    "line longer than 65536 bytes among them), 130, 143 or 129 for SIGINT,\n"
    "SIGTERM or SIGHUP.\n";

// Recordings: GIFs built in memory, written whole into the out folder at their
// stop as shots are.
class GifToOutFolder : public Recording {
 public:
  GifToOutFolder(std::string folder, std::ostream& err) : folder_(std::move(folder)), err_(err) {}
  bool Start(const std::string& name) override {
    // Something that is no file in the way fails now, not at the stop.
    std::error_code ec;
    const auto there =
        std::filesystem::symlink_status(std::filesystem::path(folder_.empty() ? "." : folder_) / name, ec);
    if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
      err_ << "tropfmeister-replay: cannot write the recording " << QuoteInput(name) << ": it is not a regular file\n";
      return false;
    }
    name_ = name;
    gif_.Start();
    return true;
  }
  void Add(const FrameView& frame, std::int64_t steps) override { gif_.Add(frame, steps); }
  bool Finish() override {
    const std::vector<std::uint8_t> bytes = gif_.Finish();
    const std::string why = bytes.empty() ? "the recording " + QuoteInput(name_) + " could not be encoded"
                                          : ReplaceFileIn(folder_, name_, [&](std::FILE* f) {
                                              return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
                                            });
    if (why.empty()) return true;
    err_ << "tropfmeister-replay: " << why << "\n";
    return false;
  }

 private:
  std::string folder_, name_;
  std::ostream& err_;
  GifEncoder gif_;
};

// Program time between two looks at signals and the progress line: about
// 30 microseconds of wall time.
constexpr std::int64_t kLookEveryNs = 50'000'000;

// The page as the window shows it at 640 x 480: 4:3, sharply scaled; empty
// when there is nothing to show.
constexpr int kShownWidth = 640, kShownHeight = 480;
std::vector<std::uint32_t> AsShown(const FrameView& frame) {
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return {};
  std::uint32_t colors[256];
  for (std::size_t i = 0; i < 256; ++i) colors[i] = PackColor(frame.palette[i]);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kShownWidth) * kShownHeight, PackColor(Rgb{}));
  const Picture picture = PlacePicture(kShownWidth, kShownHeight, frame.width, frame.height, false);
  Scaler().Scale(frame.pixels, colors, frame.width, frame.height, picture, out.data(), kShownWidth);
  return out;
}

int UsageError(std::ostream& err, const std::string& message) {
  err << "tropfmeister-replay: " << message << "; see tropfmeister-replay --help\n";
  return 2;
}

}  // namespace

int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  std::int64_t startCentis = 12LL * 3600 * 100;
  std::filesystem::path outDir;
  std::string scriptPath;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg == "--version") {
      out << "tropfmeister-replay " << kVersion << "\n";
      return 0;
    }
    if (arg == "--clock" || arg == "--out") {
      if (i + 1 >= argc) return UsageError(err, arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--clock") {
        const auto centis = ParseTimeOfDay(value);
        if (!centis) return UsageError(err, "--clock wants HH:MM:SS.cc, not " + QuoteInput(value));
        startCentis = *centis;
      } else {
        if (value.empty()) return UsageError(err, "--out needs a folder");
        outDir = value;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return UsageError(err, "unknown option " + QuoteInput(arg));
    if (!scriptPath.empty()) return UsageError(err, "one script only");
    scriptPath = arg;
  }
  if (scriptPath.empty()) return UsageError(err, "no script given");

  // The script is read a line at a time as the replay reaches it. A script in
  // a regular file is first read through once, so that a line that cannot be
  // read stops the replay before anything runs.
  std::ifstream file;
  std::streambuf* input = in.rdbuf();
  std::int64_t lastNs = 0;  // the script's last time, when it was read through
  bool lastKnown = false;
  const std::string shownPath = EscapeInput(scriptPath);
  if (scriptPath != "-") {
    file.open(scriptPath, std::ios::binary);
    std::error_code ec;
    const auto type = std::filesystem::status(scriptPath, ec).type();
    if (type == std::filesystem::file_type::directory) errno = EISDIR;
    if (!file || type == std::filesystem::file_type::directory) {
      err << "tropfmeister-replay: cannot read " << shownPath << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    input = file.rdbuf();
    if (type == std::filesystem::file_type::regular) {
      ScriptReader check(*input);
      ScriptEvent ignored;
      while (NextScriptEvent(check, ignored)) {
      }
      if (check.errorLine != 0) {
        err << "tropfmeister-replay: " << shownPath << ":" << check.errorLine << ": " << check.error << "\n";
        return 2;
      }
      input->pubseekpos(0);
      lastNs = check.lastNs;
      lastKnown = true;
    }
  }

  if (!outDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
      err << "tropfmeister-replay: cannot make the folder " << QuoteInput(outDir.string()) << ": " << ec.message()
          << "\n";
      return 2;
    }
  }

  HeadlessHost host(startCentis);
  // A shot is a plain file name in the out folder (the script reader saw to that).
  host.SetShotWriter([&](const ScriptEvent& shot, const FrameView& frame) {
    const std::string why = ReplaceFileIn(outDir.string(), shot.path, [&](std::FILE* f) {
      if (!shot.asShown) return WritePng(f, frame);
      const std::vector<std::uint32_t> picture = AsShown(frame);
      return !picture.empty() && WritePng(f, picture.data(), kShownWidth, kShownHeight);
    });
    if (why.empty()) return true;
    err << "tropfmeister-replay: " << why << "\n";
    return false;
  });
  GifToOutFolder recording(outDir.string(), err);
  host.SetRecording(&recording);
  ResetProgramState(host);
  ScriptReader reader(*input);
  host.EndWhenScriptRunsOut(true);
  // Every so often in program time: a signal that asks the replay to end, and
  // the progress line on a terminal.
  ReplayProgress progress;
  StartProgress(progress, &err == &std::cerr ? ProgressTerminal() : nullptr);
  host.SyncAtLeastEvery(kLookEveryNs);
  host.SetSyncHook([&] {
    if (const int signal = EndSignal()) throw ProgramExit{EndStatus(signal)};
    UpdateProgress(progress, host.ProgramNs(), lastKnown ? lastNs : reader.lastNs, lastKnown);
  });
  // A line that cannot be read (only a script that is not a regular file gets
  // that far) ends the script; the replay then ends at once, with status 2.
  host.SetEventSource([&](ScriptEvent& e) { return NextScriptEvent(reader, e); });
  const int status = RunProgram(host);
  EndProgress(progress);
  host.FinishRecording();  // a recording still running when the replay ends is written
  if (const int signal = EndSignal()) return EndStatus(signal);  // also one that broke off a read
  if (reader.errorLine != 0) {
    err << "tropfmeister-replay: " << shownPath << ":" << reader.errorLine << ": " << reader.error << "\n";
    return 2;
  }
  // A shot or recording that could not be written fails the replay (the
  // message is on stderr).
  return status == 0 && host.FailedShots() > 0 ? 1 : status;
}

}  // namespace tropf
