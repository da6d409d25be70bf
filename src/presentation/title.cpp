// The title screen: a field of random dots in the 256-colour mode whose palette
// registers are rewritten, one per pass, with a slowly drifting colour, under
// the program's title and credit line.
#include "presentation/author.h"
#include "presentation/presentation.h"
#include "screen/screen.h"

namespace tropf {

void TitleScreen() {
  SetScreenMode(13);
  ClearScreen();
  Randomize(TimerSeconds());

  // The field, row by row from the top, each row from the left; never colour 0.
  for (int y = 0; y <= 199; ++y) {
    for (int x = 0; x <= 319; ++x) {
      SetPixel(x, y, RandomWhole(255) + 1);
    }
  }

  // The drifting colour. Whole numbers at all times: from 0 it can only rise
  // until it has passed 2, then it wanders between 2 and 61.
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;

  for (;;) {
    if (red > 2) red -= static_cast<float>(RandomWhole(2));
    if (green > 2) green -= static_cast<float>(RandomWhole(2));
    if (blue > 2) blue -= static_cast<float>(RandomWhole(2));
    if (red < 61) red += static_cast<float>(RandomWhole(2));
    if (green < 61) green += static_cast<float>(RandomWhole(2));
    if (blue < 61) blue += static_cast<float>(RandomWhole(2));

    // Register 0 stays black: the texts stand on it.
    const int index = RandomWhole(255) + 1;
    SetDacColor(index, static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));

    const int x = RandomWhole(320);
    const int y = RandomWhole(200);
    const int color = RandomWhole(255) + 1;
    SetPixel(x, y, color);

    Locate(10, 4);
    PrintText(" Pi-Berechnung nach Monte Carlo "_cp437, true);
    Locate(12, 12);
    PrintText(author::kTitleCredit, true);

    if (!PollKey().empty()) return;
  }
}

}  // namespace tropf
