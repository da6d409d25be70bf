// The progress line of long replays.
#include "screen/headless/progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace tropf {

namespace {

// Estimates the wall time a run still needs from its pace so far and keeps one terminal line up to
// date with it. StartProgress comes first, because it sets the moment from which the pace is
// measured. UpdateProgress can be called often, since it returns early unless a drawing is due,
// and EndProgress wipes the line. drawnWallNs links them: while it is negative, no line is on the
// screen.
constexpr std::int64_t kLookAfterNs = 250'000'000;  // wall time before the first estimate
constexpr double kLongSeconds = 2.0;                // a replay at least this long shows the line
constexpr std::int64_t kRedrawNs = 200'000'000;     // wall time between two drawings

std::int64_t WallNs() {
  // A steady clock does not jump when the system time is set; only differences between its
  // readings mean something.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Duration(double seconds) {
  // Rounding comes before the choice of unit, so 59.6 reads "1 min 00 s" and not "60 s". Negative
  // times count as zero.
  const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%lld s", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
  } else if (s < 86400) {
    std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld d %lld h", s / 86400, s / 3600 % 24);
  }
  return text;
}

}  // namespace

std::string ProgressText(double programSeconds, double endSeconds, bool endKnown, double leftSeconds) {
  return "program time " + Duration(programSeconds) + (endKnown ? " of " : " of at least ") + Duration(endSeconds) +
         ", about " + Duration(leftSeconds) + " left";
}

std::ostream* ProgressTerminal() { return isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr; }

void StartProgress(ReplayProgress& progress, std::ostream* terminalOrNull) {
  progress = ReplayProgress{};
  progress.out = terminalOrNull;
  progress.startWallNs = WallNs();
}

void UpdateProgress(ReplayProgress& progress, std::int64_t programNs, std::int64_t endNs, bool endKnown) {
  // A program time of zero would be a division by zero below.
  if (progress.out == nullptr || programNs <= 0) return;
  const std::int64_t now = WallNs();
  const std::int64_t elapsed = now - progress.startWallNs;
  if (elapsed < kLookAfterNs) return;
  if (progress.drawnWallNs >= 0 && now - progress.drawnWallNs < kRedrawNs) return;
  // An end that is only a lower bound can be overtaken; raising it keeps the time left from going
  // negative.
  if (endNs < programNs) endNs = programNs;
  // Wall time per program time so far, carried over the rest.
  const double wallPerProgram = static_cast<double>(elapsed) / static_cast<double>(programNs);
  // For example, 1 s of wall time for 10 s of a 60 s program gives 0.1 x 50 = 5 s left.
  const double leftSeconds = static_cast<double>(endNs - programNs) * wallPerProgram * 1e-9;
  // Tested only until the first drawing, so a line once shown does not vanish when the estimate
  // shrinks.
  if (progress.drawnWallNs < 0 && static_cast<double>(elapsed) * 1e-9 + leftSeconds < kLongSeconds) return;
  progress.drawnWallNs = now;
  *progress.out << "\rtropfmeister-replay: "
                << ProgressText(static_cast<double>(programNs) * 1e-9, static_cast<double>(endNs) * 1e-9, endKnown,
                                leftSeconds)
                << "\x1b[K" << std::flush;
}

void EndProgress(ReplayProgress& progress) {
  if (progress.out != nullptr && progress.drawnWallNs >= 0) *progress.out << "\r\x1b[K" << std::flush;
  progress.drawnWallNs = -1;
}

}  // namespace tropf
