// A POSIX terminal: its terminfo entry, what the environment says of it, the multiplexer it runs
// in nearest, and its size from the terminal driver.
#include "pc/terminal/terminal_system.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "pc/terminal/terminfo.h"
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

}  // namespace

TerminalTraits TraitsOfTerminal() {
    return DetectTerminal(Variable, ReadTermCaps(Variable("TERM")),
                          InnermostMultiplexer(Variable, NearestOf));
}

// Any terminal takes the writer's sequences, or at worst shows them; the host needs nothing the
// terminal may refuse.
std::string TerminalRefusal(int) {
    return {};
}

std::optional<TerminalSize> SizeOfTerminal(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
    return TerminalSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

int MultiplexerStatusRows() {
    return TmuxStatusRows();
}

}  // namespace pc::terminal
