// The Monte Carlo experiment: program entry, run control, drop step, board.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tropf {

class Host;

// The steps of the control loop. Each step hands control to the next one by
// returning it; the loop runs them one after another, so no step is ever
// nested inside another and nothing grows however long the program runs.
enum class Step {
  RestartRun,       // draw the board and start a run (board.cpp)
  NextDrop,         // store the drop number; drop or end the run
  DropStep,         // one drop and its statistics panel (drop.cpp)
  KeyDispatch,      // one key poll after every drop
  EndOfRun,         // beep, six-second pause
  DropCountDialog,  // Enter
  Help,             // F1
  Saver,            // F2
  Farewell,         // Esc: the program ends
};

// What a step hands on: the next step, and for NextDrop its drop number.
struct Handover {
  Step step = Step::RestartRun;
  std::int32_t dropNumber = 0;
};

// The drop counts a run may have, as the drop-count prompt names them.
inline constexpr std::int32_t kMinDropCount = 1;
inline constexpr std::int32_t kMaxDropCount = 2000000000;

struct ExperimentState {
  std::int32_t dropCount = 0;
  std::int32_t runLimit = 0;
  std::int32_t dropNumber = 0;
  std::int32_t hitCount = 0;
  float piEstimate = 0.0f;
  std::string lastKey;

  // The drop's own values.
  std::int16_t dropX = 0, dropY = 0, dropColor = 0;
  std::int32_t distanceSquared = 0;
  float distance = 0.0f;

  // Control loop bookkeeping: how many steps are running right now (1 inside
  // any step, 0 between steps) and how many runs have started.
  int stepDepth = 0;
  std::uint64_t runsStarted = 0;

  // Optional observer, called by the control loop before every step (tests
  // and tools watch the program through it). Empty in the program.
  std::function<void(const Handover&)> onStep;
};

extern ExperimentState experimentState;

// The highest index of the particle table that the start sequence creates.
inline constexpr std::int16_t kParticleBound = 100;

// A fresh program on a host: the screen services started on it, and every
// subsystem's state as it is before the start sequence.
void ResetProgramState(Host& host);

// Runs the whole program on a host and returns its exit status. The program
// state must be fresh (ResetProgramState).
int RunProgram(Host& host);

// The start sequence: particle table, title screen, mode 12, drop count, and
// the control loop. Never returns; the program ends through EndProgram.
void StartSequence();

// The control loop, from `first` on. Returns only by an exception (the end of
// the program).
void RunControlLoop(Handover first = {});

// The steps.
Handover RestartRun();
Handover NextDrop(std::int32_t number);
Handover DropStep();
Handover KeyDispatch();
Handover EndOfRun();
Handover DropCountDialog();
Handover ShowHelp();
Handover ShowSaver();
[[noreturn]] void Farewell();

// Parts of the board and the drop, for the steps above and for measuring.
void GrowingSquare();  // in the board's viewport
void PrintStatistics();

// The program's fixed texts (code page 437).
std::string SubtitleText();  // 53 characters
std::string FarewellLine();  // 53 characters

}  // namespace tropf
