/*
 * Keeps the picture in a streaming texture and lets SDL's renderer scale it onto the window. Open
 * makes the renderer and that texture; Update copies changed rectangles into it, Redraw the whole
 * picture if given one, and both finish in Draw, which clears, scales and presents. For sizes that
 * are not whole multiples, Draw goes through a second, larger texture, kept between calls until
 * the size it needs changes.
 */
#include "pc/window/textured_output.h"

#include <array>
#include <cstring>
#include <string_view>

namespace pc::window {

namespace {

// Rounds up, for a not negative and b positive: 1000 over 720 gives 1719 / 720 = 2, and an exact
// 1440 also stays at 2.
int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// Mesa's rasterisers that run on the processor, as the GL driver names itself.
constexpr std::array<std::string_view, 4> kSoftwareGl = {"llvmpipe", "softpipe", "swrast",
                                                         "Software Rasterizer"};
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

}  // namespace

std::unique_ptr<TexturedOutput> TexturedOutput::Open(SDL_Window* window) {
    // The early returns below destroy this half-made object, so the destructor has to cope with
    // members that are still null.
    std::unique_ptr<TexturedOutput> out(new TexturedOutput);
    out->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    // The second try accepts a renderer without target textures; Draw then scales the picture
    // straight to the window.
    if (!out->renderer_) out->renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!out->renderer_) return nullptr;
    out->picture_ = SDL_CreateTexture(out->renderer_, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!out->picture_) return nullptr;
    SDL_SetTextureScaleMode(out->picture_, SDL_ScaleModeNearest);
    return out;
}

TexturedOutput::~TexturedOutput() {
    // Textures go before the renderer, because SDL frees a renderer's textures along with it.
    if (enlarged_) SDL_DestroyTexture(enlarged_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool TexturedOutput::DrawsInSoftware() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    const std::string_view name = info.name ? info.name : "";
    if (name != "opengl" && name != "opengles2") return false;
    // The renderer's context is the current one.
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = get_string ? get_string(kGlRenderer) : nullptr;
    if (!gl) return false;
    const std::string_view driver = reinterpret_cast<const char*>(gl);
    for (std::string_view software : kSoftwareGl)
        if (driver.find(software) != std::string_view::npos) return true;
    return false;
}

void TexturedOutput::Update(const FramePixels32& picture, std::span<const CellRect> changed,
                            Aspect aspect) {
    for (const CellRect& cells : changed) {
        const Rect d = DotsOf(cells);
        const SDL_Rect rect{d.x, d.y, d.w, d.h};
        // The source starts at the rectangle's first dot, and the pitch is a full picture row, 720
        // * 4 = 2880 bytes, so narrow rectangles still step down correctly.
        SDL_UpdateTexture(picture_, &rect,
                          &picture[static_cast<std::size_t>(d.y) * kScreenWidth + d.x],
                          kScreenWidth * 4);
    }
    Draw(aspect, true);
}

void TexturedOutput::Redraw(const FramePixels32* picture, Aspect aspect) {
    if (picture) SDL_UpdateTexture(picture_, nullptr, picture->data(), kScreenWidth * 4);
    Draw(aspect, picture != nullptr);
}

// Whole multiples are drawn dot for dot. Any other size is drawn from the picture enlarged by
// whole multiples just past it, shrunk smoothly: dots stay sharp and evenly sized, with at
// most one blended screen pixel at their edges.
void TexturedOutput::Draw(Aspect aspect, bool with_picture) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!with_picture) {
        SDL_RenderPresent(renderer_);
        return;
    }
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const Rect r = PictureRect(out_w, out_h, aspect);
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    // Both axes must fit: 1440x800 is whole, 1440x1080 is not, since 1080 leaves 280 over 400. The
    // latter is enlarged to 1440x1200 first.
    const bool whole = r.w % kScreenWidth == 0 && r.h % kScreenHeight == 0;
    if (whole || !SDL_RenderTargetSupported(renderer_)) {
        SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
    } else {
        const int w = kScreenWidth * CeilDiv(r.w, kScreenWidth);
        const int h = kScreenHeight * CeilDiv(r.h, kScreenHeight);
        if (!enlarged_ || w != enlarged_w_ || h != enlarged_h_) {
            if (enlarged_) SDL_DestroyTexture(enlarged_);
            enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_TARGET, w, h);
            // Linear filtering belongs to the shrink alone; picture_ stays on nearest, so the
            // enlarging step keeps its dots sharp.
            if (enlarged_) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            enlarged_w_ = w;
            enlarged_h_ = h;
        }
        if (enlarged_ && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            // The target must be the window again before the last copy and the present.
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, enlarged_, nullptr, &dest);
        } else {
            SDL_RenderCopy(renderer_, picture_, nullptr, &dest);
        }
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace pc::window
