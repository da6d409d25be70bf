// Typewriter text: a line unfolds from its centre column outwards, one
// character on each side per step, with a short busy-polled pause per step.
#include <string>

#include "presentation/presentation.h"
#include "screen/screen.h"

namespace tropf {

namespace {
constexpr double kDaySeconds = 86400.0;
}  // namespace

void TypewriterText(std::string_view text, int row, int column, float delay) {
  float stepDelay = delay < 1.0f ? 5.0f : delay;
  stepDelay = static_cast<float>(static_cast<double>(stepDelay) / 100.0);
  if (text.empty()) return;

  std::string working(text);
  if (working.size() % 2 != 0) working += ' ';
  const std::size_t half = working.size() / 2;
  const std::string_view left(working.data(), half);
  const std::string_view right(working.data() + half, half);

  for (std::size_t step = 1; step <= right.size(); ++step) {
    Locate(row, column);
    PrintText(right.substr(right.size() - step), false);
    if (static_cast<long long>(column) - static_cast<long long>(step) >= 1) {
      Locate(row, column - static_cast<int>(step));
      PrintText(left.substr(0, step), false);
    }

    const float stepStart = TimerSeconds();
    for (;;) {
      const float now = TimerSeconds();
      double elapsed = static_cast<double>(now) - static_cast<double>(stepStart);
      if (now < stepStart) elapsed += kDaySeconds;  // the clock passed midnight
      if (elapsed >= static_cast<double>(stepDelay)) break;
    }

    if (!PollKey().empty()) stepDelay = 0.0f;
  }
}

}  // namespace tropf
