// The window host on SDL's offscreen video driver: pacing against machine
// time, events taken in at the sync points, the program's end, screenshots.
// The real window under X is tested end to end (tests/e2e).
//
// Pacing is checked only from below (the program never runs ahead of the
// emulated machine); how much faster a machine runs is the benchmarks' part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screen/charges.h"
#include "screen/convert.h"
#include "screen/keys.h"
#include "screen/scale/geometry.h"
#include "screen/screen.h"
#include "screen/sdl/sdl_host.h"
#include "support/gif_reader.h"
#include "support/scaler_oracle.h"

namespace tropf::sdl {
namespace {

class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) value_ = v;
  }
  ~SavedEnv() {
    if (value_) {
      setenv(name_, value_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

class OffscreenHost : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TROPFMEISTER_PRESENT", "surface", 1);
  }

  SdlHost& Open(Options o = {}, RealTime* realTime = nullptr) {
    if (o.scale == 0) o.scale = 1;
    host_.emplace(o, realTime);
    StartScreenServices(*host_);
    return *host_;
  }

  static double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }

  // Charges `ms` milliseconds of machine time in steps of a tenth.
  static void Work(int ms) {
    for (int i = 0; i < ms * 10; ++i) Charge(100'000);
  }

  static void PushKey(SDL_Scancode sc, SDL_Keycode sym, const char* text = nullptr, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text != nullptr) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      SDL_strlcpy(t.text.text, text, sizeof t.text.text);
      SDL_PushEvent(&t);
    }
  }

  SavedEnv video_{"SDL_VIDEODRIVER"}, audio_{"SDL_AUDIODRIVER"}, present_{"TROPFMEISTER_PRESENT"};
  std::optional<SdlHost> host_;
};

// Real time that passes only while the host waits, by as long as it asks to.
struct FakeRealTime : RealTime {
  std::int64_t ns = 0;
  std::int64_t NowNs() override { return ns; }
  std::int64_t WallNs() override { return 1'700'000'000'000'000'000 + ns; }  // a November afternoon
  bool WaitEvent(SDL_Event& e, int ms) override {
    if (SDL_PollEvent(&e) != 0) return true;
    ns += (ms < 0 ? 1000 : ms) * 1'000'000LL;
    return false;
  }
  double Seconds() const { return static_cast<double>(ns) * 1e-9; }
};

TEST_F(OffscreenHost, PacedProgramNeverRunsAheadOfMachineTime) {
  FakeRealTime clock;
  Open({}, &clock);
  int status = -1;
  double took = 0;
  status = RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    const double t0 = clock.Seconds();
    Work(400);
    took = clock.Seconds() - t0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_GE(took, 0.4 - 0.005);
}

TEST_F(OffscreenHost, AfterAStallTheMachineSkipsAheadInsteadOfRacing) {
  FakeRealTime clock;
  Open({}, &clock);
  double took = 0;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    Work(5);
    clock.ns += 500'000'000;  // the program is held up; real time runs ahead
    const double t0 = clock.Seconds();
    Work(300);
    took = clock.Seconds() - t0;
  });
  EXPECT_GE(took, 0.3 - 0.005);  // racing would have taken the first 0.5 s of work at once
}

// The pace starts with the host: the time its own start-up takes (the
// display, the window, the first picture) passes while the first machine time
// is charged, not before it.
TEST_F(OffscreenHost, TheHostsStartUpPassesWhileTheFirstMachineTimeIsCharged) {
  // Real time that jumps once while the host starts: after its first reading.
  struct SlowStart : FakeRealTime {
    std::int64_t startUpNs = 0;
    int readings = 0;
    std::int64_t NowNs() override {
      if (readings++ == 1) ns += startUpNs;
      return ns;
    }
  };
  for (const std::int64_t startUpMs : {0, 20, 100}) {
    SCOPED_TRACE(testing::Message() << startUpMs << " ms of start-up");
    SlowStart clock;
    clock.startUpNs = startUpMs * 1'000'000;
    Open({}, &clock);
    ASSERT_EQ(clock.ns, clock.startUpNs);
    std::int64_t machineNs = 0;
    RunScreenProgram(*host_, [&] {
      SetScreenMode(12);
      Work(40);
      machineNs = MachineNs();
    });
    ASSERT_GT(machineNs, 40'000'000);
    EXPECT_NEAR(clock.Seconds(), static_cast<double>(std::max(clock.startUpNs, machineNs)) * 1e-9, 0.004);
    host_.reset();
  }
}

// The window's surface redraws only the page's rows that changed since the
// last picture: after pictures of pages changed in scattered rows (the first,
// the last, a few in between) and in the palette, it shows what scaling the
// whole page shows.
TEST_F(OffscreenHost, TheWindowShowsTheWholePageAfterPicturesOfChangedRows) {
  for (const int mode : {12, 13}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    Open();
    SDL_SetWindowSize(host_->Window(), 1000, 750);  // mixed rows and columns
    std::uint32_t seed = 99;
    const auto random = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<std::uint8_t>(seed >> 24);
    };
    RunScreenProgram(*host_, [&] {
      SetScreenMode(mode);
      const int w = screenState.width, h = screenState.height;
      std::uint8_t* page = screenState.Page(0);
      for (int i = 0; i < w * h; ++i) page[i] = static_cast<std::uint8_t>(random() % 16);
      host_->PresentNow();
      const std::vector<std::vector<int>> changes = {{0}, {h - 1}, {1, 2, 3, h / 2, h / 2 + 2}, {}, {5, h - 2}};
      for (const auto& rows : changes) {
        for (const int y : rows) {
          for (int x = random() % 7; x < w; x += 1 + random() % 50) page[y * w + x] = random() % 16;
        }
        if (rows.empty()) SetDacColor(3, 63, 0, 31);
        host_->PresentNow();
        SDL_Surface* surface = SDL_GetWindowSurface(host_->Window());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->format->BytesPerPixel, 4);
        const FrameView f = VisibleFrame();
        std::uint32_t colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = PackColor(f.palette[i]);
        const Picture picture = PlacePicture(surface->w, surface->h, f.width, f.height, false);
        const int pitch = surface->pitch / 4;
        std::vector<std::uint32_t> want(static_cast<std::size_t>(pitch * surface->h), 0u);
        test::ScaleOracle(f.pixels, colors, f.width, f.height, picture, want.data(), pitch);
        const auto* shown = static_cast<const std::uint32_t*>(surface->pixels);
        int wrong = 0;
        for (int y = picture.rect.y; y < picture.rect.y + picture.rect.h; ++y) {
          for (int x = picture.rect.x; x < picture.rect.x + picture.rect.w; ++x) {
            wrong += (shown[y * pitch + x] | 0xFF000000u) != want[static_cast<std::size_t>(y * pitch + x)];
          }
        }
        EXPECT_EQ(wrong, 0);
      }
    });
    host_.reset();
  }
}

TEST_F(OffscreenHost, AtAnySpeedTheMachineTimePassesAtThatMultipleOfRealTime) {
  for (const double speed : {0.25, 1.0, 4.0, 100.0}) {
    SCOPED_TRACE(speed);
    FakeRealTime clock;
    Options o;
    o.speed = speed;
    Open(o, &clock);
    double took = 0;
    RunScreenProgram(*host_, [&] {
      SetScreenMode(12);
      const double t0 = clock.Seconds();
      Work(2000);
      took = clock.Seconds() - t0;
    });
    EXPECT_NEAR(took, 2.0 / speed, 0.005);
    host_.reset();
  }
}

TEST_F(OffscreenHost, WaitsAndTheTimeOfDayFollowTheSpeed) {
  for (const double speed : {0.5, 4.0, kMaxSpeed}) {
    SCOPED_TRACE(speed);
    FakeRealTime clock;
    Options o;
    o.speed = speed;
    Open(o, &clock);
    double took = 0, told = 0;
    RunScreenProgram(*host_, [&] {
      SetScreenMode(12);
      const double t0 = clock.Seconds();
      const float tod0 = TimerSeconds();
      SleepSeconds(6);  // 109 ticks of the PC clock: 5.99 s of program time
      took = clock.Seconds() - t0;
      told = TimerSeconds() - tod0;
    });
    const double rate = std::isinf(speed) ? 1.0 : speed;  // max has no clock to scale
    EXPECT_NEAR(took, 109 / 18.2065 / rate, 0.06 / rate);
    EXPECT_NEAR(told, 109 / 18.2065, 0.1);
    host_.reset();
  }
}

TEST_F(OffscreenHost, CtrlF11AndCtrlF12StepTheSpeedAndTheTitleShowsIt) {
  FakeRealTime clock;
  Open({}, &clock);
  std::vector<std::string> titles;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    for (const SDL_Scancode sc : {SDL_SCANCODE_F12, SDL_SCANCODE_F12, SDL_SCANCODE_F11, SDL_SCANCODE_F11,
                                  SDL_SCANCODE_F11, SDL_SCANCODE_F11, SDL_SCANCODE_F11}) {
      PushKey(sc, SDL_SCANCODE_TO_KEYCODE(sc), nullptr, KMOD_LCTRL);
      Work(20);  // long enough at any of these speeds for real time to pass and the events to come in
      titles.push_back(SDL_GetWindowTitle(host_->Window()));
    }
  });
  const std::vector<std::string> expected = {"Tropfmeister \u2014 2\u00D7",   "Tropfmeister \u2014 4\u00D7",
                                             "Tropfmeister \u2014 2\u00D7",   "Tropfmeister",
                                             "Tropfmeister \u2014 0.5\u00D7", "Tropfmeister \u2014 0.25\u00D7",
                                             "Tropfmeister \u2014 0.25\u00D7"};
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(screenState.keyCount, 0);  // the program saw none of them
}

TEST_F(OffscreenHost, TurboDoesNotPace) {
  Options o;
  o.speed = kMaxSpeed;
  Open(o);
  double took = 0;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    const auto t0 = std::chrono::steady_clock::now();
    Work(3000);
    took = Seconds(t0);
  });
  EXPECT_LT(took, 2.0);  // three seconds of the machine
}

TEST_F(OffscreenHost, PresentsAtMostSixtyTimesASecondAndOnlyChangedPages) {
  Open();
  std::int64_t during = 0, still = 0;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(13);
    const std::int64_t before = host_->Stats().presents;
    for (int i = 0; i < 500; ++i) {  // a changing page for 0.5 s of machine time
      SetPixel(i % 320, i / 320, i % 250 + 1);
      Work(1);
    }
    during = host_->Stats().presents - before;
    const std::int64_t quiet = host_->Stats().presents;
    Work(300);  // nothing changes
    still = host_->Stats().presents - quiet;
  });
  EXPECT_GE(during, 1);
  EXPECT_LE(during, 0.5 * 60 + 2);
  EXPECT_LE(still, 1);
}

TEST_F(OffscreenHost, KeysArriveThroughTheSyncPoints) {
  Open();
  std::string got;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    PushKey(SDL_SCANCODE_A, 'a', "a");
    PushKey(SDL_SCANCODE_F1, SDLK_F1);
    PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    Work(30);
    for (std::string k = PollKey(); !k.empty(); k = PollKey()) got += k;
  });
  const std::string f1{'\0', 59};
  EXPECT_EQ(got, "a" + f1);
  EXPECT_EQ(screenState.keyDowns, 3u);
}

TEST_F(OffscreenHost, SleepLastsItsTicksOrEndsAtAKey) {
  Open();
  double full = 0, cut = 0;
  std::string key;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    auto t0 = std::chrono::steady_clock::now();
    SleepSeconds(1);
    full = Seconds(t0);
    std::thread typist([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      PushKey(SDL_SCANCODE_Q, 'q', "q");
    });
    t0 = std::chrono::steady_clock::now();
    SleepSeconds(5);
    cut = Seconds(t0);
    typist.join();
    key = PollKey();
  });
  EXPECT_GE(full, 17 / 18.2065);  // 18 changes of the tick count, the first one early
  EXPECT_GE(cut, 0.14);
  EXPECT_LT(cut, 4.0);
  EXPECT_EQ(key, "q");  // the key that ended the pause stays for the program
}

TEST_F(OffscreenHost, WindowCloseAndAltF4EndTheProgramWithStatusZero) {
  for (const bool altF4 : {false, true}) {
    SCOPED_TRACE(altF4 ? "Alt+F4" : "close button");
    Open();
    const int status = RunScreenProgram(*host_, [&] {
      SetScreenMode(12);
      if (altF4) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_F4;
        e.key.keysym.sym = SDLK_F4;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
      } else {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      }
      for (;;) Charge(charge::kPoll);
    });
    EXPECT_EQ(status, 0);
    host_.reset();
  }
}

TEST_F(OffscreenHost, PauseHoldsTheProgramUntilTheNextKeyWhichIsSwallowed) {
  Open();
  double held = 0;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    PushKey(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    std::thread typist([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      PushKey(SDL_SCANCODE_B, 'b', "b");
    });
    const auto t0 = std::chrono::steady_clock::now();
    Work(30);
    held = Seconds(t0);
    typist.join();
    Work(30);
  });
  EXPECT_GE(held, 0.21);  // the pause, then the rest of the work
  EXPECT_EQ(screenState.keyCount, 0);
}

TEST_F(OffscreenHost, PrintScreenWritesNumberedScreenshots) {
  const auto dir = std::filesystem::temp_directory_path() / ("tropf-shots-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Open();
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    for (int i = 0; i < 2; ++i) {
      PushKey(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
      Work(30);
    }
  });
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(dir / "tropfmeister-001.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "tropfmeister-002.png"));
  EXPECT_EQ(screenState.keyCount, 0);
  std::filesystem::remove_all(dir);
}

TEST_F(OffscreenHost, PrintScreenNeverWritesThroughALink) {
  // A dangling link holds the next name: the shot takes the number after it,
  // and the link's target stays absent.
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("tropf-shot-link-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::create_symlink(dir / "elsewhere.png", dir / "tropfmeister-001.png");
  const auto before = fs::current_path();
  fs::current_path(dir);
  Open();
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    PushKey(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
    Work(30);
  });
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(dir / "elsewhere.png"));
  EXPECT_TRUE(fs::is_symlink(dir / "tropfmeister-001.png"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "tropfmeister-002.png")));
  EXPECT_GT(fs::file_size(dir / "tropfmeister-002.png"), 0u);
  fs::remove_all(dir);
}

TEST_F(OffscreenHost, CtrlPrintScreenRecordsTheScreenOnTheProgramsClock) {
  // At 4x a second of real time is four of program time: the recording holds
  // 200 samples of 20 ms for each real second, and the title says it records.
  const auto dir = std::filesystem::temp_directory_path() / ("tropf-record-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  FakeRealTime clock;
  Options o;
  o.speed = 4;
  Open(o, &clock);
  std::string titleWhile, titleAfter;
  double took = 0, whole = 0;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    const double start = clock.Seconds();
    PushKey(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, nullptr, KMOD_LCTRL);
    Work(20);
    titleWhile = SDL_GetWindowTitle(host_->Window());
    const double t0 = clock.Seconds();
    for (int i = 0; i < 200; ++i) {  // a line a step: every frame differs
      DrawLine(0, i, 639, i, 15);
      Work(10);
    }
    took = clock.Seconds() - t0;
    PushKey(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, nullptr, KMOD_LCTRL);
    Work(20);
    titleAfter = SDL_GetWindowTitle(host_->Window());
    whole = clock.Seconds() - start;
  });
  host_.reset();
  std::filesystem::current_path(before);
  EXPECT_EQ(titleWhile, "Tropfmeister \u2014 4\u00D7 \u2014 recording tropfmeister-001.gif");
  EXPECT_EQ(titleAfter, "Tropfmeister \u2014 4\u00D7");
  const test::Gif gif = test::ReadGif(dir / "tropfmeister-001.gif");
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(gif.frames.empty());
  EXPECT_GE(gif.TotalCentis(), 400 * took - 2);  // the lines drawn, and at most the keys' time around them
  EXPECT_LE(gif.TotalCentis(), 400 * whole + 2);
  EXPECT_GE(gif.frames.size(), 100u);  // lines drawn between two samples share a frame
  EXPECT_EQ(screenState.keyCount, 0);
}

TEST_F(OffscreenHost, AltEnterPressedWhileAToggleIsCarriedOutIsDropped) {
  // Twenty Alt+Enter waiting when the first toggle starts: only that one acts,
  // so the window is in full screen. One pressed after it toggles again.
  const auto altEnter = [](int presses) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym = {SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, 0};
    SDL_PushEvent(&e);
    for (int i = 0; i < presses; ++i) {
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym = {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, 0};
      SDL_PushEvent(&e);
      e.type = SDL_KEYUP;
      e.key.state = SDL_RELEASED;
      SDL_PushEvent(&e);
    }
    e.type = SDL_KEYUP;
    e.key.keysym = {SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, 0};
    SDL_PushEvent(&e);
  };
  const auto fullScreen = [&] { return (SDL_GetWindowFlags(host_->Window()) & SDL_WINDOW_FULLSCREEN) != 0; };
  Open();
  bool afterStorm = false, afterLater = true;
  RunScreenProgram(*host_, [&] {
    SetScreenMode(12);
    altEnter(20);
    Work(30);
    afterStorm = fullScreen();
    SDL_Delay(20);  // a later press: its time stamp is after the toggle
    altEnter(1);
    Work(30);
    afterLater = fullScreen();
  });
  EXPECT_TRUE(afterStorm);
  EXPECT_FALSE(afterLater);
  EXPECT_EQ(screenState.keyCount, 0);
}

TEST_F(OffscreenHost, TimeOfDayIsTheLocalClock) {
  Open();
  const std::int64_t centis = host_->TimeOfDayCentis();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  const std::int64_t expected = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100;
  EXPECT_GE(centis, 0);
  EXPECT_LT(centis, 8640000);
  const std::int64_t diff = std::llabs(centis - expected);
  EXPECT_TRUE(diff <= 200 || diff >= 8640000 - 200) << centis << " vs " << expected;
}

TEST(NoDisplay, WithoutAnyDisplayTheHostFailsWithOneLine) {
  const SavedEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY"), video("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  try {
    SdlHost host(Options{});
    FAIL() << "a host without a display";
  } catch (const HostError& e) {
    const std::string what = e.what();
    EXPECT_FALSE(what.empty());
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace tropf::sdl
