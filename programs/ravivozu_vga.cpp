// `ravivozu-vga`: always in its window, never looking for a terminal.
#include "programs/entry.h"

namespace entry {

const std::string_view kProgram = "ravivozu-vga";

int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>&,
                    const std::function<int()>& with_sound) {
    return RunInWindow(machine, with_sound);
}

}  // namespace entry
