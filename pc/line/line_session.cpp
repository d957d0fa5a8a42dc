#include "pc/line/line_session.h"

#include <cerrno>

#include "pc/host.h"
#include "pc/line/signals.h"

namespace pc::line {

LineSession::LineSession(const LineSessionSetup& setup)
    : in_fd_(setup.in_fd), socket_(setup.socket) {
    if (socket_)
        output_.fd = setup.out_fd;
    else
        output_ = OpenNonBlockingOutput(setup.out_fd);
    raw_ = tcgetattr(in_fd_, &saved_modes_) == 0;

    CrashRestore crash;
    crash.tty_fd = raw_ ? in_fd_ : -1;
    crash.modes = saved_modes_;
    crash.out_fd = output_.fd;
    crash.leave_sequence = setup.crash_leave;
    crash.out_flags_fd = output_.own || socket_ ? -1 : output_.fd;
    crash.out_flags = output_.flags;
    crash.stderr_copy = stderr_.real_fd();
    InstallSignalHandlers(crash);
    SetModes(false);
}

void LineSession::SetModes(bool found) {
    if (!raw_) return;
    termios modes = saved_modes_;
    if (!found) {
        cfmakeraw(&modes);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
    }
    // From the background of its terminal the change stops the run until the shell gives it
    // the terminal (fg), and then comes back interrupted by the continue: it is made again,
    // unless the run was told to end meanwhile.
    while (tcsetattr(in_fd_, TCSANOW, &modes) != 0 && errno == EINTR && EndingSignal() == 0) {
    }
}

void LineSession::End(bool failed) {
    SetModes(true);
    if (raw_) tcflush(in_fd_, TCIFLUSH);
    DisarmCrashRestore();
    if (!socket_) CloseNonBlockingOutput(output_);
    // The libraries' chatter of a run that ended as runs end (even by a signal) would only bury
    // the page left on the screen.
    stderr_.Release(failed);
    RemoveSignalHandlers();
}

int RunOnLine(LineSession& session, const std::function<int()>& program,
              const std::function<void(bool failed)>& finish) {
    int code = 0;
    try {
        code = program();
    } catch (const RunEnd& end) {
        code = end.exit_code;
    } catch (...) {
        finish(true);
        session.End(true);
        throw;
    }
    finish(false);
    session.End(false);
    return code;
}

}  // namespace pc::line
