#include "pc/window/run_in_window.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "pc/process/standard_error.h"
#include "pc/window/window_host.h"

namespace pc::window {

int Run(Machine& machine, const std::function<int()>& program) {
    // Started from a terminal, the window would leave the libraries' chatter there (an audio
    // library with no sound card says so at length); it is shown only when the run failed.
    process::StandardErrorCapture chatter;
    std::optional<WindowHost> host;
    try {
        host.emplace(machine);
    } catch (const std::runtime_error& failure) {
        chatter.Release(true);
        std::fprintf(stderr, "ravivozu: %s\n", failure.what());
        return 1;
    }
    machine.host = &*host;
    int code = 0;
    try {
        code = program();
        if (!host->closed()) host->HoldUntilKeyOrClose();
    } catch (...) {
        machine.host = nullptr;
        host.reset();
        chatter.Release(true);
        throw;
    }
    machine.host = nullptr;
    // Closing the window and the video driver may still have something to say.
    host.reset();
    return code;
}

}  // namespace pc::window
