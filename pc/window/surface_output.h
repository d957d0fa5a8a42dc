#pragma once
// The picture scaled by the processor into the window's own pixels, handed to the display in
// the rectangles that changed.
#include "pc/window/picture_output.h"

namespace pc::window {

// None when the window's pixels cannot be had as 32-bit pixels.
std::unique_ptr<PictureOutput> OpenSurfaceOutput(SDL_Window* window);

}  // namespace pc::window
