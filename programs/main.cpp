// RAVIVOZU: the membership application of Quorbel.
//
// One program, two ways to start it: `ravivozu` runs in the terminal it was started from, in
// a window of its own when it has none (started from a desktop), or as a door for the caller of
// a bulletin board; `ravivozu-vga` always opens the window. (The browser page starts the same
// run from page.cpp.)

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/door/run_as_door.h"
#include "pc/machine.h"
#include "pc/process/standard_descriptors.h"
#include "pc/terminal/run_in_terminal.h"
#include "pc/window/run_in_window.h"

namespace {

#ifdef RAVIVOZU_ALWAYS_WINDOW
constexpr std::string_view kProgram = "ravivozu-vga";
#else
constexpr std::string_view kProgram = "ravivozu";
#endif

// `--help` or `--version` is answered on standard output before anything of a run is made:
// no terminal taken over, no window, no sound device. A text that could not be written all
// (a closed or full output) fails the command, so a script that reads it can tell.
int Answer(app::AboutRequest request) {
    const std::string text =
        request == app::AboutRequest::kHelp ? app::HelpText(kProgram) : app::VersionText(kProgram);
    if (pc::process::WriteAll(STDOUT_FILENO, text)) return 0;
    const std::string problem = std::string(kProgram) + ": cannot write to standard output\n";
    pc::process::WriteAll(STDERR_FILENO, problem);
    return 1;
}

enum class HostChoice { kTerminal, kWindow, kDoor };

// A board names its drop file or sets TERM=ansi-bbs for its doors, and a DISPLAY it passes on
// is the server's, not the caller's. Started without a terminal, the program opens its window,
// as from a desktop; with no display either (a door on a serial line or a socket) it is a door.
HostChoice ChooseHost([[maybe_unused]] const std::vector<std::string>& args) {
#ifdef RAVIVOZU_ALWAYS_WINDOW
    return HostChoice::kWindow;
#else
    if (pc::door::DoorRequested(args)) return HostChoice::kDoor;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return HostChoice::kTerminal;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER"))
        return HostChoice::kWindow;
    return HostChoice::kDoor;
#endif
}

// The form file goes to the current folder. Desktops start programs in the home folder; one
// started at the root, where nobody may write, writes its form in the home folder instead.
void LeaveRootFolder() {
    char cwd[2];
    if (!getcwd(cwd, sizeof cwd) || std::string_view(cwd) != "/") return;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        if (chdir(user->pw_dir) != 0) return;
}

// A form that could not be saved is printed once the screen is the shell's again, so that the
// candidate's answers are not lost.
void PrintUnsavedForm() {
    if (!app::FormWriteFailed()) return;
    pc::process::WriteAll(STDOUT_FILENO, app::FormText());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Before the descriptors are filled in, so that a closed standard output is not taken for
    // /dev/null and `--version >&-` fails as it should.
    if (const app::AboutRequest request = app::AboutRequested(args);
        request != app::AboutRequest::kNone)
        return Answer(request);
    pc::process::OccupyStandardDescriptors();
    // A file-size limit (a full disk by quota, `ulimit -f`) must fail the write that reaches it,
    // which the form file reports, rather than kill the run with the terminal left raw.
    signal(SIGXFSZ, SIG_IGN);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const auto program = [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen;
        // not at all for a run that plays no music, which then has no card, as without a device.
        std::optional<pc::audio::AudioOutput> audio;
        if (app::OptionsOf(args).sound) audio.emplace(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    };
    int code;
    switch (ChooseHost(args)) {
        case HostChoice::kDoor:
            // The server's sound card is not the caller's: a door has no card to find. A form
            // that could not be saved goes to the caller after the run.
            return pc::door::Run(
                machine, args, [&] { return app::RunProgram(args); },
                [] { return std::string(app::FormWriteFailed() ? app::FormBytes() : ""); });
        case HostChoice::kWindow:
            LeaveRootFolder();
            code = pc::window::Run(machine, program);
            break;
        case HostChoice::kTerminal:
            code = pc::terminal::Run(machine, program, pc::audio::AudioOutput::Hold);
            break;
    }
    PrintUnsavedForm();
    return code;
}
