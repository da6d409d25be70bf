// The real screen: an SDL2 window with the keyboard, the bell and the clock,
// paced to the machine time that the screen services charge.
//
// Pacing: the program never runs ahead of the emulated machine at the chosen
// speed (screen/speed.h). When the machine time is a few milliseconds ahead of
// its pace the host waits for events up to that point; when real time has run
// far ahead (a dragged window, a suspended laptop, a speed the computer cannot
// reach) the machine skips ahead instead of racing. At max the pacing is off.
// The visible page is shown about 60 times a second from within the sync
// points, and always before a wait.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/gif/gif_recording.h"
#include "screen/host.h"
#include "screen/sdl/beep.h"
#include "screen/sdl/keymap.h"
#include "screen/sdl/options.h"
#include "screen/sdl/present.h"
#include "screen/shown_frame.h"
#include "screen/speed.h"

namespace tropf::sdl {

// No window could be opened; what() is one line for the user.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PresentStats {
  std::int64_t presents = 0;   // frames actually drawn
  std::int64_t presentNs = 0;  // real time spent drawing them
};

// Real time as the host sees it: the steady clock and SDL's waits, or in
// tests a fake clock that only moves on when the host waits.
class RealTime {
 public:
  virtual ~RealTime() = default;
  virtual std::int64_t NowNs() = 0;   // nanoseconds since some fixed point
  virtual std::int64_t WallNs() = 0;  // the system clock: nanoseconds since 1970
  // Waits for an event at most `ms` milliseconds (ms < 0: no limit); true when
  // one came.
  virtual bool WaitEvent(SDL_Event& e, int ms) = 0;
  // Lets `ms` milliseconds pass while the program is ahead of its pace and
  // events came in lately. The real clock just sleeps (false: events wait for
  // the next pump); by default this is WaitEvent.
  virtual bool Pause(SDL_Event& e, int ms) { return WaitEvent(e, ms); }
};

class SdlHost : public Host, private KeySink {
 public:
  // realTime: nullptr for the real clock; otherwise it must outlive the host.
  explicit SdlHost(const Options& options, RealTime* realTime = nullptr);  // throws HostError
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  std::int64_t Sync() override;
  std::int64_t TimeOfDayCentis() override;
  std::int64_t Ticks() override;
  void WaitForTickOrEvent() override;
  void WaitForEvent() override;
  void Beep() override;

  // Draws the visible page now, changed or not (benchmarks).
  void PresentNow();
  const PresentStats& Stats() const { return stats_; }
  PresentPath Path() const { return presenter_->Path(); }
  SDL_Window* Window() const { return window_; }
  double Speed() const { return pace_.speed; }

  // Runs at every sync, after the events (benchmarks use it to watch the program).
  void SetSyncHook(std::function<void()> hook) { hook_ = std::move(hook); }

 private:
  void Action(HostAction action) override;

  std::int64_t NowNs() const;
  bool WaitEvent(SDL_Event& e, int ms);
  void ChangeSpeed(double speed);
  void UpdateTitle();
  void HandleEvent(const SDL_Event& e);
  void Drain();  // takes in every waiting event
  void AfterEvents();
  // Ends the program (ProgramExit) when a signal asked it to end.
  void EndOnSignal();  // acts on a quit or a pause taken in
  void HoldPaused();
  void KeepPace();
  void Rebase();
  // Waits for one event or the deadline (monotonic ns; -1 for none),
  // presenting a changed page at the frame rate meanwhile.
  void WaitUntil(std::int64_t deadlineNs);
  bool PageChanged() const;
  void PresentIfChanged();
  void Draw();
  void Screenshot();
  // Ctrl+PrintScreen: a GIF of the screen, sampled on the waits' clock (the
  // program's time) every kRecordStepNs.
  void ToggleRecording();
  void SampleRecording();
  void StopRecording();
  void ToggleFullscreen();
  void CoverDisplayOnBareX();

  Options options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<Beeper> beeper_;
  KeyTranslator keys_;
  std::function<void()> hook_;

  std::unique_ptr<RealTime> ownRealTime_;
  RealTime* realTime_ = nullptr;
  std::int64_t startNs_ = 0;
  Pace pace_;
  std::int64_t lastPumpNs_ = -1;
  std::int64_t lastPumpMachineNs_ = 0;  // the machine time at that pump
  std::int64_t lastPresentNs_ = -1;

  // What was shown last, to skip frames that would show the same.
  ShownFrame shown_;
  bool forceDraw_ = true;

  bool quit_ = false;
  bool pauseRequested_ = false;
  int shotNumber_ = 0;
  GifEncoder gif_;
  std::FILE* recordFile_ = nullptr;  // while recording: the file made for it
  std::string recordName_;
  int recordNumber_ = 0;
  std::int64_t nextSampleNs_ = 0;  // on the waits' clock
  static constexpr int kUnplaced = -1000000;
  int windowedX_ = kUnplaced, windowedY_ = kUnplaced;
  int windowedW_ = 0, windowedH_ = 0;  // the window's size before full screen
  Uint32 eventTicks_ = 0;              // SDL's time stamp of the event being handled
  Uint32 toggleDoneTicks_ = 0;         // when the last full-screen toggle was done
  bool toggledOnce_ = false;
  PresentStats stats_;
};

}  // namespace tropf::sdl
