/*
 * Obtains a descriptor whose writes do not block and records how to undo that: close an own one,
 * or restore a shared one's flags.
 */
#include "pc/line/posix/nonblocking_output.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc::line {

NonBlockingOutput OpenNonBlockingOutput(int fd) {
    NonBlockingOutput output{fd, false, 0};
    if (isatty(fd)) {
        if (const char* name = ttyname(fd)) {
            const int own = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (own >= 0) return {own, true, 0};
        }
    }
    // Also reached when the terminal has no name or cannot be opened by it.
    output.flags = fcntl(fd, F_GETFL);
    if (output.flags != -1)
        fcntl(fd, F_SETFL, output.flags | O_NONBLOCK);
    else
        output.flags = 0;
    return output;
}

void CloseNonBlockingOutput(const NonBlockingOutput& output) {
    if (output.own)
        close(output.fd);
    else
        fcntl(output.fd, F_SETFL, output.flags);
}

}  // namespace pc::line
