// A run of the screen saver on the headless host, watched frame by frame: at
// each frame's key poll the test sees the particles, the angle, the switches
// and both pages, and may press keys that this very poll then reads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "saver/saver.h"
#include "screen/headless/headless_host.h"
#include "screen/screen.h"
#include "support/text_reader.h"

namespace tropf::test {

inline constexpr int kSaverWidth = 320;
inline constexpr int kSaverHeight = 200;

using PageImage = std::vector<std::uint8_t>;

PageImage CopyOfPage(int page);
inline int PixelOf(const PageImage& page, int x, int y) { return page[static_cast<std::size_t>(y * kSaverWidth + x)]; }

// What a frame had built when it read its key.
struct FrameShot {
  std::int64_t frame = 0;  // 1 for the first frame
  double seconds = 0;      // program time
  std::vector<Particle> particles;
  std::int16_t cubeAngle = 0, rotationSpeed = 0;
  std::int16_t paused = 0, hideX = 0, hideY = 0, hideZ = 0;
  PageImage drawn;  // page 2: this frame
  PageImage shown;  // page 0: the frame before (or the hint)
};

class SaverRun {
 public:
  // A fresh program: screen services, the particle table as the start
  // sequence creates it, fresh saver state.
  explicit SaverRun(std::int64_t startCentis = 12LL * 3600 * 100);

  // Keys pressed at a frame's poll (before it reads its key).
  void KeyAtFrame(std::int64_t frame, KeyCode key) { keysAtFrame_[frame].push_back(key); }
  // Called at each frame's poll after the shot is taken; may change particles.
  std::function<void(FrameShot&)> onFrame;
  // Leave off the page copies (long runs).
  bool keepPages = true;
  // A run that reaches this many frames is ended with Esc.
  std::int64_t frameLimit = 2000;

  // Runs ScreenSaver to its end; returns the program's exit status.
  int Run();

  // Syncs at every charge of machine time, so that the watcher sees each
  // frame right at its key poll.
  HeadlessHost host;
  std::vector<FrameShot> frames;  // frames[n - 1] is frame n

 private:
  void Watch();
  std::map<std::int64_t, std::vector<KeyCode>> keysAtFrame_;
  std::int64_t seen_ = 0;
};

inline KeyCode Char(char c) { return KeyCode{static_cast<std::uint8_t>(c), 0}; }
inline KeyCode Scan(std::uint8_t code) { return KeyCode{0, code}; }

}  // namespace tropf::test
