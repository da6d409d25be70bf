// A recording of the visible page as it moves: the hosts sample the page at a
// fixed step of program time and hand each sample to a recording, which writes
// a file (screen/gif writes animated GIFs).
#pragma once

#include <cstdint>
#include <string>

#include "screen/host.h"

namespace tropf {

// 50 samples a second: browsers show frame delays of 10 ms or less as 100 ms,
// so 60 a second would stutter.
inline constexpr std::int64_t kRecordStepNs = 20'000'000;

class Recording {
 public:
  virtual ~Recording() = default;
  // Starts a file of that name; false (nothing is recorded, and the recording
  // has said why) when it cannot be written.
  virtual bool Start(const std::string& name) = 0;
  // The page as it is for `steps` samples in a row.
  virtual void Add(const FrameView& frame, std::int64_t steps) = 0;
  // Writes the file; false (and the recording has said why) when that failed.
  virtual bool Finish() = 0;
};

}  // namespace tropf
