#pragma once
// What the terminal host needs to know of the terminal it was started in, as the system tells
// it: what the terminal can do (a POSIX terminal by its terminfo entry and the environment, a
// Windows console by what a console with terminal sequences does), whether it can show the run
// at all, its size, and the rows a multiplexer takes from it. posix/ or windows/, chosen by the
// build.
#include <optional>
#include <string>

#include "pc/terminal/screen_writer.h"

namespace pc::terminal {

// What the terminal on standard output can do, decided without asking it anything.
TerminalTraits TraitsOfTerminal();

// Why the terminal on `out_fd` cannot show the run, in one line for the candidate; empty where
// it can.
std::string TerminalRefusal(int out_fd);

// The part of the terminal the candidate sees, in cells, and in pixels where the terminal tells
// it (0 where not).
struct TerminalSize {
    int width = 0, height = 0;
    int pixel_width = 0, pixel_height = 0;
};
// The size of the terminal on `fd`, none where it cannot be told.
std::optional<TerminalSize> SizeOfTerminal(int fd);

// The rows a multiplexer's status line takes from the window (tmux's), 0 where there is none.
int MultiplexerStatusRows();

}  // namespace pc::terminal
