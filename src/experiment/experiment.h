// The Monte Carlo experiment: program entry, run control, drop step, board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saver/saver.h"

namespace tropf {

class Host;

struct ExperimentState {
  std::int32_t dropCount = 0;
  std::int32_t runLimit = 0;
  std::int32_t dropNumber = 0;
  std::int32_t hitCount = 0;
  float piEstimate = 0.0f;
  std::string lastKey;
  std::int16_t particleBound = 0;
  std::vector<Particle> particles;  // indices 0..particleBound, shared with the saver

  // The drop's own values.
  std::int16_t dropX = 0, dropY = 0, dropColor = 0;
  std::int32_t distanceSquared = 0;
  float distance = 0.0f;
};

extern ExperimentState experimentState;

// Runs the whole program on a host and returns its exit status.
int RunProgram(Host& host);

}  // namespace tropf
