/*
 * Holds the run switches and takes the program through one run: reset, command line, console,
 * intro, application, exit. A pc::RunEnd thrown in one of these phases ends the run early and
 * supplies the exit code.
 */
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

// Changes only a to z, whatever the locale.
std::string UpperCopy(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
}  // namespace

void SetCommandLine(std::vector<std::string> args) {
    command_line = std::move(args);
}

// Only whole words count, in either case: "NoVga" turns the VGA off, "/NOVGA" does nothing.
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

void ResetProgramState() {
    VgaEnabled = true;
    SoundEnabled = true;
    MusicActive = false;
    command_line.clear();
    ResetFormFileState();
    screen::ResetPalette();
    ui::ResetSpinner();
}

int RunProgram(std::vector<std::string> args) {
    // Has to come before SetCommandLine, because the reset empties the command line.
    ResetProgramState();
    SetCommandLine(std::move(args));
    try {
        screen::ConsoleStartUp();
        RunIntro();
        RunApplication();
        RunExit();
    } catch (const pc::RunEnd& end) {
        // An early end can come while a song is playing.
        music::MusicStop();
        return end.exit_code;
    }
    return 0;
}

}  // namespace app
