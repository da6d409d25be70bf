#include "screen/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "screen/convert.h"

namespace tropf::web {

namespace {

constexpr std::int64_t kFrameNs = 16'666'667;    // at most 60 pictures a second
constexpr std::int64_t kSyncStepNs = 1'000'000;  // machine time between sync points
// The machine runs up to a frame ahead before it sleeps: each sleep and wake
// costs the browser a timer task and Asyncify an unwind and rewind of the
// stack, and a picture shows no more than a frame's time anyway.
constexpr std::int64_t kWebSleepAheadNs = kFrameNs;

// The page's side of the host (page.js).
EM_JS(double, TropfNowMs, (), { return Module.tropfPage.now(); })
// The local time of day, shifted by offsetMs (the waits' clock away from speed 1).
EM_JS(double, TropfTimeOfDayCentis, (double offsetMs), { return Module.tropfPage.timeOfDayCentis(offsetMs); })
EM_JS(void, TropfSpeed, (const char* title), { Module.tropfPage.speed(UTF8ToString(title)); })
EM_JS(int, TropfPageHidden, (), { return document.hidden ? 1 : 0; })
// The page's RGBA pixels; only rows first..last changed since the last call
// (all of them after a change of size or palette, or when redrawn).
EM_JS(void, TropfPresent, (const std::uint8_t* rgba, int width, int height, int mode, int first, int last),
      { Module.tropfPage.present(rgba, width, height, mode, first, last); })
EM_JS(void, TropfBeep, (), { Module.tropfPage.beep(); })
EM_JS(void, TropfLineEntry, (int on), { Module.tropfPage.lineEntry(!!on); })
EM_JS(void, TropfPaused, (int on), { Module.tropfPage.paused(!!on); })
// Sleeps ms milliseconds of real time (0: just lets the browser run its
// events and paint), or until an event wakes it.
EM_JS(void, TropfSleep, (double ms),
      { return Asyncify.handleSleep(function(wakeUp) { Module.tropfPage.sleep(ms, wakeUp); }); })

}  // namespace

WebHost::WebHost(const WebOptions& options)
    : options_(options), keys_(static_cast<BrowserKeySink&>(*this)), pace_(StartPace(options.speed, NowNs(), 0)) {
  TropfSpeed(TitleAtSpeed(pace_.speed).c_str());
}

std::int64_t WebHost::NowNs() const { return static_cast<std::int64_t>(TropfNowMs() * 1e6); }

void WebHost::SleepNs(std::int64_t ns) {
  TropfSleep(static_cast<double>(std::max<std::int64_t>(ns, 0)) / 1e6);
  lastYieldNs_ = NowNs();
}

// ---- Events ------------------------------------------------------------------

void WebHost::Key(KeyCode key) {
  ++events_;
  PushKey(key);
}

void WebHost::KeyDown() {
  ++events_;
  NoteKeyDown();
}

KeyOutcome WebHost::BrowserKeyDown(const BrowserKeyEvent& e) {
  const KeyOutcome out = keys_.Down(e);
  if (out.chord == HostChord::Pause) pauseRequested_ = true;
  if (out.chord == HostChord::Slower) ChangeSpeed(SlowerSpeed(pace_.speed));
  if (out.chord == HostChord::Faster) ChangeSpeed(FasterSpeed(pace_.speed));
  ++events_;
  return out;
}

void WebHost::BrowserKeyUp(const BrowserKeyEvent& e) { keys_.Up(e); }

void WebHost::PressNamedKey(KeyCode key) {
  if (keys_.Paused()) {
    keys_.SetPaused(false);
    ++events_;
    return;
  }
  Key(key);
}

void WebHost::TypeCp437(std::string_view text) {
  for (const char c : text) PressNamedKey({static_cast<std::uint8_t>(c), 0});
}

void WebHost::TogglePause() {
  if (keys_.Paused()) {
    keys_.SetPaused(false);
  } else {
    keys_.SetPaused(true);
    pauseRequested_ = true;
  }
  ++events_;
}

std::string WebHost::TakeBufferedKeys(std::uint64_t& keyDowns) {
  ScreenState& s = screenState;
  std::string out;
  for (int i = 0; i < s.keyCount; ++i) {
    const KeyCode k = s.keys[static_cast<std::size_t>((s.keyHead + i) % kKeyBufferSize)];
    if (!out.empty()) out += ',';
    out += k.ch != 0 ? "c:" + std::to_string(k.ch) : "s:" + std::to_string(k.scan);
  }
  ClearKeyBuffer();
  keyDowns = s.keyDowns;
  return out;
}

void WebHost::AfterEvents() {
  if (pauseRequested_) HoldPaused();
}

void WebHost::HoldPaused() {
  pauseRequested_ = false;
  TropfPaused(1);
  Draw();
  while (keys_.Paused()) {
    SleepNs(kFrameNs * 6);
    if (forceDraw_) Draw();
  }
  TropfPaused(0);
  Rebase();
}

// ---- Pacing --------------------------------------------------------------------

void WebHost::Rebase() { RebasePace(pace_, NowNs(), MachineNs()); }

void WebHost::ChangeSpeed(double speed) {
  if (speed == pace_.speed) return;
  SetPaceSpeed(pace_, speed, NowNs(), MachineNs());
  TropfSpeed(TitleAtSpeed(pace_.speed).c_str());
}

void WebHost::KeepPace() {
  for (;;) {
    const std::int64_t now = NowNs();
    // After a stall or a throttled background tab the pace goes on from
    // here, without racing.
    const std::int64_t ahead = KeepPaceAheadNs(pace_, now, MachineNs());
    if (ahead <= kWebSleepAheadNs) return;
    if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
    SleepNs(std::min(ahead, lastPresentNs_ + kFrameNs - now));
    if (pauseRequested_) {
      HoldPaused();
      return;
    }
  }
}

std::int64_t WebHost::Sync() {
  AfterEvents();
  KeepPace();
  const std::int64_t now = NowNs();
  if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
  // Unpaced (or far ahead of the browser), the program still lets the browser
  // paint and take its events.
  if (now - lastYieldNs_ >= kFrameNs) {
    SleepNs(0);
    AfterEvents();
  }
  return MachineNs() + kSyncStepNs;
}

void WebHost::WaitUntil(std::int64_t deadlineNs) {
  const std::uint64_t seen = events_;
  for (;;) {
    const std::int64_t now = NowNs();
    if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
    if (events_ != seen) break;
    if (deadlineNs >= 0 && now >= deadlineNs) break;
    // Without a deadline the page is still looked at a few times a second (a
    // resize, a pause).
    std::int64_t until = deadlineNs >= 0 ? deadlineNs : now + 250'000'000;
    if (forceDraw_ || PageChanged()) until = std::min(until, lastPresentNs_ + kFrameNs);
    SleepNs(until - now);
    AfterEvents();
  }
  Rebase();
}

// ---- Clock, waits, bell ----------------------------------------------------------

std::int64_t WebHost::TimeOfDayCentis() {
  // Away from speed 1 the time of day runs at the waits' pace from where it was.
  const std::int64_t realNs = NowNs();
  return static_cast<std::int64_t>(
      TropfTimeOfDayCentis(static_cast<double>(WaitClockNs(pace_, realNs) - realNs) / 1e6));
}

std::int64_t WebHost::Ticks() { return TicksAtMicros(WaitClockNs(pace_, NowNs()) / 1000); }

void WebHost::WaitForTickOrEvent() { WaitUntil(RealNsOfWaitClock(pace_, MicrosOfTick(Ticks() + 1) * 1000)); }

void WebHost::WaitForEvent() { WaitUntil(-1); }

void WebHost::Beep() { TropfBeep(); }

void WebHost::LineEntryStarts() { TropfLineEntry(1); }

void WebHost::LineEntryEnds() { TropfLineEntry(0); }

// ---- The picture ---------------------------------------------------------------------

bool WebHost::PageChanged() const { return FrameDiffers(shown_, VisibleFrame()); }

void WebHost::PresentIfChanged() {
  if (TropfPageHidden() == 0 && (forceDraw_ || PageChanged())) {
    Draw();
  } else {
    lastPresentNs_ = NowNs();
  }
}

const std::vector<std::uint8_t>& WebHost::CurrentRgba(int& width, int& height) {
  const FrameView f = VisibleFrame();
  width = f.pixels != nullptr ? f.width : 0;
  height = f.pixels != nullptr ? f.height : 0;
  shotRgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (f.pixels != nullptr) ConvertPageRgba(f, shotRgba_.data());
  return shotRgba_;
}

void WebHost::Draw() {
  const FrameView f = VisibleFrame();
  if (f.pixels == nullptr) {
    TropfPresent(nullptr, 0, 0, f.mode, 0, -1);
  } else {
    // Only the rows that changed are converted and drawn again: the browser's
    // cost of a picture grows with the area it paints.
    int first = 0, last = f.height - 1;
    if (!ChangedRows(shown_, f, first, last) || forceDraw_) {
      first = 0;
      last = f.height - 1;
    }
    const std::size_t pitch = static_cast<std::size_t>(f.width);
    rgba_.resize(pitch * static_cast<std::size_t>(f.height) * 4);
    FrameView band = f;
    band.pixels = f.pixels + static_cast<std::size_t>(first) * pitch;
    band.height = last - first + 1;
    ConvertPageRgba(band, rgba_.data() + static_cast<std::size_t>(first) * pitch * 4);
    TropfPresent(rgba_.data(), f.width, f.height, f.mode, first, last);
  }
  NoteShown(shown_, f);
  forceDraw_ = false;
  lastPresentNs_ = NowNs();
}

}  // namespace tropf::web
