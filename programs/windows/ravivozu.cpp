// `ravivozu.exe`: in the console it was started from (Windows Terminal, the classic console, or
// the one Windows opens for it), or as a door for the caller of a bulletin board.
#include <io.h>

#include "pc/audio/audio_output.h"
#include "pc/door/run_as_door.h"
#include "pc/terminal/run_in_terminal.h"
#include "programs/entry.h"

namespace entry {

const std::string_view kProgram = "ravivozu";

int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>& args,
                    const std::function<int()>& with_sound) {
    // A board names its drop file, sets TERM=ansi-bbs, or hands its door pipes for the caller's
    // line (Synchronet's stdio doors).
    if (pc::door::DoorRequested(args) || !_isatty(0) || !_isatty(1))
        return RunAsDoor(machine, args);
    const int code = pc::terminal::Run(machine, with_sound, pc::audio::AudioOutput::Hold);
    PrintUnsavedForm();
    return code;
}

}  // namespace entry
