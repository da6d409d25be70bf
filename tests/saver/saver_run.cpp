/*
 * Drives ScreenSaver on the headless host and records one FrameShot per built frame from the sync
 * hook, where the test's callback runs first and the frame's planned keys are pushed after it.
 */
#include "saver/saver_run.h"

#include <algorithm>

namespace tropf::test {

PageImage CopyOfPage(int page) {
  const std::uint8_t* p = screenState.Page(page);
  return PageImage(p, p + kSaverWidth * kSaverHeight);
}

SaverRun::SaverRun(std::int64_t startCentis) : host(startCentis) {
  ResetProgramState(host);
  CreateParticleTable(kParticleBound);
  host.SyncAtLeastEvery(1);
  host.SetSyncHook([this] { Watch(); });
}

void SaverRun::Watch() {
  const SaverState& s = saverState;
  // The hook fires many times within one frame; seen_ lets only the first sync after framesBuilt
  // changes take a shot, so keys are not pushed twice for a frame.
  if (s.framesBuilt == 0 || s.framesBuilt == seen_) return;
  seen_ = s.framesBuilt;

  FrameShot shot;
  shot.frame = s.framesBuilt;
  shot.seconds = host.ProgramSeconds();
  shot.particles = s.particles;
  shot.cubeAngle = s.cubeAngle;
  shot.rotationSpeed = s.rotationSpeed;
  shot.paused = s.paused;
  shot.hideX = s.hideX;
  shot.hideY = s.hideY;
  shot.hideZ = s.hideZ;
  if (keepPages) {
    shot.drawn = CopyOfPage(2);
    shot.shown = CopyOfPage(0);
  }
  frames.push_back(std::move(shot));
  if (onFrame) onFrame(frames.back());

  if (const auto it = keysAtFrame_.find(s.framesBuilt); it != keysAtFrame_.end()) {
    for (const KeyCode& k : it->second) PushKey(k);
  }
  if (s.framesBuilt >= frameLimit) PushKey(Char(27));
}

int SaverRun::Run() {
  return RunScreenProgram(host, [] { ScreenSaver(); });
}

}  // namespace tropf::test
