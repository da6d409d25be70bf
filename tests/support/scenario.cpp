/*
 * Queues timed input on a headless host, runs the program or a single routine against it, and
 * records what happens. The script methods return the scenario so that calls chain; input they
 * cannot translate is reported as a non-fatal test failure and adds no event. StepLog hooks in
 * through WatchSteps and derives its counts and times from the entries gathered during a run.
 */
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "saver/saver.h"
#include "screen/cp437.h"
#include "screen/headless/script.h"
#include "screen/keys.h"
#include "support/text_reader.h"

namespace tropf::test {

Scenario::Scenario(std::int64_t startCentis) : host(startCentis) {}

Scenario& Scenario::Key(double seconds, std::string_view name) {
  if (IsModifierName(name)) {
    host.KeyDown(seconds);
  } else if (const auto key = KeyByName(name)) {
    host.Key(seconds, *key);
  } else {
    ADD_FAILURE() << "no key is called \"" << name << "\"";
  }
  return *this;
}

Scenario& Scenario::Type(double seconds, std::string_view utf8) {
  const auto bytes = Utf8ToCp437(utf8);
  if (!bytes) {
    ADD_FAILURE() << "\"" << utf8 << "\" has no code page 437 form";
    return *this;
  }
  host.Type(seconds, *bytes);
  return *this;
}

Scenario& Scenario::Line(double seconds, std::string_view utf8) {
  // Enter is queued even when the text was refused.
  Type(seconds, utf8);
  return Key(seconds, "Enter");
}

Scenario& Scenario::Quit(double seconds) {
  host.Quit(seconds);
  return *this;
}

Scenario& Scenario::Script(std::string_view replayScript) {
  ScriptParse parsed = ParseScript(replayScript);
  if (!parsed.ok()) {
    ADD_FAILURE() << "script line " << parsed.errorLine << ": " << parsed.error;
    return *this;
  }
  for (ScriptEvent& e : parsed.events) host.AddEvent(std::move(e));
  return *this;
}

int Scenario::Run() { return Run(nullptr); }

int Scenario::Run(const std::function<void()>& body) {
  ResetProgramState(host);
  if (!stepObservers_.empty()) {
    // Set after the reset, so that the reset cannot undo it. An observer must not call WatchSteps,
    // since growing the vector would invalidate the loop running over it.
    experimentState.onStep = [this](const Handover& h) {
      for (const auto& observer : stepObservers_) observer(h);
    };
  }
  host.SetSyncHook(onSync);
  const int status = body ? RunScreenProgram(host, body) : RunProgram(host);
  // The hook holds this scenario's address while experimentState outlives the scenario, so it is
  // taken out after the run.
  experimentState.onStep = nullptr;
  host.SetSyncHook(nullptr);
  return status;
}

std::vector<double> Scenario::BeepSeconds() const {
  std::vector<double> out;
  for (const std::int64_t ns : host.BeepTimes()) out.push_back(static_cast<double>(ns) * 1e-9);
  return out;
}

void Scenario::WatchSteps(std::function<void(const Handover&)> observer) {
  stepObservers_.push_back(std::move(observer));
}

// The observer keeps this log's address: the log must stay in place and alive until the scenario's
// last run.
void StepLog::Attach(Scenario& s) {
  s.WatchSteps([this](const Handover& h) {
    entries.push_back({h.step, h.dropNumber, static_cast<double>(screenState.machineNs) * 1e-9});
  });
}

int StepLog::Count(Step step) const {
  return static_cast<int>(
      std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.step == step; }));
}

std::vector<double> StepLog::Times(Step step) const {
  std::vector<double> out;
  for (const Entry& e : entries) {
    if (e.step == step) out.push_back(e.seconds);
  }
  return out;
}

// RestartRun opens a new count and DropStep raises the latest: RestartRun, DropStep, DropStep,
// RestartRun gives {2, 0}. A DropStep before the first RestartRun is not counted.
std::vector<std::int32_t> StepLog::DropsPerRun() const {
  std::vector<std::int32_t> out;
  for (const Entry& e : entries) {
    if (e.step == Step::RestartRun) out.push_back(0);
    if (e.step == Step::DropStep && !out.empty()) ++out.back();
  }
  return out;
}

std::vector<std::uint8_t> CopyActivePage() {
  const ScreenState& s = screenState;
  const std::uint8_t* p = s.Page(s.activePage);
  return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
}

}  // namespace tropf::test
