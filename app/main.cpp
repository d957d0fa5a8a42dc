// RAVIVOZU: the membership application of Quorbel.
//
// One program, two ways to start it: `ravivozu` runs in the terminal it was started from, or in
// a window of its own when it has none (started from a desktop); `ravivozu-vga` always opens the
// window.
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/machine.h"
#include "pc/terminal/terminal_host.h"
#include "pc/window/window_host.h"

namespace {

bool InWindow() {
#ifdef RAVIVOZU_ALWAYS_WINDOW
    return true;
#else
    return !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const auto program = [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen.
        const pc::audio::AudioOutput audio(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    };
    if (InWindow()) {
        LeaveRootFolder();
        return pc::RunInWindow(machine, program);
    }
    return pc::RunInTerminal(machine, program);
}
