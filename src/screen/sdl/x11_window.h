// What SDL leaves undone on X.
//
// Full screen on a display without a window manager: SDL asks the window
// manager for full screen; with none there, the window keeps its place and
// size while SDL takes the desktop's, so the picture would be cropped. The
// host then moves and sizes the window over the whole display itself.
//
// A title beyond ASCII: SDL converts it through the C library's locale, which
// the program leaves as "C", and so sets neither the UTF-8 name window
// managers show nor a readable plain one.
#pragma once

#include <SDL.h>

#include <string>

namespace tropf::sdl {

// Whether the window is on X and no window manager runs there.
bool OnBareX(SDL_Window* window);

// Puts the window over the rectangle (screen coordinates) and waits until the
// X server has done it.
void CoverOnBareX(SDL_Window* window, const SDL_Rect& rect);

// Sets the window's title on X: the UTF-8 name (_NET_WM_NAME), and as the
// plain name (WM_NAME) the same in Latin-1, with '-' for what Latin-1 lacks.
// Elsewhere nothing.
void SetTitleOnX(SDL_Window* window, const std::string& utf8);

}  // namespace tropf::sdl
