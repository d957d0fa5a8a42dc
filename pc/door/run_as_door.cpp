// Taking the caller's line over for a run: the drop file, raw mode on a terminal line, output
// that never blocks, standard error kept off the line, the signal handlers.
#include "pc/door/run_as_door.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "pc/door/door_host.h"
#include "pc/door/drop_file.h"
#include "pc/line/nonblocking_output.h"
#include "pc/line/signals.h"
#include "pc/process/standard_descriptors.h"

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

class Session {
  public:
    explicit Session(const DoorLine& line) {
        options_.line = line;
        raw_ = tcgetattr(line.in_fd, &saved_modes_) == 0;
        if (line.telnet) {
            output_.fd = line.out_fd;  // written with send(), which needs no flag
        } else {
            output_ = line::OpenNonBlockingOutput(line.out_fd);
            options_.line.out_fd = output_.fd;
        }
        line::CrashRestore crash;
        crash.tty_fd = raw_ ? line.in_fd : -1;
        crash.modes = saved_modes_;
        crash.out_fd = options_.line.out_fd;
        crash.leave_sequence = BbsWriter::LeaveSequence();
        crash.out_flags_fd = output_.own || line.telnet ? -1 : output_.fd;
        crash.out_flags = output_.flags;
        line::InstallSignalHandlers(crash);
        options_.signals = true;
        if (raw_) {
            // Every byte as it comes (Ctrl+C too), nothing echoed, nothing translated.
            termios modes = saved_modes_;
            cfmakeraw(&modes);
            modes.c_cc[VMIN] = 1;
            modes.c_cc[VTIME] = 0;
            tcsetattr(line.in_fd, TCSANOW, &modes);
        }
    }

    const DoorOptions& options() const { return options_; }

    void End() {
        if (raw_) tcsetattr(options_.line.in_fd, TCSANOW, &saved_modes_);
        line::DisarmCrashRestore();
        if (!options_.line.telnet) line::CloseNonBlockingOutput(output_);
        line::RemoveSignalHandlers();
    }

  private:
    DoorOptions options_;
    bool raw_ = false;
    termios saved_modes_{};
    line::NonBlockingOutput output_;
};

}  // namespace

bool DoorRequested(const std::vector<std::string>& arguments) {
    const char* term = std::getenv("TERM");
    return DropFileArgument(arguments) || (term && std::string_view(term) == "ansi-bbs");
}

int Run(Machine& machine, const std::vector<std::string>& arguments,
        const std::function<int()>& program, const std::function<std::string()>& after) {
    SilenceStandardError();
    DoorLine line{STDIN_FILENO, STDOUT_FILENO, false};
    if (const auto path = DropFileArgument(arguments)) {
        const auto drop = ReadDropFile(*path);
        if (drop && drop->socket >= 0) {
            // The handle must be a connection the board passed on, not any descriptor.
            if (!IsSocket(drop->socket)) {
                process::WriteAll(STDOUT_FILENO, "The drop file names no open socket.\r\n");
                return 1;
            }
            line = {drop->socket, drop->socket, true};
        }
        if (drop && !drop->ansi) {
            process::WriteAll(line.out_fd, kNoAnsi);
            return 1;
        }
    }
    Session session(line);
    int code = 0;
    {
        DoorHost host(machine, session.options());
        try {
            code = program();
        } catch (const RunEnd& end) {
            code = end.exit_code;
        } catch (...) {
            host.Finish();
            session.End();
            throw;
        }
        host.Finish(after());
    }
    session.End();
    return code;
}

}  // namespace pc::door
