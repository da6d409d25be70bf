#include "screen/sdl/beep.h"

#include <algorithm>
#include <cmath>

#include "screen/sdl/quiet_stderr.h"

namespace tropf::sdl {

std::vector<std::int16_t> BeepSamples(int rate) {
  const auto n = static_cast<std::size_t>(std::lround(kBeepSeconds * rate));
  const double ramp = kBeepRampSeconds * rate;
  constexpr double kAmplitude = 0.3 * 32767.0;
  std::vector<std::int16_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Phase in whole periods, taken at the sample's middle so no sample
    // falls exactly on an edge.
    const double phase = (static_cast<double>(i) + 0.5) * kBeepHz / rate;
    const double level = (phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0;
    const double fromEnd = static_cast<double>(n - i) - 0.5;
    const double envelope = std::min({1.0, (static_cast<double>(i) + 0.5) / ramp, fromEnd / ramp});
    out[i] = static_cast<std::int16_t>(std::lround(level * envelope * kAmplitude));
  }
  return out;
}

Beeper::Beeper() {
  const QuietStderr quiet;  // a missing sound card only means a silent beep
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  started_ = true;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return;
  rate_ = have.freq;
  tone_ = BeepSamples(rate_);
  SDL_PauseAudioDevice(device_, 0);
}

Beeper::~Beeper() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Beeper::Beep() {
  if (device_ == 0) return;
  // Beeps pressed faster than they sound are not piled up without end.
  const auto queued = SDL_GetQueuedAudioSize(device_);
  if (queued > static_cast<Uint32>(rate_) * sizeof(std::int16_t)) return;
  SDL_QueueAudio(device_, tone_.data(), static_cast<Uint32>(tone_.size() * sizeof(std::int16_t)));
}

}  // namespace tropf::sdl
