/*
 * Closes a run on screen and ends it by throwing pc::RunEnd. RunExit drives the steps in order:
 * picture, fade, credits, exit code; VgaEnabled and MusicActive decide which palette and music
 * steps take place. The form must be finished beforehand, since the credits and the exit code read
 * its state.
 */
#include "app/exit_sequence.h"

#include <string_view>

#include "app/form_file.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "music/music.h"
#include "pc/host.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "screen/video.h"

namespace app {

namespace {

using namespace screen;

// Code page 437; FEh is the small square that opens each line.
constexpr std::string_view kCredits[] = {
    " \xFE Thanx for Using RAVIVOZU;",
    " \xFE 100% Hand-Coded by Silent_Lantern [QRB];",
    " \xFE ANSI Made by Brimox [QRB];",
    " \xFE Quorbel ASCII Logo Made by Dusk Reel [VeLD];",
    " \xFE [Press Enter] Prompt made by GlintMarrow [KaLYPo]",
};
constexpr std::string_view kReminderBeforeName = " \xFE Don't forget to send your form (";
constexpr std::string_view kReminderAfterName = ") w/ your sample work...";
constexpr std::string_view kLastLine = " \xFE Quitting ya' back to DOS. ";

constexpr unsigned kExitPictureShown = 2500;  // ms
constexpr unsigned kMusicFadeHeard = 2000;    // ms
constexpr unsigned kCreditsShown = 1500;      // ms

void ShowExitPicture() {
    WaitRetrace();
    // The colours go to black before the picture is put up, so that it first becomes visible
    // through FadeIn.
    if (VgaEnabled) SetPaletteLevel(0);
    WaitRetrace();
    ShowScreen(assets::ExitScreen());
    if (VgaEnabled) {
        FadeIn(5);
        ConsoleDelay(kExitPictureShown);
    }
    WaitRetrace();
    if (VgaEnabled) FadeOut(50);
}

void WriteCredits() {
    for (std::string_view line : kCredits) ConsoleWriteLine(line);
    // A failure takes the reminder's place. A form discarded for want of an abbreviation meets
    // neither condition, so the last line follows the credits directly.
    if (FormWriteFailed()) {
        ConsoleWriteLine(FormFailureLine());
    } else if (FormKept) {
        ConsoleWrite(kReminderBeforeName);
        ConsoleWrite(KeptFormName());
        ConsoleWriteLine(kReminderAfterName);
    }
    ConsoleWriteLine(kLastLine);
}

}  // namespace

void FadeAllOut() {
    if (MusicActive) music::MusicFade();
    // Waited even with no music: without VGA this is the only ConsoleDelay that holds the exit
    // picture.
    ConsoleDelay(kMusicFadeHeard);
    if (VgaEnabled) {
        FadeOut(10);
        SetPaletteLevel(0);
    }
    if (MusicActive) music::MusicStop();
}

void RunExit() {
    if (VgaEnabled) FadeOut(10);
    ConsoleTextMode();
    ConsoleClear();
    SetCursorShape(CursorHidden);
    ShowExitPicture();
    FadeAllOut();

    WaitRetrace();
    ConsoleTextMode();
    ConsoleClear();
    WaitRetrace();
    // Black while the credits are written, so they appear whole.
    if (VgaEnabled) FadeOut(1);
    WriteCredits();
    if (VgaEnabled) FadeIn(10);
    SetCursorShape(CursorVisible);
    ConsoleDelay(kCreditsShown);
    SetBlink(true);
    // Keys typed during the exit must not reach the command shell.
    FlushKeyboard();
    // A discarded form gives 0 even if writing it failed, because FormWriteFailed leaves it out.
    throw pc::RunEnd{FormWriteFailed() ? 1 : 0};
}

}  // namespace app
