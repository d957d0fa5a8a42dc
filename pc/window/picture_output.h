#pragma once
// Where the window's picture is drawn. Where the renderer has a GPU behind it, the picture is
// a texture that the GPU scales to the window, which costs the processor next to nothing.
// Where the renderer would draw in software (a virtual machine, a remote or virtual X display),
// scaling the whole window for every frame would cost more than all the rest of the program,
// so the processor draws the scaled picture into the window's own pixels instead, only where
// the picture changed, and hands only those pixels to the display.
#include <SDL.h>

#include <memory>
#include <span>

#include "pc/vga_raster.h"
#include "pc/window/picture_layout.h"

namespace pc::window {

class PictureOutput {
  public:
    virtual ~PictureOutput() = default;
    // Where the output wants red, green and blue in the pictures it is given.
    virtual PixelShifts Shifts() const = 0;
    // Shows `picture`, which differs from the one shown last only in the cells `changed`.
    virtual void Update(const FramePixels32& picture, std::span<const CellRect> changed,
                        Aspect aspect) = 0;
    // Draws the whole window again: the picture between black bars, or black before there is
    // a picture.
    virtual void Redraw(const FramePixels32* picture, Aspect aspect) = 0;
};

// The best output the window can have; none when it cannot be drawn at all.
std::unique_ptr<PictureOutput> OpenPictureOutput(SDL_Window* window);

// The picture's dots in a block of cells.
constexpr Rect DotsOf(CellRect cells) {
    return {cells.column * kCellWidth, cells.row * kGlyphRows, cells.columns * kCellWidth,
            cells.rows * kGlyphRows};
}

}  // namespace pc::window
