// The screen saver: bouncing pixels in a turning wire cube (F2).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tropf {

// One bouncing pixel.
struct Particle {
  std::int16_t x = 0, y = 0, z = 0;
  std::int16_t dx = 0, dy = 0, dz = 0;
  std::int16_t color = 0;
  friend bool operator==(const Particle&, const Particle&) = default;
};

struct CubeVertex {
  std::int16_t x = 0, y = 0, z = 0;
};
struct CubeEdge {
  std::int16_t from = 0, to = 0;
};

// The saver's program-wide state.
struct SaverState {
  // The particle table, indices 0..particleBound; created once by the start
  // sequence (CreateParticleTable), rewritten at every entry into the saver.
  std::int16_t particleBound = 0;
  std::vector<Particle> particles;

  std::array<CubeVertex, 8> cubeVertices{};
  std::array<CubeEdge, 12> cubeEdges{};
  std::array<float, 361> cosTable{};
  std::array<float, 361> sinTable{};
  std::int16_t cubeAngle = 0;
  std::int16_t rotationSpeed = 2;

  // The keys' switches, 0 or 1; every entry into the saver starts them at 0.
  std::int16_t paused = 0;
  std::int16_t hideX = 0, hideY = 0, hideZ = 0;

  // Frames built in the current run of the saver, counted just before each
  // frame reads its key.
  std::int64_t framesBuilt = 0;
};

extern SaverState saverState;
void ResetSaverState();  // the state before the start sequence: no particle table

// Sets particleBound and creates the particle table, every field 0.
void CreateParticleTable(std::int16_t bound);

void ScreenSaver();
void DrawCube();
void ShowKeyHelp();
void InitParticles();
void BuildAngleTable();
void ReadCubeData();

// The cube's next angle: the sum formed in 16 bits, 360 or more giving 0 and
// anything below 0 giving 360.
std::int16_t NextCubeAngle(std::int16_t angle, std::int16_t speed);

}  // namespace tropf
