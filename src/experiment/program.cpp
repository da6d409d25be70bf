// Program entry: the start sequence and the control loop that runs the
// experiment's steps one after another.
#include "experiment/experiment.h"
#include "presentation/presentation.h"
#include "saver/saver.h"
#include "screen/screen.h"

namespace tropf {

ExperimentState experimentState;

namespace {

Handover RunStep(const Handover& h) {
  switch (h.step) {
    case Step::RestartRun: return RestartRun();
    case Step::NextDrop: return NextDrop(h.dropNumber);
    case Step::DropStep: return DropStep();
    case Step::KeyDispatch: return KeyDispatch();
    case Step::EndOfRun: return EndOfRun();
    case Step::DropCountDialog: return DropCountDialog();
    case Step::Help: return ShowHelp();
    case Step::Saver: return ShowSaver();
    case Step::Farewell: Farewell();
  }
  return {};  // not reached
}

// Keeps stepDepth right when a step ends by an exception (the program's end).
struct StepDepthGuard {
  StepDepthGuard() { ++experimentState.stepDepth; }
  ~StepDepthGuard() { --experimentState.stepDepth; }
  StepDepthGuard(const StepDepthGuard&) = delete;
  StepDepthGuard& operator=(const StepDepthGuard&) = delete;
};

}  // namespace

void RunControlLoop(Handover next) {
  for (;;) {
    if (experimentState.onStep) experimentState.onStep(next);
    const StepDepthGuard guard;
    next = RunStep(next);
  }
}

void StartSequence() {
  CreateParticleTable(kParticleBound);
  TitleScreen();
  SetScreenMode(12);
  experimentState.dropCount = 10000;
  RunControlLoop({Step::RestartRun, 0});
}

void ResetProgramState(Host& host) {
  StartScreenServices(host);
  experimentState = ExperimentState{};
  ResetSaverState();
}

int RunProgram(Host& host) {
  return RunScreenProgram(host, [] { StartSequence(); });
}

}  // namespace tropf
