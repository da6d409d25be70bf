// The floor of the window's CPU: what showing the program's frames costs at
// the least. A window of the same size shows a page 60 times a second, each
// time converted through the palette and scaled with the window's own scaler
// into the window surface, and presented; events are pumped once a frame.
// Nothing else runs. paced_cpu prints the program's share beside this one.
#pragma once

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "screen/convert.h"
#include "screen/host.h"
#include "screen/scale/geometry.h"
#include "screen/scale/scaler.h"

namespace tropf::bench {

// CPU time of every thread of the process so far.
inline double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

struct FloorResult {
  double cpuShare = 0, presentsPerSecond = 0;
};

// Shows `page` (a copy of a frame, one pixel changed every frame so that each
// frame is new) for `seconds` in a width x height window. SDL's video must be
// started; false when no window opens.
inline bool RunFloor(const FrameView& page, int width, int height, double seconds, FloorResult& result) {
  using Clock = std::chrono::steady_clock;
  // The window's own surface, written directly, as the program's window has it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* window =
      SDL_CreateWindow("Tropfmeister floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (window == nullptr) return false;
  std::vector<std::uint8_t> pixels(
      page.pixels, page.pixels + static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
  Scaler scaler;
  std::uint32_t colors[256];
  constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);
  // The window settles first.
  for (int i = 0; i < 10; ++i) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(kFrame);
  }
  const double cpu0 = ProcessCpuSeconds();
  const auto start = Clock::now();
  auto next = start;
  std::int64_t frames = 0;
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    SDL_PumpEvents();
    pixels[static_cast<std::size_t>(frames % 1000)] ^= 1;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr) {
      for (int i = 0; i < 256; ++i) colors[i] = PackColor(page.palette[i]);
      const Picture picture = PlacePicture(surface->w, surface->h, page.width, page.height, false);
      if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
      scaler.Scale(pixels.data(), colors, page.width, page.height, picture,
                   static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      SDL_UpdateWindowSurface(window);
    }
    ++frames;
    next += kFrame;
    std::this_thread::sleep_until(next);
  }
  const double real = std::chrono::duration<double>(Clock::now() - start).count();
  result.cpuShare = (ProcessCpuSeconds() - cpu0) / real;
  result.presentsPerSecond = static_cast<double>(frames) / real;
  SDL_DestroyWindow(window);
  return true;
}

}  // namespace tropf::bench
