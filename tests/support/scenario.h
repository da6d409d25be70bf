// A whole program on the headless host: a fresh program state, a script of
// timed keys, RunProgram, the exit status, and the screen read back.
//
//   Scenario s;
//   s.PastTitle().Key(6, "Space").Quit(9);
//   EXPECT_EQ(s.Run(), 0);
//   EXPECT_EQ(ReadRowUtf8(8), "...");     // the screen as the program left it
//
// The first key at 0.5 s ends the title screen; when the board comes first it
// is taken by the subtitle. Either way it is no command, so a scenario that
// starts with PastTitle() holds with or without the title screen in front.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "experiment/experiment.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"
#include "support/text_reader.h"

namespace tropf::test {

inline constexpr std::int64_t kNoonCentis = 12LL * 3600 * 100;

class Scenario {
 public:
  explicit Scenario(std::int64_t startCentis = kNoonCentis);
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // The script; times are seconds of program time, never decreasing. Events
  // may be added while the program runs (from a step observer or onSync), but none
  // earlier than an event still waiting.
  Scenario& PastTitle() { return Key(0.5, "x"); }
  Scenario& Key(double seconds, std::string_view name);  // a replay key name; Shift, Ctrl, Alt alone
  Scenario& Type(double seconds, std::string_view utf8);
  Scenario& Line(double seconds, std::string_view utf8);  // typed, then Enter
  Scenario& Quit(double seconds);
  Scenario& Script(std::string_view replayScript);  // lines as the replay tool reads them

  // Watching the program. Every observer given to WatchSteps runs before every
  // step of the control loop, in the order given; onSync runs at every sync of
  // the host: when a scripted event is due, at every wait, and with
  // host.SyncAtLeastEvery(1) at every service call.
  void WatchSteps(std::function<void(const Handover&)> observer);
  std::function<void()> onSync;

  // Builds a fresh program (screen services, experiment and saver state) and
  // runs it; returns the exit status. Runs body instead of the program when
  // given, on the same fresh state (for tests of single routines).
  int Run();
  int Run(const std::function<void()>& body);

  double Seconds() const { return host.ProgramSeconds(); }
  std::vector<double> BeepSeconds() const;

  HeadlessHost host;

 private:
  std::vector<std::function<void(const Handover&)>> stepObservers_;
};

// The program time of every entry into a step, and the drop number handed to
// NextDrop with it.
struct StepLog {
  struct Entry {
    Step step;
    std::int32_t dropNumber;
    double seconds;
  };
  std::vector<Entry> entries;
  // Watches the steps of s (after the observers it already has).
  void Attach(Scenario& s);
  int Count(Step step) const;
  std::vector<double> Times(Step step) const;
  // Drops made in each run, in order (a run ends at the next RestartRun or
  // when the program ends).
  std::vector<std::int32_t> DropsPerRun() const;
};

// The active page as it is now (width * height colour numbers).
std::vector<std::uint8_t> CopyActivePage();

// A seconds value as the program clock's nanoseconds.
inline std::int64_t Ns(double seconds) { return static_cast<std::int64_t>(seconds * 1e9 + 0.5); }

}  // namespace tropf::test
