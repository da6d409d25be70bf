// Full screen on an X display without a window manager. SDL asks the window
// manager for full screen; with none there, the window keeps its place and
// size while SDL takes the desktop's, so the picture would be cropped. The
// host then moves and sizes the window over the whole display itself.
#pragma once

#include <SDL.h>

namespace tropf::sdl {

// Whether the window is on X and no window manager runs there.
bool OnBareX(SDL_Window* window);

// Puts the window over the rectangle (screen coordinates) and waits until the
// X server has done it.
void CoverOnBareX(SDL_Window* window, const SDL_Rect& rect);

}  // namespace tropf::sdl
