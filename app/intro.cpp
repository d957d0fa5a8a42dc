#include "app/intro.h"

#include <algorithm>

#include "app/startup.h"
#include "assets/assets.h"
#include "music/adlib.h"
#include "music/music.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "screen/video.h"

namespace app {

namespace {

using namespace screen;

constexpr unsigned kFlashStep = 4;     // ms per level of a flash
constexpr unsigned kPromptFrame = 50;  // ms per frame of the prompt, after its retrace

// The prompt: 17 frames of 21 cells, swept back and forth on row 20 from column 31.
constexpr int kPromptFrames = 17;
constexpr int kPromptCells = 21;
constexpr int kPromptColumn = 31;
constexpr int kPromptRow = 20;
constexpr std::uint8_t kKeyEnter = 0x0D;

void NoTickWork() {}

void ShowPromptFrame(int frame) {
    const auto frames = assets::PromptFrames();
    const auto first = frames.begin() + frame * kPromptCells * 2;
    auto page = VideoMemory(BiosDataByte(pc::BiosData::kVideoMode));
    std::copy(first, first + kPromptCells * 2,
              page.begin() + pc::CellOffset(kPromptColumn, kPromptRow));
}

void ShowAtFlashPeak(assets::Bytes picture) {
    ShowScreen(picture);
    FlashFromWhite();
    FlashToWhite();
}

}  // namespace

void StartIntroMusic() {
    MusicActive = false;
    const bool card = music::DetectAdLib();
    if (!card || !SoundEnabled) return;
    MusicActive = true;
    music::MusicStart(assets::IntroSong());
    music::MusicSetTickRoutine(true, NoTickWork);
}

void FlashToWhite() {
    for (int level = 0; level <= kFullLevel; ++level) {
        const auto v = static_cast<std::uint8_t>(level);
        SetDacEntry(0, v, v, v);
        ConsoleDelay(kFlashStep);
    }
}

void FlashFromWhite() {
    for (int level = kFullLevel; level >= 0; --level) {
        const auto v = static_cast<std::uint8_t>(level);
        SetDacEntry(0, v, v, v);
        ConsoleDelay(kFlashStep);
    }
}

void WaitEnterWithPrompt() {
    int frame = 1;
    int step = +1;  // from frame 1 up towards 16 first
    FlushKeyboard();
    for (;;) {
        WaitRetrace();
        if (frame == 0 || frame == kPromptFrames - 1) step = -step;
        frame += step;
        ShowPromptFrame(frame);
        ConsoleDelay(kPromptFrame);
        if (ConsoleKeyPressed() && ConsoleReadKey() == kKeyEnter) return;
    }
}

void RunIntro() {
    ParseOptions();
    WaitRetrace();
    ConsoleTextMode();
    if (VgaEnabled) LoadFont(assets::CustomFont());
    StartIntroMusic();
    // Captures the mode's default colours and leaves the page black.
    if (VgaEnabled) FadeOut(0);
    SetCursorShape(CursorHidden);
    ConsoleClear();
    ShowScreen(assets::IntroScreen1());
    if (VgaEnabled) {
        FadeIn(10);
        FlashToWhite();
        // Each change of picture falls at the peak of a flash, under the white.
        ShowAtFlashPeak(assets::IntroScreen2());
        ShowAtFlashPeak(assets::IntroScreen3());
        ShowAtFlashPeak(assets::IntroScreen4());
        ShowScreen(assets::IntroScreen1());
        FlashFromWhite();
    }
    WaitEnterWithPrompt();
    if (VgaEnabled) FadeOut(10);
    ConsoleClear();
}

}  // namespace app
