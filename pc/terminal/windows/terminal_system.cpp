// A Windows console, in Windows Terminal or the classic console (Windows 10 1809 and later):
// both take the writer's sequences once asked to, in 24-bit colour, with an alternate screen and
// erasing in the current colours; neither keeps a stack of titles (the line session gives the
// window's title back itself) nor repeats a glyph in the classic console. A console older than
// Windows 10 refuses the sequences and would show them as text.
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include "pc/terminal/terminal_system.h"

namespace pc::terminal {
namespace {

HANDLE ConsoleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

TerminalTraits TraitsOfTerminal() {
    TerminalTraits traits;
    traits.colours = ColourMode::kTrueColour;
    traits.title_stack = false;
    traits.erases_in_colour = true;
    traits.repeats = false;
    return traits;
}

// The console is asked for the sequences as the line session will ask for them, and left as it
// was: the session takes it over after this.
std::string TerminalRefusal(int out_fd) {
    const HANDLE console = ConsoleOf(out_fd);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) return {};
    if (!SetConsoleMode(console,
                        mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        return "ravivozu: this console cannot show the program (it needs Windows 10 or later);"
               " start ravivozu-vga.exe for the program in a window of its own";
    SetConsoleMode(console, mode);
    return {};
}

// The window onto the console's buffer; a console does not tell its pixels.
std::optional<TerminalSize> SizeOfTerminal(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(ConsoleOf(fd), &info)) return {};
    const TerminalSize size{info.srWindow.Right - info.srWindow.Left + 1,
                            info.srWindow.Bottom - info.srWindow.Top + 1};
    if (size.width <= 0 || size.height <= 0) return {};
    return size;
}

int MultiplexerStatusRows() {
    return 0;
}

}  // namespace pc::terminal
