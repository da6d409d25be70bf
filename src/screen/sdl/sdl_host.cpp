#include "screen/sdl/sdl_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "screen/out_file.h"
#include "screen/png/write_png.h"
#include "screen/process.h"
#include "screen/quote.h"
#include "screen/scale/geometry.h"
#include "screen/sdl/quiet_stderr.h"
#include "screen/sdl/window_icon.h"
#include "screen/sdl/x11_window.h"

namespace tropf::sdl {

namespace {

constexpr std::int64_t kFrameNs = 16'666'667;    // at most 60 pictures a second
constexpr std::int64_t kSyncStepNs = 1'000'000;  // machine time between sync points
// Events come in at every present and in every wait; while the program draws
// or its pace sleeps between them, at most this often (real time).
constexpr std::int64_t kPumpEveryNs = 8'000'000;
constexpr std::int64_t kPumpAtLeastNs = 1'000'000;  // and never more often than this

void SetWindowIcon(SDL_Window* window) {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
                                         kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // the window goes without its own icon
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

class SteadyRealTime : public RealTime {
 public:
  std::int64_t NowNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  std::int64_t WallNs() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  bool WaitEvent(SDL_Event& e, int ms) override {
    return (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) != 0;
  }
  bool Pause(SDL_Event&, int ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
};

// The longest wait for an event before the host looks whether a signal asked
// the program to end.
constexpr int kSignalLookMs = 100;

bool IsNoDisplayDriver(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

SdlHost::SdlHost(const Options& options, RealTime* realTime) : options_(options), keys_(static_cast<KeySink&>(*this)) {
  if (realTime == nullptr) {
    ownRealTime_ = std::make_unique<SteadyRealTime>();
    realTime = ownRealTime_.get();
  }
  realTime_ = realTime;
  startNs_ = realTime_->NowNs();
  pace_ = StartPace(options.speed, 0, 0);
  // SDL would quietly fall back to a driver without any display; that only
  // counts when the user asked for it.
  // An empty SDL_VIDEODRIVER asks for nothing: SDL then tries every driver.
  const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
  const bool driverRequested = askedDriver != nullptr && *askedDriver != '\0';
  // The window's own surface is written directly, not through a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SIGINT and SIGTERM are the program's own (screen/process.h), not quit events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class (X11) and application id (Wayland) name the desktop
  // entry, so the taskbar shows the menu's icon; one set by the user stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  int started = 0;
  {
    const QuietStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw HostError("no display could be opened (" + why + ")");
  }
  if (!driverRequested && IsNoDisplayDriver(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    throw HostError("no display found: neither an X11 nor a Wayland display is there (is DISPLAY set?)");
  }

  const PresentPath path = ChoosePresentPath();
  // The largest whole multiple of 640 x 480 that fits the desktop, unless a
  // smaller one is asked for; a larger one is clamped, with a line saying so.
  int scale = options.scale;
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  const int fits = known ? DefaultWindowScale(usable.w, usable.h) : 1;
  if (scale <= 0) {
    scale = fits;
  } else if (known && scale > fits) {
    std::fprintf(stderr, "tropfmeister: --scale %d does not fit the desktop (%d x %d): the window is %d x 640 x 480\n",
                 scale, usable.w, usable.h, fits);
    scale = fits;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(TitleAtSpeed(options.speed).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             640 * scale, 480 * scale, flags);
  if (window_ == nullptr) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw HostError("could not open a window (" + why + ")");
  }
  // The size to come back to from full screen, also when started in it.
  windowedW_ = 640 * scale;
  windowedH_ = 480 * scale;
  SDL_SetWindowMinimumSize(window_, 160, 120);
  UpdateTitle();
  if (options.fullscreen) CoverDisplayOnBareX();
  SetWindowIcon(window_);
  if (path == PresentPath::Renderer) presenter_ = MakeRendererPresenter(window_);
  if (presenter_ == nullptr) presenter_ = MakeSurfacePresenter(window_);
  SDL_StartTextInput();
  beeper_ = std::make_unique<Beeper>();
  Draw();
  // The pace started with the host: its own start-up (the display, the window,
  // the first picture) runs while the emulated PC's first mode set is charged.
}

SdlHost::~SdlHost() {
  if (recordFile_ != nullptr) StopRecording();  // a recording still running is written
  presenter_.reset();
  beeper_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::int64_t SdlHost::NowNs() const { return realTime_->NowNs() - startNs_; }

bool SdlHost::WaitEvent(SDL_Event& e, int ms) { return realTime_->WaitEvent(e, ms); }

void SdlHost::ChangeSpeed(double speed) {
  if (speed == pace_.speed) return;
  SetPaceSpeed(pace_, speed, NowNs(), MachineNs());
  UpdateTitle();
}

void SdlHost::UpdateTitle() {
  std::string title = TitleAtSpeed(pace_.speed);
  if (recordFile_ != nullptr) title += " \u2014 recording " + recordName_;
  SDL_SetWindowTitle(window_, title.c_str());
  SetTitleOnX(window_, title);
}

// ---- Events ----------------------------------------------------------------

void SdlHost::Action(HostAction action) {
  switch (action) {
    case HostAction::ToggleFullscreen: ToggleFullscreen(); break;
    case HostAction::Screenshot: Screenshot(); break;
    case HostAction::Pause: pauseRequested_ = true; break;
    case HostAction::Slower: ChangeSpeed(SlowerSpeed(pace_.speed)); break;
    case HostAction::Faster: ChangeSpeed(FasterSpeed(pace_.speed)); break;
    case HostAction::Record: ToggleRecording(); break;
    case HostAction::Resume: break;
    case HostAction::Quit: quit_ = true; break;
  }
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  eventTicks_ = e.common.timestamp;
  if (keys_.Handle(e)) return;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: keys_.Reset(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          forceDraw_ = true;
          presenter_->Invalidate();
          break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      forceDraw_ = true;
      presenter_->Invalidate();
      break;
    default: break;
  }
}

void SdlHost::Drain() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) HandleEvent(e);
}

void SdlHost::EndOnSignal() {
  if (const int signal = EndSignal()) throw ProgramExit{EndStatus(signal)};
}

void SdlHost::AfterEvents() {
  EndOnSignal();
  if (quit_) throw ProgramExit{0};
  if (pauseRequested_) HoldPaused();
}

void SdlHost::HoldPaused() {
  pauseRequested_ = false;
  Draw();
  while (keys_.Paused()) {
    SDL_Event e;
    if (WaitEvent(e, kSignalLookMs)) {
      HandleEvent(e);
      Drain();
    }
    EndOnSignal();
    if (quit_) throw ProgramExit{0};
    if (forceDraw_) Draw();
  }
  Rebase();
}

// ---- Pacing ----------------------------------------------------------------

void SdlHost::Rebase() { RebasePace(pace_, NowNs(), MachineNs()); }

void SdlHost::KeepPace() {
  std::int64_t now = NowNs();
  const std::int64_t ahead = KeepPaceAheadNs(pace_, now, MachineNs());
  if (ahead <= kPaceSleepAheadNs) return;
  const std::int64_t deadline = now + ahead;
  const std::int64_t base = pace_.realBaseNs;
  while (deadline - now >= 1'000'000) {
    const bool present = now - lastPresentNs_ >= kFrameNs;
    if (present) PresentIfChanged();
    const std::int64_t until = std::min(deadline, lastPresentNs_ + kFrameNs);
    const int ms = static_cast<int>(std::clamp<std::int64_t>((until - now) / 1'000'000, 1, 1000));
    // Events come in with a present or when the last pump is a while ago;
    // otherwise the host just sleeps.
    const bool pump = present || now - lastPumpNs_ >= kPumpEveryNs;
    SDL_Event e;
    if (pump ? WaitEvent(e, ms) : realTime_->Pause(e, ms)) {
      HandleEvent(e);
      Drain();
      AfterEvents();
      if (pace_.realBaseNs != base) return;  // a pause or a new speed moved the pace on
    }
    if (pump) lastPumpNs_ = NowNs();
    now = NowNs();
  }
}

std::int64_t SdlHost::Sync() {
  const std::int64_t now = NowNs();
  const bool present = now - lastPresentNs_ >= kFrameNs;
  // Running behind its pace (catching up), the program gets through machine
  // time faster than real time: then the machine time since the last pump
  // counts too, though never more often than every millisecond.
  const bool machineRan = now - lastPumpNs_ >= kPumpAtLeastNs && MachineNs() - lastPumpMachineNs_ >= kPumpEveryNs;
  if (present || lastPumpNs_ < 0 || now - lastPumpNs_ >= kPumpEveryNs || machineRan) {
    lastPumpNs_ = now;
    lastPumpMachineNs_ = MachineNs();
    Drain();
    AfterEvents();
  }
  if (hook_) hook_();
  KeepPace();
  SampleRecording();
  if (NowNs() - lastPresentNs_ >= kFrameNs) PresentIfChanged();
  return MachineNs() + kSyncStepNs;
}

void SdlHost::WaitUntil(std::int64_t deadlineNs) {
  for (;;) {
    std::int64_t now = NowNs();
    if (now - lastPresentNs_ >= kFrameNs) PresentIfChanged();
    const bool visible = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    const bool owed = visible && (forceDraw_ || PageChanged());
    if (deadlineNs >= 0 && now >= deadlineNs) break;
    std::int64_t until = deadlineNs;
    if (owed) until = until < 0 ? lastPresentNs_ + kFrameNs : std::min(until, lastPresentNs_ + kFrameNs);
    SDL_Event e;
    const int ms =
        until < 0 ? kSignalLookMs
                  : static_cast<int>(std::clamp<std::int64_t>((until - now + 999'999) / 1'000'000, 1, kSignalLookMs));
    if (WaitEvent(e, ms)) {
      HandleEvent(e);
      Drain();
      AfterEvents();
      break;
    }
    EndOnSignal();
  }
  lastPumpNs_ = NowNs();
  Rebase();
}

// ---- Clock, waits, bell ----------------------------------------------------

std::int64_t SdlHost::TimeOfDayCentis() {
  // Away from speed 1 the time of day runs at the waits' pace from where it was.
  const std::int64_t realNs = NowNs();
  const auto now =
      std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(realTime_->WallNs() + WaitClockNs(pace_, realNs) - realNs)));
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59);
  return seconds * 100 + ms / 10;
}

std::int64_t SdlHost::Ticks() { return TicksAtMicros(WaitClockNs(pace_, NowNs()) / 1000); }

void SdlHost::WaitForTickOrEvent() { WaitUntil(RealNsOfWaitClock(pace_, MicrosOfTick(Ticks() + 1) * 1000)); }

void SdlHost::WaitForEvent() { WaitUntil(-1); }

void SdlHost::Beep() { beeper_->Beep(); }

// ---- The picture -------------------------------------------------------------

bool SdlHost::PageChanged() const { return FrameDiffers(shown_, VisibleFrame()); }

void SdlHost::PresentIfChanged() {
  const bool visible = (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
  if (visible && (forceDraw_ || PageChanged())) {
    Draw();
  } else {
    lastPresentNs_ = NowNs();
  }
}

void SdlHost::PresentNow() { Draw(); }

void SdlHost::Draw() {
  const std::int64_t t0 = NowNs();
  const FrameView f = VisibleFrame();
  presenter_->Present(f, options_.squarePixels);
  NoteShown(shown_, f);
  forceDraw_ = false;
  const std::int64_t t1 = NowNs();
  lastPresentNs_ = t1;
  ++stats_.presents;
  stats_.presentNs += t1 - t0;
}

void SdlHost::ToggleFullscreen() {
  // Without a window manager a toggle waits inside SDL (some 100 ms on X);
  // Alt+Enter pressed while it was carried out is dropped, so that a storm of
  // them cannot hold the program up for seconds.
  if (toggledOnce_ && static_cast<Sint32>(eventTicks_ - toggleDoneTicks_) <= 0) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  }
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!full) {
    CoverDisplayOnBareX();
  } else if (windowedW_ > 0) {
    // Without a window manager the window keeps its size on X while SDL takes
    // the desktop's; setting the windowed size again brings both in line.
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    if (OnBareX(window_) && windowedX_ != kUnplaced) SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  forceDraw_ = true;
  presenter_->Invalidate();
  toggledOnce_ = true;
  toggleDoneTicks_ = SDL_GetTicks();
}

void SdlHost::CoverDisplayOnBareX() {
  if (!OnBareX(window_)) return;
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
  CoverOnBareX(window_, bounds);
}

namespace {

// The next numbered name tropfmeister-NNN.EXT whose name is free in every form
// (a dangling link takes its number too), made new, never opened through a
// link; nullptr with errno set when it cannot be made.
std::FILE* CreateNumberedFile(const char* extension, int& number, std::string& name) {
  for (;;) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "tropfmeister-%03d.%s", ++number, extension);
    name = buf;
    std::FILE* file = CreateNewFile(name);
    if (file != nullptr || errno != EEXIST) return file;
  }
}

std::string ShownPath(const std::string& name) {
  std::error_code ec;
  return EscapeInput(std::filesystem::absolute(name, ec).string());
}

// Fills the file made for `name` (a screenshot, a recording), closes it and
// says on stderr how that went; a file not written whole is removed.
void WriteAndTell(std::FILE* file, const std::string& name, const char* what,
                  const std::function<bool(std::FILE*)>& write) {
  errno = 0;
  bool ok = write(file);
  const int error = errno;
  if (std::fclose(file) != 0) ok = false;
  const std::string where = ShownPath(name);
  if (ok) {
    std::fprintf(stderr, "tropfmeister: %s saved as %s\n", what, where.c_str());
  } else {
    std::remove(name.c_str());
    std::fprintf(stderr, "tropfmeister: could not write the %s %s: %s\n", what, where.c_str(),
                 std::strerror(error != 0 ? error : EIO));
  }
}

}  // namespace

void SdlHost::ToggleRecording() {
  if (recordFile_ != nullptr) {
    StopRecording();
    return;
  }
  recordFile_ = CreateNumberedFile("gif", recordNumber_, recordName_);
  if (recordFile_ == nullptr) {
    std::fprintf(stderr, "tropfmeister: could not start the recording %s: %s\n", ShownPath(recordName_).c_str(),
                 std::strerror(errno));
    return;
  }
  gif_.Start();
  nextSampleNs_ = WaitClockNs(pace_, NowNs());
  std::fprintf(stderr, "tropfmeister: recording into %s (Ctrl+PrintScreen stops)\n", ShownPath(recordName_).c_str());
  UpdateTitle();
}

void SdlHost::SampleRecording() {
  if (recordFile_ == nullptr) return;
  const std::int64_t now = WaitClockNs(pace_, NowNs());
  if (now < nextSampleNs_) return;
  const std::int64_t steps = (now - nextSampleNs_) / kRecordStepNs + 1;
  gif_.Add(VisibleFrame(), steps);
  nextSampleNs_ += steps * kRecordStepNs;
}

void SdlHost::StopRecording() {
  SampleRecording();
  const std::vector<std::uint8_t> bytes = gif_.Finish();
  WriteAndTell(recordFile_, recordName_, "recording", [&](std::FILE* f) {
    return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  });
  recordFile_ = nullptr;
  UpdateTitle();
}

void SdlHost::Screenshot() {
  const FrameView f = VisibleFrame();
  if (f.pixels == nullptr) {
    std::fprintf(stderr, "tropfmeister: nothing on the screen yet, no screenshot taken\n");
    return;
  }
  std::string name;
  std::FILE* file = CreateNumberedFile("png", shotNumber_, name);
  const std::string where = ShownPath(name);
  if (file == nullptr) {
    std::fprintf(stderr, "tropfmeister: could not write the screenshot %s: %s\n", where.c_str(), std::strerror(errno));
    return;
  }
  WriteAndTell(file, name, "screenshot", [&](std::FILE* out) { return WritePng(out, f); });
}

}  // namespace tropf::sdl
