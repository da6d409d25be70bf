// Run control: the drop number, the key commands after every drop, the end of
// a run, the drop-count dialog and the farewell.
#include "experiment/experiment.h"
#include "presentation/author.h"
#include "presentation/presentation.h"
#include "saver/saver.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

namespace {

constexpr auto kDropCountPrompt = "Gib die Anzahl der Pixel ein (1...2 000 000 000): "_cp437;
constexpr auto kCorrectEntry = "Korrigieren Sie die Eingabe"_cp437;
constexpr auto kGoodbye = "..... und Tschüß"_cp437;
constexpr auto kVisitHomepage = "Besuchen Sie meine Homepage"_cp437;

const std::string kSpace = " ";
const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kF1{'\0', '\x3b'};  // scan code 59
const std::string kF2{'\0', '\x3c'};  // scan code 60

}  // namespace

std::string FarewellLine() {
  std::string line(kVisitHomepage);
  line += "  ";
  line += author::kHomepage;
  line += " !!";
  return line;
}

Handover NextDrop(std::int32_t number) {
  ExperimentState& e = experimentState;
  e.dropNumber = number;
  if (e.dropNumber > e.runLimit) return {Step::EndOfRun};
  return {Step::DropStep};
}

Handover KeyDispatch() {
  ExperimentState& e = experimentState;
  e.lastKey = PollKey();
  if (e.lastKey == kSpace) return {Step::RestartRun};
  if (e.lastKey == kEnter) return {Step::DropCountDialog};
  if (e.lastKey == kF1) return {Step::Help};
  if (e.lastKey == kF2) return {Step::Saver};
  if (e.lastKey == kEsc) return {Step::Farewell};
  // dropNumber never exceeds runLimit <= kMaxDropCount here, so this cannot overflow.
  return {Step::NextDrop, e.dropNumber + 1};
}

Handover EndOfRun() {
  Beep();
  SleepSeconds(6);
  return {Step::RestartRun};
}

Handover DropCountDialog() {
  ResetViewport();
  ClearScreen();
  Locate(28, 5);
  // The prompt names the counts a run can have; anything else is refused the
  // way InputNumber refuses a malformed line, and dropCount stays as it was.
  for (;;) {
    const std::int32_t count = InputNumber(kDropCountPrompt);
    if (count >= kMinDropCount && count <= kMaxDropCount) {
      experimentState.dropCount = count;
      break;
    }
    PrintText("", true);
    PrintText(kCorrectEntry, true);
  }
  return {Step::RestartRun};
}

Handover ShowHelp() {
  HelpPage();
  return {Step::RestartRun};
}

Handover ShowSaver() {
  ScreenSaver();
  SetScreenMode(12);
  return {Step::RestartRun};
}

void Farewell() {
  ResetViewport();
  ClearScreen();
  SetTextColor(kYellow);
  Locate(27, 32);
  PrintText(kGoodbye, true);
  SleepSeconds(1);
  TypewriterText(FarewellLine(), 32, 40, 4.0f);
  SleepSeconds(1);
  EndProgram();
}

}  // namespace tropf
