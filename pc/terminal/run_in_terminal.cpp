// Taking the terminal over for a run and giving it back: raw mode, the run's own output
// channel, standard error kept off the screen, the signal handlers.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"
#include "pc/line/nonblocking_output.h"
#include "pc/line/signals.h"
#include "pc/process/standard_error.h"
#include "pc/terminal/terminal_host.h"

namespace pc::terminal {
namespace {

class Session {
  public:
    Session() {
        const char* term = std::getenv("TERM");
        options_.colours = terminal::DetectColourMode([](std::string_view name) {
            const char* value = std::getenv(std::string(name).c_str());
            return std::string_view(value ? value : "");
        });
        options_.erase_in_colour =
            terminal::DetectErasesInColour(term ? term : "", std::getenv("TMUX") != nullptr);
        options_.in_fd = STDIN_FILENO;
        output_ = line::OpenNonBlockingOutput(STDOUT_FILENO);
        options_.out_fd = output_.fd;
        winsize size{};
        if (ioctl(options_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            options_.width = size.ws_col;
            options_.height = size.ws_row;
        }
        raw_ = tcgetattr(STDIN_FILENO, &saved_modes_) == 0;

        line::CrashRestore crash;
        crash.tty_fd = raw_ ? STDIN_FILENO : -1;
        crash.modes = saved_modes_;
        crash.out_fd = options_.out_fd;
        // A crash may come in the middle of a frame: its update is ended too.
        const std::string crash_leave =
            std::string(ScreenWriter::EndUpdate()) + std::string(ScreenWriter::LeaveSequence());
        crash.leave_sequence = crash_leave;
        crash.out_flags_fd = output_.own ? -1 : output_.fd;
        crash.out_flags = output_.flags;
        crash.stderr_copy = stderr_.real_fd();
        line::InstallSignalHandlers(crash);
        options_.signals = true;

        options_.terminal_modes = [this](bool found) { SetModes(found); };
        if (raw_ && line::UnderJobControl()) options_.stop_for_shell = line::StopForShell;
        SetModes(false);
    }

    void SetHoldSound(const std::function<void(bool)>& hold) { options_.hold_sound = hold; }

    const terminal::HostOptions& options() const { return options_; }

    // Gives everything back; `failed`: the run ended in an error of its own.
    void End(bool failed) {
        SetModes(true);
        // Keys typed during the run are the run's, not the shell's.
        if (raw_) tcflush(STDIN_FILENO, TCIFLUSH);
        // The handlers stay until the end, so a signal meanwhile cannot cut this short.
        line::DisarmCrashRestore();
        line::CloseNonBlockingOutput(output_);
        // What was said is shown only after a run that failed, where it may explain why; the
        // libraries' chatter of a run that ended as runs end (even by a signal) would only bury
        // the page left on the terminal.
        stderr_.Release(failed);
        line::RemoveSignalHandlers();
    }

  private:
    // Raw mode: every byte as it comes (Ctrl+C too), nothing echoed, nothing translated.
    void SetModes(bool found) {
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
        while (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0 && errno == EINTR &&
               line::EndingSignal() == 0) {
        }
    }

    terminal::HostOptions options_;
    bool raw_ = false;
    termios saved_modes_{};
    line::NonBlockingOutput output_;
    // Libraries may write to standard error while the run owns the screen.
    process::StandardErrorCapture stderr_;
};

}  // namespace

int Run(Machine& machine, const std::function<int()>& program,
        const std::function<void(bool held)>& hold_sound) {
    Session session;
    session.SetHoldSound(hold_sound);
    int code = 0;
    {
        TerminalHost host(machine, session.options());
        try {
            code = program();
        } catch (const RunEnd& end) {
            code = end.exit_code;
        } catch (...) {
            host.Finish();
            session.End(true);
            throw;
        }
        host.Finish();
    }
    session.End(false);
    return code;
}

}  // namespace pc::terminal
