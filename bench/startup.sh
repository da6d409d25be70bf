#!/usr/bin/env bash
# The window's start-up under a display of its own (Xvfb): real time from exec
# to the first present and to the first title frame (the first present with
# anything but black in the window), then the threads and the resident size
# two seconds after exec. Several runs, one line each.
#
#   bash bench/startup.sh [PROGRAM] [RUNS]     (default: build/tropfmeister, 5)
#
# The presents are seen through a small preloaded library that wraps SDL's
# present calls; it is built here with the system's C++ compiler.
set -eu
PROGRAM=$(readlink -f "${1:-build/tropfmeister}")
RUNS=${2:-5}
WORK=$(mktemp -d)
cat >"$WORK/shim.cpp" <<'CPP'
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool presented = false, titled = false;

long long SinceExecUs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  const char* t0 = std::getenv("STARTUP_T0_NS");
  const long long start = t0 != nullptr ? std::atoll(t0) : 0;
  return (static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec - start) / 1000;
}

void Report(const char* what) {
  if (FILE* f = std::fopen(std::getenv("STARTUP_LOG"), "a")) {
    std::fprintf(f, "%s %lld\n", what, SinceExecUs());
    std::fclose(f);
  }
}

void Seen(SDL_Window* window) {
  if (!presented) {
    presented = true;
    Report("first_present_us");
  }
  if (titled) return;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr || s->format->BytesPerPixel != 4) return;
  for (int y = 0; y < s->h && !titled; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & 0xFFFFFFu) != 0) {
        titled = true;
        Report("first_title_frame_us");
        break;
      }
    }
  }
}
}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  Seen(window);
  static auto real = reinterpret_cast<int (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  return real(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int n) {
  Seen(window);
  static auto real = reinterpret_cast<int (*)(SDL_Window*, const SDL_Rect*, int)>(
      dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  return real(window, rects, n);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  if (!presented) {
    presented = true;
    Report("first_present_us");
  }
  static auto real = reinterpret_cast<void (*)(SDL_Renderer*)>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
}
CPP
c++ -std=c++20 -O2 -shared -fPIC $(sdl2-config --cflags) -o "$WORK/shim.so" "$WORK/shim.cpp" -ldl
. "$(dirname "$0")/xvfb.sh"
for run in $(seq "$RUNS"); do
  log="$WORK/run$run.log"
  : >"$log"
  STARTUP_LOG="$log" LD_PRELOAD="$WORK/shim.so" STARTUP_T0_NS=$(date +%s%N) "$PROGRAM" --scale 2 &
  pid=$!
  sleep 2
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  present=$(awk '/first_present_us/ { print $2 / 1000 }' "$log")
  title=$(awk '/first_title_frame_us/ { print $2 / 1000 }' "$log")
  echo "run $run: first present ${present:-?} ms, first title frame ${title:-?} ms, $threads threads, $((rss / 1024)) MB resident after 2 s"
done
