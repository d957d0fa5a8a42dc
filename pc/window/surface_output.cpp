#include "pc/window/surface_output.h"

#include <optional>
#include <vector>

#include "pc/window/picture_scaler.h"

namespace pc::window {

namespace {

class SurfaceOutput : public PictureOutput {
  public:
    SurfaceOutput(SDL_Window* window, PixelShifts shifts) : window_(window), shifts_(shifts) {}

    PixelShifts Shifts() const override { return shifts_; }

    void Update(const FramePixels32& picture, std::span<const CellRect> changed,
                Aspect aspect) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        // A window resized since is drawn whole once its resize is seen.
        if (!rows_ || surface->w != size_w_ || surface->h != size_h_ || aspect != aspect_) {
            Redraw(&picture, aspect);
            return;
        }
        // Every block is taken before any is drawn: the pixels at a block's edge may mix its
        // dots with those of the next.
        for (const CellRect& cells : changed) rows_->Take(picture, DotsOf(cells));
        rects_.clear();
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        for (const CellRect& cells : changed) {
            const Rect r = PixelsShowing(rows_->scale(), DotsOf(cells));
            rows_->Draw(picture, r, Pixels(surface), Pitch(surface));
            rects_.push_back({r.x, r.y, r.w, r.h});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!rects_.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }

    void Redraw(const FramePixels32* picture, Aspect aspect) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        size_w_ = surface->w;
        size_h_ = surface->h;
        aspect_ = aspect;
        const Rect place = PictureRect(surface->w, surface->h, aspect);
        if (!rows_ || !(rows_->scale().place == place)) rows_.emplace(ScaleFor(place));
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (picture) {
            rows_->Take(*picture, DotsOf(kWholePage));
            if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
            rows_->Draw(*picture, place, Pixels(surface), Pitch(surface));
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        }
        SDL_UpdateWindowSurface(window_);
    }

  private:
    static std::uint32_t* Pixels(SDL_Surface* s) { return static_cast<std::uint32_t*>(s->pixels); }
    // SDL counts the pitch in bytes, the drawing in pixels: 2560 bytes become 640.
    static int Pitch(SDL_Surface* s) { return s->pitch / 4; }

    SDL_Window* window_;
    PixelShifts shifts_;              // the window's pixels' layout, which the picture comes in
    std::optional<ScaledRows> rows_;  // the picture shown, enlarged across
    int size_w_ = 0, size_h_ = 0;
    Aspect aspect_ = Aspect::kFourThree;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<PictureOutput> OpenSurfaceOutput(SDL_Window* window) {
    // The window's own pixels, not a texture that SDL would draw them through.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->format->BytesPerPixel != 4 || surface->pitch % 4 != 0 ||
        surface->format->Rshift % 8 || surface->format->Gshift % 8 || surface->format->Bshift % 8)
        return nullptr;
    return std::make_unique<SurfaceOutput>(
        window,
        PixelShifts{surface->format->Rshift, surface->format->Gshift, surface->format->Bshift});
}

}  // namespace pc::window
