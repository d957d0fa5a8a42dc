// Taking the caller's line over for a run: the drop file, raw mode on a terminal line, output
// that never blocks, standard error kept off the line, the signal handlers.
#include "pc/door/run_as_door.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "pc/door/door_host.h"
#include "pc/door/drop_file.h"
#include "pc/line/line_session.h"
#include "pc/process/standard_descriptors.h"
#include "pc/shared_folder.h"

namespace pc::door {
namespace {

constexpr std::string_view kNoAnsi =
    "Sorry, this door needs ANSI graphics: please turn them on and come back.\r\n";

bool IsSocket(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Whatever a library says on standard error would land on the caller's screen when the board
// hands the door one line for all three; only a log file of the sysop's keeps it.
void SilenceStandardError() {
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode)) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
}

}  // namespace

bool DoorRequested(const std::vector<std::string>& arguments) {
    const char* term = std::getenv("TERM");
    return DropFileArgument(arguments) || (term && std::string_view(term) == "ansi-bbs");
}

int Run(Machine& machine, const std::vector<std::string>& arguments,
        const std::function<int()>& program, const std::function<std::string()>& after) {
    SilenceStandardError();
    // The board's other nodes run in the same folder, each for a caller of its own.
    pc::SetFolderShared(true);
    DoorLine caller{STDIN_FILENO, STDOUT_FILENO, false};
    if (const auto path = DropFileArgument(arguments)) {
        const auto drop = ReadDropFile(*path);
        if (drop && drop->socket >= 0) {
            // The handle must be a connection the board passed on, not any descriptor.
            if (!IsSocket(drop->socket)) {
                process::WriteAll(STDOUT_FILENO, "The drop file names no open socket.\r\n");
                return 1;
            }
            caller = {drop->socket, drop->socket, true};
        }
        if (drop && !drop->ansi) {
            process::WriteAll(caller.out_fd, kNoAnsi);
            return 1;
        }
    }
    line::LineSession session({.in_fd = caller.in_fd,
                               .out_fd = caller.out_fd,
                               .socket = caller.telnet,
                               .crash_leave = BbsWriter::LeaveSequence()});
    DoorOptions options;
    options.line = caller;
    options.line.out_fd = session.out_fd();
    options.signals = true;
    DoorHost host(machine, options);
    return line::RunOnLine(session, program,
                           [&](bool failed) { host.Finish(failed ? std::string() : after()); });
}

}  // namespace pc::door
