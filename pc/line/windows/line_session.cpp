// A line on Windows is a socket, a pipe or a console. Only a console has modes: while the run
// has it, its input gives every key as it comes (Ctrl+C too) with the terminal's sequences,
// nothing echoed, and its output takes the run's sequences; both in UTF-8. The system's timer
// ticks every millisecond meanwhile, so that the waits end on time and not up to 16 ms late.
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <timeapi.h>

#include "pc/line/line_session.h"
#include "pc/line/signals.h"

namespace pc::line {

struct Console {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    UINT code_page = 0;
    bool found = false;  // a console, whose modes were saved
};

struct LineSession::System {
    Console in, out;
};

namespace {

// What a crash puts back.
Console crash_in, crash_out;

void PutBack(const Console& in, const Console& out) {
    if (in.found) {
        SetConsoleMode(in.handle, in.mode);
        SetConsoleCP(in.code_page);
    }
    if (out.found) {
        SetConsoleMode(out.handle, out.mode);
        SetConsoleOutputCP(out.code_page);
    }
}

void UndoLineAfterCrash() {
    PutBack(crash_in, crash_out);
}

Console Find(int fd, bool input) {
    Console console;
    console.handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    console.found =
        console.handle != INVALID_HANDLE_VALUE && GetConsoleMode(console.handle, &console.mode);
    if (console.found) console.code_page = input ? GetConsoleCP() : GetConsoleOutputCP();
    return console;
}

}  // namespace

LineSession::LineSession(const LineSessionSetup& setup)
    : in_fd_(setup.in_fd), socket_(setup.socket), out_fd_(setup.out_fd), system_(new System) {
    if (!socket_) {
        system_->in = Find(in_fd_, true);
        system_->out = Find(out_fd_, false);
    }
    raw_ = system_->in.found;
    timeBeginPeriod(1);
    crash_in = system_->in;
    crash_out = system_->out;
    CrashRestore crash;
    crash.out = {out_fd_, socket_};
    crash.leave_sequence = setup.crash_leave;
    crash.undo_line = UndoLineAfterCrash;
    crash.stderr_copy = stderr_.real_fd();
    InstallSignalHandlers(crash);
    SetModes(false);
}

LineSession::~LineSession() = default;

void LineSession::SetModes(bool found) {
    const Console& in = system_->in;
    const Console& out = system_->out;
    if (found) {
        PutBack(in, out);
        return;
    }
    if (in.found) {
        SetConsoleMode(in.handle, ENABLE_VIRTUAL_TERMINAL_INPUT |
                                      (in.mode & (ENABLE_EXTENDED_FLAGS | ENABLE_INSERT_MODE)));
        SetConsoleCP(CP_UTF8);
    }
    if (out.found) {
        SetConsoleMode(out.handle, out.mode | ENABLE_PROCESSED_OUTPUT |
                                       ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                       DISABLE_NEWLINE_AUTO_RETURN);
        SetConsoleOutputCP(CP_UTF8);
    }
}

void LineSession::End(bool failed) {
    SetModes(true);
    if (system_->in.found) FlushConsoleInputBuffer(system_->in.handle);
    DisarmCrashRestore();
    // The libraries' chatter of a run that ended as runs end would only bury the page left on
    // the screen.
    stderr_.Release(failed);
    RemoveSignalHandlers();
    timeEndPeriod(1);
}

}  // namespace pc::line
