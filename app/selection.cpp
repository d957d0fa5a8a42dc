#include "app/selection.h"

#include <algorithm>

#include "app/questionnaire.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "music/music.h"
#include "pc/machine.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "screen/video.h"

namespace app {

ui::MenuRecord ApplicationMenu;

namespace {

using namespace screen;

constexpr unsigned kSongFadeHeard = 3000;  // ms of the intro song's fade before the form song

struct MenuItem {
    const char* text;
    std::uint8_t x, y;
};
// In kind order: item n is ApplicationKind n. They cover the picture's own lettering of the
// four choices on its bottom row.
constexpr MenuItem kKindItems[] = {
    {" APPLY AS CODER ", 5, 25},
    {" APPLY AS DISTSITE ", 22, 25},
    {" APPLY AS ARTIST ", 42, 25},
    {" APPLY AS WRITER ", 60, 25},
};

void FillApplicationMenu() {
    ApplicationMenu = {};
    for (std::size_t i = 0; i < std::size(kKindItems); ++i) {
        ApplicationMenu.Items[i] = kKindItems[i].text;
        ApplicationMenu.ItemX[i] = kKindItems[i].x;
        ApplicationMenu.ItemY[i] = kKindItems[i].y;
    }
    ApplicationMenu.Count = std::size(kKindItems);
    ApplicationMenu.HighlightAttr = 0x1F;  // bright white on blue
    ApplicationMenu.NormalAttr = 0x08;     // dark grey on black
}

void ChangeToFormSong() {
    if (!MusicActive) return;
    music::MusicFade();
    ConsoleDelay(kSongFadeHeard);
    music::MusicStop();
    music::MusicStart(assets::FormSong());
}

}  // namespace

ApplicationKind ChooseApplicationKind() {
    FillApplicationMenu();
    std::uint8_t choice = 1;
    WaitRetrace();
    ConsoleClear();
    // Drawn on black, then faded in.
    if (VgaEnabled) SetPaletteLevel(0);
    ShowScreen(assets::MenuScreen());
    if (VgaEnabled) FadeIn(10);
    // Keys typed before the menu was ready, and behind the choosing key, do not count.
    FlushKeyboard();
    ui::RunMenu(ApplicationMenu, choice);
    FlushKeyboard();
    if (VgaEnabled) FadeOut(10);
    return static_cast<ApplicationKind>(choice);
}

void ShowFormScreen() {
    ConsoleTextMode();
    auto page = VideoMemory(BiosDataByte(pc::BiosData::kVideoMode));
    std::fill(page.begin(), page.end(), 0x00);
    if (VgaEnabled) LoadFont(assets::CustomFont());
    SetCursorShape(CursorHidden);
    ShowScreen(assets::FormScreen());
    if (VgaEnabled) FadeIn(10);
}

void RunApplication() {
    const ApplicationKind kind = ChooseApplicationKind();
    if (kind == Cancelled) {
        WaitRetrace();
        ConsoleClear();
        WaitRetrace();
        // The colours come back on the emptied page.
        if (VgaEnabled) SetPaletteLevel(63);
        return;
    }
    ChangeToFormSong();
    CreateFormFile(kind);
    ShowFormScreen();
    const ui::BoundedString abbreviation = RunQuestionnaire(kind);
    FinishFormFile(abbreviation);
}

}  // namespace app
