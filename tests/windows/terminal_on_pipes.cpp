// The program on the terminal host as ravivozu.exe runs it in a console (the console's traits,
// the same writer, the same output channel and its WriteFile), with the console's two ends
// handed over as pipes: the keys come as a terminal's bytes on standard input, and the bytes
// the host writes leave on standard output for a test to read through its model of the screen.
// Wine's console shows terminal sequences as text, so the console itself cannot be read back.
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/terminal/terminal_host.h"
#include "pc/terminal/terminal_system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const pc::terminal::TerminalTraits traits = pc::terminal::TraitsOfTerminal();
    pc::terminal::HostOptions options;
    options.colours = traits.colours;
    options.title = traits.title_stack;
    options.erase_in_colour = traits.erases_in_colour;
    options.repeats = traits.repeats;
    options.in_fd = 0;
    options.out_fd = 1;
    pc::terminal::TerminalHost host(machine, options);
    int code = 0;
    try {
        code = app::RunProgram(args);
    } catch (const pc::RunEnd& end) {
        code = end.exit_code;
    }
    host.Finish();
    return code;
}
