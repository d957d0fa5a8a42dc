// `ravivozu.exe`: a door for the caller of a bulletin board; started in a console by anyone
// else, the window, until the console has a host of its own.
#include <io.h>

#include "pc/door/run_as_door.h"
#include "programs/entry.h"

namespace entry {

const std::string_view kProgram = "ravivozu";

int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>& args,
                    const std::function<int()>& with_sound) {
    // A board names its drop file, sets TERM=ansi-bbs, or hands its door pipes for the caller's
    // line (Synchronet's stdio doors).
    if (pc::door::DoorRequested(args) || !_isatty(0) || !_isatty(1))
        return RunAsDoor(machine, args);
    return RunInWindow(machine, with_sound);
}

}  // namespace entry
