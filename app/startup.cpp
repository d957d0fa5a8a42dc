#include "app/startup.h"

#include "app/exit_sequence.h"
#include "app/form_file.h"
#include "app/intro.h"
#include "app/selection.h"
#include "music/music.h"
#include "pc/host.h"
#include "screen/console.h"
#include "screen/palette.h"
#include "ui/input_field.h"

namespace app {

bool VgaEnabled = true;
bool SoundEnabled = true;
bool MusicActive = false;

namespace {
std::vector<std::string> command_line;

std::string UpperCopy(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
}  // namespace

void SetCommandLine(std::vector<std::string> args) {
    command_line = std::move(args);
}

Options OptionsOf(const std::vector<std::string>& args) {
    Options options;
    for (const std::string& arg : args) {
        const std::string upper = UpperCopy(arg);
        if (upper == "NOVGA") options.vga = false;
        if (upper == "NOSOUND") options.sound = false;
    }
    return options;
}

void ParseOptions() {
    const Options options = OptionsOf(command_line);
    VgaEnabled = options.vga;
    SoundEnabled = options.sound;
}

int RunProgram(std::vector<std::string> args) {
    // Process-wide state starts out as at the program's start on every run: both options on, no
    // music playing, no form, no palette saved.
    VgaEnabled = true;
    SoundEnabled = true;
    MusicActive = false;
    ResetFormFileState();
    screen::ResetPalette();
    SetCommandLine(std::move(args));
    try {
        screen::ConsoleStartUp();
        ui::ResetSpinner();
        RunIntro();
        RunApplication();
        RunExit();
    } catch (const pc::RunEnd& end) {
        music::MusicStop();
        return end.exit_code;
    }
    return 0;
}

}  // namespace app
