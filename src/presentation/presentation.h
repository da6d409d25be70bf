// The presentation screens: typewriter text, title screen, help page.
#pragma once

#include <string_view>

namespace tropf {

// Unfolds text (code page 437) from the centre column outwards on `row`.
// delay: pause per step in hundredths of a second; below 1 selects 5.
void TypewriterText(std::string_view text, int row, int column, float delay);

// The shimmering title screen (mode 13); returns after a key.
void TitleScreen();

// The help page (F1); returns after a key going down, which stays pending.
void HelpPage();

}  // namespace tropf
