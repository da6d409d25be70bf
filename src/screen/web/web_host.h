// The program in a web browser: the visible page on a canvas, the browser's
// keys, Web Audio's beep and the browser's clocks, paced to the machine time
// the screen services charge, as in the window.
//
// The page's script (page.js) owns the canvas and the toolbar; it calls the
// host's exported functions from its event handlers (web_main.cpp), which run
// only while the program waits inside one of the host's sleeps: the browser
// takes its events, paints and runs its timers while the program sleeps, and
// nowhere else. Blocking waits and the pacing sleep through Asyncify.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/host.h"
#include "screen/shown_frame.h"
#include "screen/speed.h"
#include "screen/web/browser_keys.h"

namespace tropf::web {

struct WebOptions {
  double speed = 1;           // a multiple of the PC's speed; kMaxSpeed: no pacing, still 60 pictures a second
  bool squarePixels = false;  // each page keeps its own proportions instead of 4:3
  int scale = 0;              // a fixed picture of scale x 640 x 480 CSS pixels; 0 fills the window
};

class WebHost : public Host, private BrowserKeySink {
 public:
  explicit WebHost(const WebOptions& options);

  std::int64_t Sync() override;
  std::int64_t TimeOfDayCentis() override;
  std::int64_t Ticks() override;
  void WaitForTickOrEvent() override;
  void WaitForEvent() override;
  void Beep() override;
  void LineEntryStarts() override;
  void LineEntryEnds() override;

  // From the page's event handlers. KeyDown returns what the page does with
  // the browser's event (see BrowserKeys).
  KeyOutcome BrowserKeyDown(const BrowserKeyEvent& e);
  void BrowserKeyUp(const BrowserKeyEvent& e);
  void FocusLost() { keys_.Reset(); }
  void PressNamedKey(KeyCode key);        // a touch button
  void TypeCp437(std::string_view text);  // the on-screen number keyboard
  void TogglePause();                     // the toolbar's Pause button
  void Redraw() { forceDraw_ = true; }    // the canvas was resized or shown again

  // The keys waiting in the buffer, taken out of it without the program
  // seeing them, as "c:CHAR" or "s:SCAN" joined by commas, and the key-downs
  // so far: the page's key test reads its translated events with this.
  static std::string TakeBufferedKeys(std::uint64_t& keyDowns);

  // The visible page as RGBA bytes (the screenshot), width and height; empty
  // before the first screen mode.
  const std::vector<std::uint8_t>& CurrentRgba(int& width, int& height);

 private:
  void Key(KeyCode key) override;
  void KeyDown() override;

  std::int64_t NowNs() const;
  void SleepNs(std::int64_t ns);  // yields to the browser; an event wakes it early
  void AfterEvents();
  void HoldPaused();
  void KeepPace();
  void ChangeSpeed(double speed);
  void Rebase();
  void WaitUntil(std::int64_t deadlineNs);  // -1: no time limit
  bool PageChanged() const;
  void PresentIfChanged();
  void Draw();

  WebOptions options_;
  BrowserKeys keys_;
  Pace pace_;
  std::int64_t lastPresentNs_ = -1;
  std::int64_t lastYieldNs_ = 0;
  std::uint64_t events_ = 0;  // events taken in so far
  bool pauseRequested_ = false;
  bool forceDraw_ = true;

  std::vector<std::uint8_t> rgba_;      // the page as last presented, converted
  std::vector<std::uint8_t> shotRgba_;  // the page at the last screenshot
  ShownFrame shown_;
};

}  // namespace tropf::web
