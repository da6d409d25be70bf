// The screen saver's animation: 101 pixels bouncing inside a wire cube whose
// depth axis swings round the screen, drawn on page 2 and copied to page 0 as
// a whole frame; page 3 stays blank and clears page 2 before every frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include "saver/saver.h"
#include "screen/colors.h"
#include "screen/screen.h"

namespace tropf {

namespace {

constexpr int kShownPage = 0;
constexpr int kDrawnPage = 2;
constexpr int kBlankPage = 3;
constexpr int kCubeColor = 31;  // drawn as 15, bright white, in the 16-colour mode

std::int16_t Add16(int a, int b) { return static_cast<std::int16_t>(a + b); }

// Moves every particle, turns it back at the cube's faces and draws it where
// the pixel is still blank, lower indices first.
void MoveAndDrawParticles() {
  SaverState& s = saverState;
  const float cosine = s.cosTable[static_cast<std::size_t>(s.cubeAngle)];
  const float sine = s.sinTable[static_cast<std::size_t>(s.cubeAngle)];
  const int bound = saverState.particleBound;
  for (int i = 0; i <= bound; ++i) {
    Particle& p = saverState.particles[static_cast<std::size_t>(i)];
    if (s.paused != 1) {
      p.x = Add16(p.x, p.dx);
      p.y = Add16(p.y, p.dy);
      p.z = Add16(p.z, p.dz);
    }
    // The turn-backs only flip the sign; a particle beyond a face stays there.
    if (p.x >= 210 || p.x <= 110) p.dx = static_cast<std::int16_t>(-p.dx);
    if (p.y >= 150 || p.y <= 50) p.dy = static_cast<std::int16_t>(-p.dy);
    if (p.z <= -50 || p.z >= 50) p.dz = static_cast<std::int16_t>(-p.dz);

    const std::int16_t sx = ToInt16(p.x + static_cast<double>(cosine) * p.z);
    const std::int16_t sy = ToInt16(p.y + static_cast<double>(sine) * p.z);

    const bool shown = (p.color == kBlue && s.hideX == 0) || (p.color == kMagenta && s.hideY == 0) ||
                       (p.color == kRed && s.hideZ == 0);
    if (shown && GetPixel(sx, sy) == kBlack) SetPixel(sx, sy, p.color);
  }
}

// Acts on one frame's key; false when the key ends the saver.
bool ActOnKey(const std::string& key) {
  SaverState& s = saverState;
  const std::string upper = UpperCase(key);
  if (upper == "+") {
    s.rotationSpeed = Add16(s.rotationSpeed, 1);
  } else if (upper == "-") {
    s.rotationSpeed = Add16(s.rotationSpeed, -1);
  } else if (upper == "P") {
    s.paused = static_cast<std::int16_t>(s.paused ^ 1);
  } else if (upper == "X") {
    s.hideX = static_cast<std::int16_t>(s.hideX ^ 1);
  } else if (upper == "Y") {
    s.hideY = static_cast<std::int16_t>(s.hideY ^ 1);
  } else if (upper == "Z") {
    s.hideZ = static_cast<std::int16_t>(s.hideZ ^ 1);
  } else if (upper == "?") {
    ShowKeyHelp();
  } else if (!upper.empty()) {
    return false;
  }
  return true;
}

}  // namespace

std::int16_t NextCubeAngle(std::int16_t angle, std::int16_t speed) {
  const std::int16_t next = Add16(angle, speed);
  if (next >= 360) return 0;
  if (next < 0) return 360;
  return next;
}

void DrawCube() {
  const SaverState& s = saverState;
  const float cosine = s.cosTable[static_cast<std::size_t>(s.cubeAngle)];
  const float sine = s.sinTable[static_cast<std::size_t>(s.cubeAngle)];
  const auto project = [&](int corner, float& px, float& py) {
    const CubeVertex& v = s.cubeVertices[static_cast<std::size_t>(corner)];
    px = static_cast<float>(v.x + static_cast<double>(cosine) * v.z);
    py = static_cast<float>(v.y + static_cast<double>(sine) * v.z);
  };
  for (const CubeEdge& e : s.cubeEdges) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    project(e.from, x1, y1);
    project(e.to, x2, y2);
    DrawLine(x1, y1, x2, y2, kCubeColor);
  }
}

void ShowKeyHelp() {
  Locate(6, 2);
  FillBox(10, 30, 280, 130, kBlack);
  SetTextColor(kRed);
  PrintText("   Key            Effect"_cp437, true);
  SetTextColor(kBrightWhite);
  PrintText(""_cp437, true);
  PrintText("  + or -  : Increase/Decrease"_cp437, true);
  PrintText("            cube rotation speed"_cp437, true);
  PrintText(""_cp437, true);
  PrintText("     P    : Toggle paused pixels."_cp437, true);
  PrintText("     X    : Toggle X-Axis bouncing"_cp437, true);
  PrintText("     Y    : Toggle Y-Axix bouncing"_cp437, true);
  PrintText("     Z    : Toggle Z-Axis bouncing"_cp437, true);
  DrawBox(10, 30, 280, 130, kBrightWhite);
  CopyPage(kDrawnPage, kShownPage);
  while (PollKey().empty()) {
  }
}

void ScreenSaver() {
  SaverState& s = saverState;
  Randomize(static_cast<double>(TimerSeconds()));
  SetScreenMode(7);
  ClearScreen();
  Locate(14, 3);
  SetTextColor(kBlue);
  PrintText("Optionen-Einstellung mit ? - Taste"_cp437, true);
  SleepSeconds(2);  // a key ends the wait early and stays for the first frame

  s.cubeAngle = 0;
  s.rotationSpeed = 2;
  s.paused = 0;
  s.hideX = s.hideY = s.hideZ = 0;
  s.framesBuilt = 0;
  InitParticles();
  BuildAngleTable();
  ReadCubeData();
  DrawCube();  // still on the shown page, over the hint
  SetPages(kDrawnPage, kShownPage);

  for (;;) {
    CopyPage(kBlankPage, kDrawnPage);
    MoveAndDrawParticles();
    DrawCube();
    ++s.framesBuilt;
    if (!ActOnKey(PollKey())) return;  // the frame with the leaving key is never shown
    CopyPage(kDrawnPage, kShownPage);
    s.cubeAngle = NextCubeAngle(s.cubeAngle, s.rotationSpeed);
  }
}

}  // namespace tropf
