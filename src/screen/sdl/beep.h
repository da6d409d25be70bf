// The bell: a short square-wave tone queued on an audio device opened once, so
// that a beep never stalls the program. Without an audio device it is silent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace tropf::sdl {

inline constexpr double kBeepHz = 800.0;
inline constexpr double kBeepSeconds = 0.25;
inline constexpr double kBeepRampSeconds = 0.005;  // fade in and out, against clicks

// The samples of one beep, mono 16-bit, at `rate` samples a second.
std::vector<std::int16_t> BeepSamples(int rate);

class Beeper {
 public:
  Beeper();  // starts SDL's audio on its own; a failure leaves the beep silent
  ~Beeper();
  Beeper(const Beeper&) = delete;
  Beeper& operator=(const Beeper&) = delete;

  void Beep();
  bool Audible() const { return device_ != 0; }
  int Rate() const { return rate_; }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
  int rate_ = 0;
  std::vector<std::int16_t> tone_;
};

}  // namespace tropf::sdl
