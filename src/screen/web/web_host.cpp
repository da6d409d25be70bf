#include "screen/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "screen/convert.h"

namespace tropf::web {

namespace {

constexpr std::int64_t kFrameNs = 16'666'667;    // at most 60 pictures a second
constexpr std::int64_t kSyncStepNs = 1'000'000;  // machine time between sync points

// The page's side of the host (page.js).
EM_JS(double, TropfNowMs, (), { return Module.tropfPage.now(); });
EM_JS(double, TropfTimeOfDayCentis, (), { return Module.tropfPage.timeOfDayCentis(); });
EM_JS(int, TropfPageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, TropfPresent, (const std::uint8_t* rgba, int width, int height, int mode),
      { Module.tropfPage.present(rgba, width, height, mode); });
EM_JS(void, TropfBeep, (), { Module.tropfPage.beep(); });
EM_JS(void, TropfLineEntry, (int on), { Module.tropfPage.lineEntry(!!on); });
EM_JS(void, TropfPaused, (int on), { Module.tropfPage.paused(!!on); });
// Sleeps ms milliseconds of real time (0: just lets the browser run its
// events and paint), or until an event wakes it.
EM_JS(void, TropfSleep, (double ms),
      { return Asyncify.handleSleep(function(wakeUp) { Module.tropfPage.sleep(ms, wakeUp); }); });

}  // namespace

WebHost::WebHost(const WebOptions& options) : options_(options), keys_(static_cast<BrowserKeySink&>(*this)) {
  Rebase();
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

void WebHost::Pacing() {
  for (;;) {
    const std::int64_t now = NowNs();
    const std::int64_t wait = PaceWaitNs(pace_, now, MachineNs());
    if (wait < 1'000'000) return;
    if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
    SleepNs(std::min(wait, lastPresentNs_ + kFrameNs - now));
    if (pauseRequested_) {
      HoldPaused();
      return;
    }
  }
}

std::int64_t WebHost::Sync() {
  AfterEvents();
  if (!options_.turbo) Pacing();
  const std::int64_t now = NowNs();
  if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
  // Unpaced, the program still lets the browser paint and take its events.
  if (options_.turbo && now - lastYieldNs_ >= kFrameNs) {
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

std::int64_t WebHost::TimeOfDayCentis() { return static_cast<std::int64_t>(TropfTimeOfDayCentis()); }

std::int64_t WebHost::Ticks() { return TicksAtMicros(NowNs() / 1000); }

void WebHost::WaitForTickOrEvent() { WaitUntil(MicrosOfTick(Ticks() + 1) * 1000); }

void WebHost::WaitForEvent() { WaitUntil(-1); }

void WebHost::Beep() { TropfBeep(); }

void WebHost::LineEntryStarts() { TropfLineEntry(1); }

void WebHost::LineEntryEnds() { TropfLineEntry(0); }

// ---- The picture ---------------------------------------------------------------------

bool WebHost::PageChanged() const {
  const FrameView f = VisibleFrame();
  if (f.pixels == nullptr) return shownW_ != 0;
  if (f.width != shownW_ || f.height != shownH_) return true;
  if (std::memcmp(f.palette, shownPalette_.data(), sizeof(Rgb) * shownPalette_.size()) != 0) return true;
  return std::memcmp(f.pixels, shownPixels_.data(), shownPixels_.size()) != 0;
}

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
  rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (f.pixels != nullptr) ConvertPageRgba(f, rgba_.data());
  return rgba_;
}

void WebHost::Draw() {
  int width = 0, height = 0;
  const std::vector<std::uint8_t>& rgba = CurrentRgba(width, height);
  const FrameView f = VisibleFrame();
  if (f.pixels != nullptr) {
    TropfPresent(rgba.data(), width, height, f.mode);
    shownPixels_.assign(f.pixels, f.pixels + static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height));
    std::copy(f.palette, f.palette + shownPalette_.size(), shownPalette_.begin());
    shownW_ = f.width;
    shownH_ = f.height;
  } else {
    TropfPresent(nullptr, 0, 0, f.mode);
    shownPixels_.clear();
    shownW_ = shownH_ = 0;
  }
  forceDraw_ = false;
  lastPresentNs_ = NowNs();
}

}  // namespace tropf::web
