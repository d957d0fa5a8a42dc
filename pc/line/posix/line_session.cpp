#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "pc/line/line_session.h"
#include "pc/line/posix/nonblocking_output.h"
#include "pc/line/signals.h"

namespace pc::line {

struct LineSession::System {
    termios saved_modes{};
    NonBlockingOutput output;
};

namespace {

// What a crash puts back: fixed storage, read from the signal handler.
int crash_tty_fd = -1;
termios crash_modes{};
int crash_flags_fd = -1, crash_flags = 0;

void UndoLineAfterCrash() {
    if (crash_tty_fd >= 0) tcsetattr(crash_tty_fd, TCSANOW, &crash_modes);
    if (crash_flags_fd >= 0) fcntl(crash_flags_fd, F_SETFL, crash_flags);
}

}  // namespace

LineSession::LineSession(const LineSessionSetup& setup)
    : in_fd_(setup.in_fd), socket_(setup.socket), system_(new System) {
    NonBlockingOutput& output = system_->output;
    if (socket_)
        output.fd = setup.out_fd;
    else
        output = OpenNonBlockingOutput(setup.out_fd);
    out_fd_ = output.fd;
    raw_ = tcgetattr(in_fd_, &system_->saved_modes) == 0;

    crash_tty_fd = raw_ ? in_fd_ : -1;
    crash_modes = system_->saved_modes;
    crash_flags_fd = output.own || socket_ ? -1 : output.fd;
    crash_flags = output.flags;
    CrashRestore crash;
    crash.out = {output.fd, socket_};
    crash.leave_sequence = setup.crash_leave;
    crash.undo_line = UndoLineAfterCrash;
    crash.stderr_copy = stderr_.real_fd();
    InstallSignalHandlers(crash);
    SetModes(false);
}

LineSession::~LineSession() = default;

void LineSession::SetModes(bool found) {
    if (!raw_) return;
    termios modes = system_->saved_modes;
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
    if (!socket_) CloseNonBlockingOutput(system_->output);
    // The libraries' chatter of a run that ended as runs end (even by a signal) would only bury
    // the page left on the screen.
    stderr_.Release(failed);
    RemoveSignalHandlers();
}

}  // namespace pc::line
