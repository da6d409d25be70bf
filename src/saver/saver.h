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

// The saver's program-wide state. The particle table itself belongs to the
// experiment's start sequence (experimentState.particles).
struct SaverState {
  std::array<CubeVertex, 8> cubeVertices{};
  std::array<CubeEdge, 12> cubeEdges{};
  std::array<float, 361> cosTable{};
  std::array<float, 361> sinTable{};
  std::int16_t cubeAngle = 0;
  std::int16_t rotationSpeed = 2;
};

extern SaverState saverState;
void ResetSaverState();

void ScreenSaver();
void DrawCube();
void ShowKeyHelp();
void InitParticles();
void BuildAngleTable();
void ReadCubeData();

}  // namespace tropf
