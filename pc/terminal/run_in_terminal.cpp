// Taking the terminal over for a run and giving it back: the line session, with what the
// terminal host needs to know of the terminal (its colours, erasing, size) and its job control.
#include "pc/terminal/run_in_terminal.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/line/line_session.h"
#include "pc/line/signals.h"
#include "pc/terminal/terminal_host.h"
#include "pc/terminal/terminal_system.h"

namespace pc::terminal {
namespace {

HostOptions OptionsFor(line::LineSession& session, const TerminalTraits& traits) {
    HostOptions options;
    options.colours = traits.colours;
    options.title = traits.title_stack;
    options.status_rows = MultiplexerStatusRows;
    options.erase_in_colour = traits.erases_in_colour;
    options.repeats = traits.repeats;
    options.in_fd = STDIN_FILENO;
    options.out_fd = session.out_fd();
    options.key_events = true;
    if (const std::optional<TerminalSize> size = SizeOfTerminal(options.out_fd)) {
        options.width = size->width;
        options.height = size->height;
        options.pixel_width = size->pixel_width;
        options.pixel_height = size->pixel_height;
    }
    options.signals = true;
    options.terminal_modes = [&session](bool found) { session.SetModes(found); };
    if (session.raw() && line::UnderJobControl()) options.stop_for_shell = line::StopForShell;
    return options;
}

}  // namespace

int Run(Machine& machine, const std::function<int()>& program,
        const std::function<void(bool held)>& hold_sound) {
    if (const std::string refusal = TerminalRefusal(STDOUT_FILENO); !refusal.empty()) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    const TerminalTraits traits = TraitsOfTerminal();
    const bool title = traits.title_stack;
    // A crash may come in the middle of a frame: its update is ended too.
    const std::string crash_leave =
        std::string(ScreenWriter::EndUpdate()) + ScreenWriter::LeaveSequence(title);
    // Where the system has a console, its keys come as its key events, and the window's title
    // is the program's name meanwhile.
    line::LineSession session({.in_fd = STDIN_FILENO,
                               .out_fd = STDOUT_FILENO,
                               .crash_leave = crash_leave,
                               .key_events = true,
                               .console_title = "RAVIVOZU"});
    HostOptions options = OptionsFor(session, traits);
    options.hold_sound = hold_sound;
    TerminalHost host(machine, options);
    return line::RunOnLine(session, program, [&](bool) { host.Finish(); });
}

}  // namespace pc::terminal
