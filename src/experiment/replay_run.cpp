// One replay run, without files: the replay tool's and the browser's.
#include "experiment/experiment.h"
#include "experiment/replay.h"
#include "saver/saver.h"
#include "screen/screen.h"

namespace tropf {

int RunReplay(HeadlessHost& host, std::vector<ScriptEvent> events) {
  StartScreenServices(host);
  experimentState = ExperimentState{};
  ResetSaverState();
  for (ScriptEvent& e : events) host.AddEvent(std::move(e));
  host.EndWhenScriptRunsOut(true);
  return RunProgram(host);
}

}  // namespace tropf
