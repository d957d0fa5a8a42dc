// Taking the terminal over for a run and giving it back: the line session, with what the
// terminal host needs to know of the terminal (its colours, erasing, size) and its job control.
#include "pc/terminal/run_in_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/line/line_session.h"
#include "pc/line/signals.h"
#include "pc/terminal/terminal_host.h"
#include "pc/terminal/tmux_status.h"

namespace pc::terminal {
namespace {

std::string_view Variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? value : "";
}

// Up the chain of parents from this process, as /proc tells it.
long NearestOf(const std::vector<long>& pids) {
    long pid = getppid();
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (std::find(pids.begin(), pids.end(), pid) != pids.end()) return pid;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return 0;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        char state;
        if (!(rest >> state >> pid)) return 0;
    }
    return 0;
}

TerminalTraits Traits() {
    return DetectTerminal(Variable, ReadTermCaps(Variable("TERM")),
                          InnermostMultiplexer(Variable, NearestOf));
}

HostOptions OptionsFor(line::LineSession& session, const TerminalTraits& traits) {
    HostOptions options;
    options.colours = traits.colours;
    options.title = traits.title_stack;
    options.status_rows = TmuxStatusRows;
    options.erase_in_colour = traits.erases_in_colour;
    options.repeats = traits.repeats;
    options.in_fd = STDIN_FILENO;
    options.out_fd = session.out_fd();
    winsize size{};
    if (ioctl(options.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        options.width = size.ws_col;
        options.height = size.ws_row;
        options.pixel_width = size.ws_xpixel;
        options.pixel_height = size.ws_ypixel;
    }
    options.signals = true;
    options.terminal_modes = [&session](bool found) { session.SetModes(found); };
    if (session.raw() && line::UnderJobControl()) options.stop_for_shell = line::StopForShell;
    return options;
}

}  // namespace

int Run(Machine& machine, const std::function<int()>& program,
        const std::function<void(bool held)>& hold_sound) {
    const TerminalTraits traits = Traits();
    const bool title = traits.title_stack;
    // A crash may come in the middle of a frame: its update is ended too.
    const std::string crash_leave =
        std::string(ScreenWriter::EndUpdate()) + ScreenWriter::LeaveSequence(title);
    line::LineSession session(
        {.in_fd = STDIN_FILENO, .out_fd = STDOUT_FILENO, .crash_leave = crash_leave});
    HostOptions options = OptionsFor(session, traits);
    options.hold_sound = hold_sound;
    TerminalHost host(machine, options);
    return line::RunOnLine(session, program, [&](bool) { host.Finish(); });
}

}  // namespace pc::terminal
