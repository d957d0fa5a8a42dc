// The run as a door, for both systems' `ravivozu`.
#include <string>

#include "app/form_file.h"
#include "app/startup.h"
#include "pc/door/run_as_door.h"
#include "programs/entry.h"

namespace entry {

int RunAsDoor(pc::Machine& machine, const std::vector<std::string>& args) {
    // The server's sound card is not the caller's: a door has no card to find. A form that
    // could not be saved goes to the caller after the run.
    return pc::door::Run(
        machine, args, [&] { return app::RunProgram(args); },
        [] { return std::string(app::FormWriteFailed() ? app::FormBytes() : ""); });
}

}  // namespace entry
