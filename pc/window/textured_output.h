#pragma once
// The picture as a texture of one texel a dot, scaled to the window by the renderer.
#include "pc/window/picture_output.h"

namespace pc::window {

class TexturedOutput : public PictureOutput {
  public:
    // None when the window has no renderer that can show the texture.
    static std::unique_ptr<TexturedOutput> Open(SDL_Window* window);
    ~TexturedOutput() override;
    TexturedOutput(const TexturedOutput&) = delete;
    TexturedOutput& operator=(const TexturedOutput&) = delete;

    PixelShifts Shifts() const override { return kXrgb; }
    void Update(const FramePixels32& picture, std::span<const CellRect> changed,
                Aspect aspect) override;
    void Redraw(const FramePixels32* picture, Aspect aspect) override;

    // Whether the renderer draws on the processor rather than on a GPU.
    bool DrawsInSoftware() const;

  private:
    TexturedOutput() = default;
    // The black window, then the texture's picture on it when `with_picture`.
    void Draw(Aspect aspect, bool with_picture);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;   // 720x400, one texel a dot, in kXrgb
    SDL_Texture* enlarged_ = nullptr;  // the picture in whole multiples, for smooth shrinking
    int enlarged_w_ = 0, enlarged_h_ = 0;
};

}  // namespace pc::window
