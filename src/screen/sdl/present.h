// The two ways of putting the visible page into the window.
//
//   Surface:  the program converts and scales the page itself, straight into
//             the window's surface (cheap on any machine, no GPU needed).
//   Renderer: SDL's accelerated renderer does the scaling on the GPU, for
//             machines with a real one.
//
// ChoosePresentPath() takes the renderer only when it is backed by real
// graphics hardware; a software OpenGL costs many times what the surface does.
// Where no hardware can be there (no render node, a software GL asked for),
// it decides without trying a renderer at all.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/scale/geometry.h"
#include "screen/scale/scaler.h"

namespace tropf::sdl {

enum class PresentPath { Surface, Renderer };

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the frame (black for a frame with nothing to show).
  virtual void Present(const FrameView& frame, bool squarePixels) = 0;
  // The window's size or contents were lost: redraw everything next time.
  virtual void Invalidate() = 0;
  virtual PresentPath Path() const = 0;
};

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window);
// nullptr when SDL has no renderer for the window.
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window);

// The present path for this machine: TROPFMEISTER_PRESENT=surface or =renderer
// decides if set; otherwise the renderer only on graphics hardware. Call after
// SDL's video has started and before the window is created.
PresentPath ChoosePresentPath();

}  // namespace tropf::sdl
