// The screen saver's model: the particles' start state, the angle tables and
// the cube's corners and edges read from the program's data lines.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "saver/saver.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

SaverState saverState;

void ResetSaverState() { saverState = SaverState{}; }

void CreateParticleTable(std::int16_t bound) {
  saverState.particleBound = bound;
  saverState.particles.assign(static_cast<std::size_t>(bound) + 1, Particle{});
}

namespace {

// The program's data lines with the cube. A restore point names the line whose
// first item the next read takes.
constexpr std::string_view kDataLines[] = {
    " 110,50,50, 210,50,50, 110,150,50, 210,150,50",      // CubeVertexData
    " 110,50,-50, 210,50,-50, 110,150,-50, 210,150,-50",  //
    " 1,2, 3,4, 1,3, 2,4",                                // CubeEdgeData
    " 5,6, 7,8, 5,7, 6,8",                                //
    " 1,5, 2,6, 3,7, 4,8",                                //
};
constexpr std::size_t kCubeVertexData = 0;
constexpr std::size_t kCubeEdgeData = 2;

// Reads the data lines item by item, going on from the end of one line to the
// start of the next.
class DataReader {
 public:
  void Restore(std::size_t line) {
    line_ = line;
    pos_ = 0;
  }

  std::int16_t ReadInt16() {
    while (pos_ >= kDataLines[line_].size()) {  // the line is used up: next line
      ++line_;
      pos_ = 0;
    }
    const std::string_view text = kDataLines[line_];
    while (pos_ < text.size() && text[pos_] == ' ') ++pos_;
    bool negative = false;
    if (pos_ < text.size() && text[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    int value = 0;
    while (pos_ < text.size() && text[pos_] >= '0' && text[pos_] <= '9') {
      value = value * 10 + (text[pos_] - '0');
      ++pos_;
    }
    while (pos_ < text.size() && text[pos_] == ' ') ++pos_;
    if (pos_ < text.size() && text[pos_] == ',') ++pos_;
    return static_cast<std::int16_t>(negative ? -value : value);
  }

 private:
  std::size_t line_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace

void InitParticles() {
  const int bound = saverState.particleBound;
  for (int i = 0; i <= bound; ++i) {
    Particle& p = saverState.particles[static_cast<std::size_t>(i)];
    p.x = static_cast<std::int16_t>(RandomWhole(99) + 111);
    p.y = static_cast<std::int16_t>(RandomWhole(99) + 51);
    const int a = RandomWhole(49);
    const int b = RandomWhole(49);
    p.z = static_cast<std::int16_t>(a + (1 - b) + 1);
    const int sign = RandomWhole(2) + 1;
    const int size = RandomWhole(3);
    const auto velocity = static_cast<std::int16_t>(sign == 1 ? size + 1 : -(size + 1));
    switch (i % 3) {
      case 0:
        p.dx = velocity;
        p.color = kBlue;
        break;
      case 1:
        p.dy = velocity;
        p.color = kMagenta;
        break;
      default:
        p.dz = velocity;
        p.color = kRed;
        break;
    }
  }
}

void BuildAngleTable() {
  constexpr float kPiAsWritten = 3.141592f;  // a single, a little below pi
  for (int i = 0; i <= 360; ++i) {
    const double radians = static_cast<double>(i) * static_cast<double>(kPiAsWritten) / 180.0;
    saverState.sinTable[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(radians));
    saverState.cosTable[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(radians));
  }
}

void ReadCubeData() {
  DataReader data;
  data.Restore(kCubeVertexData);
  for (CubeVertex& v : saverState.cubeVertices) {
    v.x = data.ReadInt16();
    v.y = data.ReadInt16();
    v.z = data.ReadInt16();
  }
  data.Restore(kCubeEdgeData);
  for (CubeEdge& e : saverState.cubeEdges) {
    e.from = data.ReadInt16();
    e.to = data.ReadInt16();
    e.from = static_cast<std::int16_t>(e.from - 1);
    e.to = static_cast<std::int16_t>(e.to - 1);
  }
}

}  // namespace tropf
