// `ravivozu`: in the terminal it was started from, in its window when it has none, or as a door.
#include <unistd.h>

#include <cstdlib>

#include "pc/audio/audio_output.h"
#include "pc/door/run_as_door.h"
#include "pc/terminal/run_in_terminal.h"
#include "programs/entry.h"

namespace entry {
namespace {

enum class HostChoice { kTerminal, kWindow, kDoor };

// A board names its drop file or sets TERM=ansi-bbs for its doors, and a DISPLAY it passes on
// is the server's, not the caller's. Started without a terminal, the program opens its window,
// as from a desktop; with no display either (a door on a serial line or a socket) it is a door.
HostChoice ChooseHost(const std::vector<std::string>& args) {
    if (pc::door::DoorRequested(args)) return HostChoice::kDoor;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return HostChoice::kTerminal;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER"))
        return HostChoice::kWindow;
    return HostChoice::kDoor;
}

}  // namespace

const std::string_view kProgram = "ravivozu";

int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>& args,
                    const std::function<int()>& with_sound) {
    switch (ChooseHost(args)) {
        case HostChoice::kDoor:
            return RunAsDoor(machine, args);
        case HostChoice::kWindow:
            return RunInWindow(machine, with_sound);
        case HostChoice::kTerminal:
            break;
    }
    const int code = pc::terminal::Run(machine, with_sound, pc::audio::AudioOutput::Hold);
    PrintUnsavedForm();
    return code;
}

}  // namespace entry
