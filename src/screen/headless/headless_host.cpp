// The headless host: the program clock is the emulated machine time.
#include "screen/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "screen/quote.h"

namespace tropf {

namespace {
// Plays a time-ordered queue of script events against the emulated machine clock. NextSync works
// out when the host needs control next; Sync delivers what is due by then and returns the
// following time, while the two wait functions move the clock forward themselves and deliver by
// force. Deliver acts only on the front of the queue, so a text waiting for buffer room holds back
// everything behind it. The program is ended by throwing ProgramExit from Deliver, Sync or
// WaitForEvent.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Rounds rather than truncates, since a decimal fraction held in binary may come out a hair below
// its whole nanosecond.
std::int64_t SecondsToNs(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }
}  // namespace

HeadlessHost::HeadlessHost(std::int64_t startCentis) : startMicros_(startCentis * 10000) {}

void HeadlessHost::AddEvent(ScriptEvent e) {
  events_.push_back(std::move(e));
  // The new event may be due before the sync already scheduled, so a bound host schedules afresh.
  if (bound()) ScheduleSync(NextSync());
}

ScriptEvent HeadlessHost::EventAt(double atSeconds, ScriptEvent::Kind kind) {
  ScriptEvent e;
  e.atNs = SecondsToNs(atSeconds);
  e.kind = kind;
  return e;
}

void HeadlessHost::Key(double atSeconds, KeyCode key) {
  ScriptEvent e = EventAt(atSeconds, ScriptEvent::Kind::Key);
  e.key = key;
  AddEvent(std::move(e));
}

void HeadlessHost::KeyDown(double atSeconds) { AddEvent(EventAt(atSeconds, ScriptEvent::Kind::KeyDown)); }

void HeadlessHost::Type(double atSeconds, std::string_view cp437) {
  // Deliver reads a character before it compares the count with the length, so an empty text must
  // not be queued here.
  if (cp437.empty()) return;
  ScriptEvent e = EventAt(atSeconds, ScriptEvent::Kind::Type);
  e.text = std::string(cp437);
  AddEvent(std::move(e));
}

void HeadlessHost::Shot(double atSeconds, std::string path) {
  ScriptEvent e = EventAt(atSeconds, ScriptEvent::Kind::Shot);
  e.path = std::move(path);
  AddEvent(std::move(e));
}

void HeadlessHost::Quit(double atSeconds) { AddEvent(EventAt(atSeconds, ScriptEvent::Kind::Quit)); }

std::int64_t HeadlessHost::ProgramNs() const { return MachineNs(); }

std::int64_t HeadlessHost::TimeOfDayMicros() const { return (startMicros_ + MachineNs() / 1000) % kDayMicros; }

std::int64_t HeadlessHost::TimeOfDayCentis() { return TimeOfDayMicros() / 10000; }

std::int64_t HeadlessHost::Ticks() { return TicksAtMicros(TimeOfDayMicros()); }

bool HeadlessHost::HaveEvent() {
  // The source is asked only when the queue is empty, so added events go first. Once it answers
  // false it is dropped and not asked again.
  if (events_.empty() && source_) {
    ScriptEvent e;
    if (source_(e)) {
      events_.push_back(std::move(e));
    } else {
      source_ = nullptr;
    }
  }
  return !events_.empty();
}

void HeadlessHost::Deliver(bool force) {
  while (HaveEvent() && events_.front().atNs <= MachineNs()) {
    ScriptEvent& next = events_.front();
    // Typed text waits for room; so does a key pressed at the same instant
    // after it (type 500, then key Enter).
    const bool typed = next.kind == ScriptEvent::Kind::Type;
    const bool waits = typed || (next.kind == ScriptEvent::Kind::Key && next.atNs == typedAtNs_);
    if (typed) typedAtNs_ = next.atNs;
    if (waits && !KeyBufferHasRoom() && !force) break;
    // Force covers one pass of the loop: a single character goes into a full buffer, and the rest
    // of the text waits for room again.
    force = false;
    if (typed) {
      PushKey(KeyCode{static_cast<std::uint8_t>(next.text[typed_]), 0});
      // typed_ outlives the call, so a text cut short by a full buffer resumes at its next
      // character.
      if (++typed_ == next.text.size()) {
        typed_ = 0;
        events_.pop_front();
      }
      continue;
    }
    // Moved out before the pop, which destroys the element `next` refers to. Quit throws below,
    // and by then its event is already gone.
    const ScriptEvent e = std::move(events_.front());
    events_.pop_front();
    switch (e.kind) {
      case ScriptEvent::Kind::Key: PushKey(e.key); break;
      case ScriptEvent::Kind::Type: break;
      case ScriptEvent::Kind::KeyDown: NoteKeyDown(); break;
      case ScriptEvent::Kind::Shot:
        if (!shotWriter_) {
          ++failedShots_;
          std::fprintf(stderr, "tropfmeister: no writer for the shot %s\n", QuoteInput(e.path).c_str());
        } else if (!shotWriter_(e, VisibleFrame())) {
          ++failedShots_;
        }
        break;
      case ScriptEvent::Kind::Record:
        EndRecording();
        if (recording_ == nullptr) {
          std::fprintf(stderr, "tropfmeister: no writer for the recording %s\n", QuoteInput(e.path).c_str());
        }
        recordingOn_ = recording_ != nullptr && recording_->Start(e.path);
        if (!recordingOn_) ++failedShots_;
        // Sampling counts from the event's own time, which may lie before the machine time now.
        nextSampleNs_ = e.atNs;
        break;
      case ScriptEvent::Kind::Stop:
        Sample(e.atNs);
        EndRecording();
        break;
      case ScriptEvent::Kind::Quit:
        Sample(e.atNs);  // a recording still running ends here
        EndRecording();
        throw ProgramExit{0};
    }
  }
  // Sample stops short of the time it is given, so the 1 takes in a sample due exactly now.
  // Without it NextSync would name the present moment again.
  Sample(MachineNs() + 1);
}

void HeadlessHost::Sample(std::int64_t ns) {
  if (!recordingOn_ || ns <= nextSampleNs_) return;
  // Rounds up to count the sample times from nextSampleNs_ up to, but not including, ns. With a
  // step S, the next sample at 2S and ns = 4S + 1 this gives 3 (2S, 3S, 4S), and the next sample
  // is then at 5S. The page visible now stands for all of them.
  const std::int64_t steps = (ns - nextSampleNs_ + kRecordStepNs - 1) / kRecordStepNs;
  recording_->Add(VisibleFrame(), steps);
  nextSampleNs_ += steps * kRecordStepNs;
}

bool HeadlessHost::FinishRecording() {
  Sample(MachineNs());
  return EndRecording();
}

bool HeadlessHost::EndRecording() {
  if (!recordingOn_) return true;
  // Cleared before Finish, so that one recording is not finished or counted as failed twice.
  recordingOn_ = false;
  if (recording_->Finish()) return true;
  ++failedShots_;
  return false;
}

std::int64_t HeadlessHost::NextSync() {
  const std::int64_t now = MachineNs();
  std::int64_t next = kNever;
  if (HaveEvent()) {
    next = events_.front().atNs;
  } else if (endWhenDone_) {
    next = now;  // end at the next sync point
  }
  if (syncEveryNs_ > 0 && next - now > syncEveryNs_) next = now + syncEveryNs_;
  if (recordingOn_) next = std::min(next, nextSampleNs_);
  return next;
}

std::int64_t HeadlessHost::Sync() {
  // Ending takes two syncs: one finds the script used up and sets finishing_, the next throws. The
  // program can thus still act on the last event in between.
  if (endWhenDone_ && finishing_ && !HaveEvent()) throw ProgramExit{0};
  Deliver();
  if (hook_) hook_();
  if (endWhenDone_ && !HaveEvent()) finishing_ = true;
  return NextSync();
}

void HeadlessHost::WaitForTickOrEvent() {
  const std::int64_t now = MachineNs();
  const std::int64_t tod = TimeOfDayMicros();
  const std::int64_t nextTick = MicrosOfTick(TicksAtMicros(tod) + 1);
  // Past the day's last tick the count restarts at midnight.
  const std::int64_t untilTick = (nextTick < kDayMicros ? nextTick : kDayMicros) - tod;
  // Drops the part below a microsecond, as TimeOfDayMicros does. At 1,234,567 ns with 500
  // microseconds to go, the tick falls at 1,734,000 ns.
  const std::int64_t tickAt = (now / 1000 + untilTick) * 1000;
  if (HaveEvent() && events_.front().atNs <= tickAt) {
    AdvanceMachineClock(events_.front().atNs);
    Deliver(true);
  } else {
    AdvanceMachineClock(tickAt);
  }
}

void HeadlessHost::WaitForEvent() {
  if (!HaveEvent()) throw ProgramExit{0};  // nothing can ever come: the script has run out
  AdvanceMachineClock(events_.front().atNs);
  Deliver(true);
}

void HeadlessHost::Beep() { beeps_.push_back(MachineNs()); }

}  // namespace tropf
