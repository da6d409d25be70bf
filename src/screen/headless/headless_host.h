// The headless host: pages in memory, a program clock that advances only by
// the machine time the services charge and by waits, and a script of timed key
// events. Tests and the replay tool run the real program on it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/host.h"
#include "screen/recording.h"

namespace tropf {

struct ScriptEvent {
  // Type: the characters of `text` one after another from that instant, each
  // waiting while the key buffer is full, so that a typed text goes in whole as
  // the program takes its keys.
  // Record starts a recording into `path`, Stop ends it.
  enum class Kind { Key, KeyDown, Type, Shot, Record, Stop, Quit };
  std::int64_t atNs = 0;  // program time since start
  Kind kind = Kind::Key;
  KeyCode key{};     // Kind::Key
  std::string text;  // Kind::Type: code page 437 bytes, none of them NUL
  std::string path;  // Kind::Shot, Kind::Record
  // Kind::Shot: the picture as the window shows it (640 x 480, 4:3, sharply
  // scaled) instead of one pixel per pixel.
  bool asShown = false;
};

class HeadlessHost : public Host {
 public:
  // startCentis: time of day at which the program clock starts (default 12:00:00.00).
  explicit HeadlessHost(std::int64_t startCentis = 12LL * 3600 * 100);

  // Events must come in non-decreasing time; equal times act in the order added.
  void AddEvent(ScriptEvent e);
  // Where the events after the added ones come from, one at a time as the
  // program reaches them: the source gives the next event, or false when
  // there is none left. It may throw ProgramExit.
  using EventSource = std::function<bool(ScriptEvent&)>;
  void SetEventSource(EventSource source) { source_ = std::move(source); }
  void Key(double atSeconds, KeyCode key);
  void KeyDown(double atSeconds);  // a modifier alone
  // The characters one after another at that instant, each waiting for room
  // in the key buffer.
  void Type(double atSeconds, std::string_view cp437);
  void Shot(double atSeconds, std::string path);
  void Quit(double atSeconds);

  // When set, the program ends (status 0) at the first sync point after the
  // last event has been acted on, as the replay tool wants. Otherwise a program
  // that waits for a key after the last event ends there (status 0) instead of
  // waiting forever.
  void EndWhenScriptRunsOut(bool on) { endWhenDone_ = on; }

  // Program time in nanoseconds since start, and in seconds.
  std::int64_t ProgramNs() const;
  double ProgramSeconds() const { return static_cast<double>(ProgramNs()) * 1e-9; }

  // Beeps so far, with the program time of each.
  const std::vector<std::int64_t>& BeepTimes() const { return beeps_; }

  // Shots that could not be written.
  int FailedShots() const { return failedShots_; }

  // What writes a shot event's file and says on stderr why when it cannot:
  // the replay tool's writes a PNG (screen/png). Without one, every shot fails.
  // The shot event gives the file name (path) and whether it is 4:3 (asShown).
  using ShotWriter = std::function<bool(const ScriptEvent& shot, const FrameView& frame)>;
  void SetShotWriter(ShotWriter writer) { shotWriter_ = std::move(writer); }

  // What records between Record and Stop events (the replay tool's GIFs): the
  // host samples the visible page every kRecordStepNs of program time from the
  // Record event's time on. A recording that fails counts as a failed shot
  // (the recording says why); without one, a Record event fails.
  void SetRecording(Recording* recording) { recording_ = recording; }
  // Ends a recording still running as a Stop event at the program time now
  // would; false when its file could not be written.
  bool FinishRecording();

  // Optional hook run at every sync (tests use it to observe the program).
  void SetSyncHook(std::function<void()> hook) { hook_ = std::move(hook); }

  // A sync at least every ns of machine time (0: only when an event is due),
  // so that a sync hook sees the program that often; 1 is at every charge.
  void SyncAtLeastEvery(std::int64_t ns) {
    syncEveryNs_ = ns;
    if (bound()) ScheduleSync(NextSync());
  }

  std::int64_t Sync() override;
  std::int64_t TimeOfDayCentis() override;
  std::int64_t Ticks() override;
  void WaitForTickOrEvent() override;
  void WaitForEvent() override;
  void Beep() override;

 private:
  static ScriptEvent EventAt(double atSeconds, ScriptEvent::Kind kind);
  std::int64_t TimeOfDayMicros() const;
  // force: a typed character that waits for room is pressed even into a full
  // buffer (where it is lost), as when the program waits with a full buffer.
  void Deliver(bool force = false);
  // Where the next sync falls: the next event, or the end, or the option's step.
  std::int64_t NextSync();
  // Takes the next event from the source when none is waiting; false when
  // there is none at all.
  bool HaveEvent();
  // Whether the screen services are bound to this host now.
  bool bound() const { return IsCurrentHost(*this); }

  // Samples the page for every recording step up to program time `ns`.
  void Sample(std::int64_t ns);
  bool EndRecording();  // closes the file; false when it could not be written

  std::int64_t startMicros_;
  Recording* recording_ = nullptr;
  bool recordingOn_ = false;
  std::int64_t nextSampleNs_ = 0;
  std::deque<ScriptEvent> events_;
  EventSource source_;
  std::size_t typed_ = 0;  // characters of the front Type event pressed so far
  std::vector<std::int64_t> beeps_;
  std::function<void()> hook_;
  ShotWriter shotWriter_;
  bool endWhenDone_ = false;
  bool finishing_ = false;
  int failedShots_ = 0;
  std::int64_t typedAtNs_ = -1;  // the instant of the latest typed text
  std::int64_t syncEveryNs_ = 0;
};

}  // namespace tropf
