#include "pc/window/picture_output.h"

#include "pc/window/display_gpu.h"
#include "pc/window/surface_output.h"
#include "pc/window/textured_output.h"

namespace pc::window {

std::unique_ptr<PictureOutput> OpenPictureOutput(SDL_Window* window) {
    // A renderer asked for by name is used, whatever draws it.
    const bool renderer_named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    // Where the display is known to draw in software, no renderer is made only to find it out.
    if (!renderer_named && DisplayHasNoGpu())
        if (std::unique_ptr<PictureOutput> surface = OpenSurfaceOutput(window)) return surface;
    std::unique_ptr<TexturedOutput> textured = TexturedOutput::Open(window);
    if (textured && (!textured->DrawsInSoftware() || renderer_named)) return textured;
    // The renderer goes before the window's pixels are taken: a window has one or the other.
    textured.reset();
    if (std::unique_ptr<PictureOutput> surface = OpenSurfaceOutput(window)) return surface;
    return TexturedOutput::Open(window);
}

}  // namespace pc::window
