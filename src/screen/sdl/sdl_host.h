// The real screen: an SDL2 window with the keyboard, the bell and the clock,
// paced to the machine time that the screen services charge.
//
// Pacing: the program never runs ahead of the emulated machine. When the
// machine time is a few milliseconds ahead of real time the host waits for
// events up to that point; when real time has run far ahead (a dragged
// window, a suspended laptop) the machine skips ahead instead of racing.
// With turbo the pacing is off. The visible page is shown about 60 times a
// second from within the sync points, and always before a wait.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/sdl/beep.h"
#include "screen/sdl/keymap.h"
#include "screen/sdl/options.h"
#include "screen/sdl/present.h"

namespace tropf::sdl {

// No window could be opened; what() is one line for the user.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct PresentStats {
  std::int64_t presents = 0;   // frames actually drawn
  std::int64_t presentNs = 0;  // real time spent drawing them
};

class SdlHost : public Host, private KeySink {
 public:
  explicit SdlHost(const Options& options);  // throws HostError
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

  // Runs at every sync, after the events (benchmarks use it to watch the program).
  void SetSyncHook(std::function<void()> hook) { hook_ = std::move(hook); }

 private:
  void Action(HostAction action) override;

  std::int64_t NowNs() const;
  void HandleEvent(const SDL_Event& e);
  void Drain();        // takes in every waiting event
  void AfterEvents();  // acts on a quit or a pause taken in
  void HoldPaused();
  void Pace();
  void Rebase();
  // Waits for one event or the deadline (monotonic ns; -1 for none),
  // presenting a changed page at the frame rate meanwhile.
  void WaitUntil(std::int64_t deadlineNs);
  bool PageChanged() const;
  void PresentIfChanged();
  void Draw();
  void Screenshot();
  void ToggleFullscreen();

  Options options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<Beeper> beeper_;
  KeyTranslator keys_;
  std::function<void()> hook_;

  std::chrono::steady_clock::time_point start_;
  std::int64_t realBaseNs_ = 0;
  std::int64_t machineBaseNs_ = 0;
  std::int64_t lastPumpNs_ = -1;
  std::int64_t lastPresentNs_ = -1;

  // What was shown last, to skip frames that would show the same.
  std::vector<std::uint8_t> shownPixels_;
  std::array<Rgb, 256> shownPalette_{};
  int shownW_ = -1, shownH_ = -1;
  bool forceDraw_ = true;

  bool quit_ = false;
  bool pauseRequested_ = false;
  int shotNumber_ = 0;
  int windowedW_ = 0, windowedH_ = 0;  // the window's size before full screen
  PresentStats stats_;
};

}  // namespace tropf::sdl
