// The screen state, the host's sync points and the stop report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "screen/host.h"
#include "screen/internal.h"

namespace tropf {

ScreenState screenState;

void AlignedFree::operator()(std::uint8_t* p) const { std::free(p); }

void StartScreenServices(Host& host) {
  screenState = ScreenState{};
  const std::size_t bytes = kMaxPages * kPageStride;
  auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(64, bytes));
  if (memory == nullptr) throw std::bad_alloc();
  std::memset(memory, 0, bytes);
  screenState.pageMemory.reset(memory);
  screenState.host = &host;
  screenState.syncAtNs = 0;
}

void SyncHost() {
  screenState.syncAtNs =
      screenState.host != nullptr ? screenState.host->Sync() : std::numeric_limits<std::int64_t>::max();
}

std::int64_t MachineNs() { return screenState.machineNs; }

void AdvanceMachineClock(std::int64_t ns) {
  if (ns > screenState.machineNs) screenState.machineNs = ns;
}

void ScheduleSync(std::int64_t ns) { screenState.syncAtNs = ns; }

bool IsCurrentHost(const Host& host) { return screenState.host == &host; }

FrameView VisibleFrame() {
  const ScreenState& s = screenState;
  FrameView f;
  f.mode = s.mode;
  if (s.mode == 0) return f;
  f.pixels = s.Page(s.visiblePage);
  f.width = s.width;
  f.height = s.height;
  f.palette = s.palette.data();
  return f;
}

namespace detail {
namespace {

std::string CodeLocation(const char* file, int line) {
  // The segment names the source file, the offset its line.
  std::uint32_t hash = 2166136261u;
  for (const char* p = file; *p != '\0'; ++p) {
    hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash & 0xFFFF),
                static_cast<unsigned>(line) & 0xFFFFu);
  return text;
}

}  // namespace

void StopIllegalCall(const char* file, int line) {
  throw ServiceStop{"Unzulässiger Funktionsaufruf"_cp437.str(), CodeLocation(file, line)};
}

void StopOverflow(const char* file, int line) { throw ServiceStop{"Überlauf"_cp437.str(), CodeLocation(file, line)}; }

void WaitForTickOrEvent() {
  screenState.host->WaitForTickOrEvent();
  SyncHost();
}

void WaitForEvent() {
  screenState.host->WaitForEvent();
  SyncHost();
}

}  // namespace detail

namespace {

// Waits about half a second whatever keys do, then discards the keys typed so
// far and waits for the next key going down.
void WaitForStopKey() {
  detail::TickCounter ticks;
  while (ticks.Passed() < 9) ticks.WaitForTickOrEvent();
  ClearKeyBuffer();
  const std::uint64_t downs = screenState.keyDowns;
  while (screenState.keyDowns == downs) detail::WaitForEvent();
}

void ShowStopReport(const ServiceStop& stop) {
  const std::string line = stop.message + " in "_cp437.str() + "Modul "_cp437.str() + "TRPMSTR "_cp437.str() +
                           " an Adresse "_cp437.str() + stop.location;
  const auto prompt = "Beliebige Taste zum Fortsetzen drücken"_cp437;
  if (screenState.mode == 0) {
    // Nothing can be printed before the first mode is set: say it on stderr.
    std::fprintf(stderr, "%s\n%s\n", Cp437ToUtf8(line).c_str(), Cp437ToUtf8(prompt).c_str());
  } else {
    // Printed where it is seen: on the shown page, whichever page was drawn on.
    screenState.activePage = screenState.visiblePage;
    PrintText(line, true);
    PrintText(prompt, false);
  }
  WaitForStopKey();
}

}  // namespace

int RunScreenProgram(Host& host, const std::function<void()>& body) {
  screenState.host = &host;
  try {
    body();
    return 0;
  } catch (const ProgramExit& exit) {
    return exit.status;
  } catch (const ServiceStop& stop) {
    // A stop is a failure whatever ends the report (a key, the window closed).
    try {
      ShowStopReport(stop);
    } catch (const ProgramExit&) {
    } catch (const ServiceStop&) {
    }
    return 1;
  }
}

}  // namespace tropf
