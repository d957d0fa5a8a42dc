// RAVIVOZU: the membership application of Quorbel.
//
// One program, two ways to start it: `ravivozu` runs in the terminal it was started from, or in
// a window of its own when it has none (started from a desktop); `ravivozu-vga` always opens the
// window.
#include <errno.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/machine.h"
#include "pc/standard_descriptors.h"
#include "pc/terminal/terminal_host.h"
#include "pc/window/window_host.h"

namespace {

// Started without a terminal, the program opens its window, as from a desktop. With no display
// either (a door program on a serial line or a socket) it speaks to its standard input and
// output as to a terminal.
bool InWindow() {
#ifdef RAVIVOZU_ALWAYS_WINDOW
    return true;
#else
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return false;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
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
    const std::string text = app::FormText();
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    pc::OccupyStandardDescriptors();
    // A file-size limit (a full disk by quota, `ulimit -f`) must fail the write that reaches it,
    // which the form file reports, rather than kill the run with the terminal left raw.
    signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const auto program = [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen.
        const pc::audio::AudioOutput audio(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    };
    int code;
    if (InWindow()) {
        LeaveRootFolder();
        code = pc::RunInWindow(machine, program);
    } else {
        code = pc::RunInTerminal(machine, program);
    }
    PrintUnsavedForm();
    return code;
}
