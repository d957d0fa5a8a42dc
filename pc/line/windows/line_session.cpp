// A line on Windows is a socket, a pipe or a console. Only a console has modes: while the run
// has it, its input gives every key as it comes, nothing echoed, either as the terminal's
// sequences (Ctrl+C too) or as its key events (Ctrl+C and Ctrl+Break then come as the console's
// events, and so do its size's changes); its output takes the run's sequences; both in UTF-8.
// The window's title and the cursor's look are the console's too, and given back with its
// modes. The system's timer ticks every millisecond meanwhile, so that the waits end on time
// and not up to 16 ms late.
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <timeapi.h>

#include <string>

#include "pc/line/line_session.h"
#include "pc/line/signals.h"

namespace pc::line {

struct Console {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD mode = 0;
    UINT code_page = 0;
    bool found = false;  // a console, whose modes were saved
    // The output's cursor and the window's title, as found.
    CONSOLE_CURSOR_INFO cursor{};
    bool cursor_found = false;
    wchar_t title[1024] = {};
};

struct LineSession::System {
    Console in, out;
    bool key_events = false;
    std::wstring title;  // the run's, where it sets one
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
        if (out.cursor_found) SetConsoleCursorInfo(out.handle, &out.cursor);
        SetConsoleTitleW(out.title);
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
    if (!console.found) return console;
    console.code_page = input ? GetConsoleCP() : GetConsoleOutputCP();
    if (!input) {
        console.cursor_found = GetConsoleCursorInfo(console.handle, &console.cursor);
        // An empty title reads as 0 characters, as a failure does: given back as empty.
        GetConsoleTitleW(console.title, std::size(console.title));
    }
    return console;
}

std::wstring Wide(std::string_view utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return wide;
}

}  // namespace

LineSession::LineSession(const LineSessionSetup& setup)
    : in_fd_(setup.in_fd), socket_(setup.socket), out_fd_(setup.out_fd), system_(new System) {
    if (!socket_) {
        system_->in = Find(in_fd_, true);
        system_->out = Find(out_fd_, false);
    }
    system_->key_events = setup.key_events;
    system_->title = Wide(setup.console_title);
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
        // Quick edit, where it was on, stays: a candidate may copy from the window.
        const DWORD kept =
            in.mode & (ENABLE_EXTENDED_FLAGS | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE);
        SetConsoleMode(in.handle, system_->key_events
                                      ? ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT |
                                            ENABLE_EXTENDED_FLAGS | kept
                                      : ENABLE_VIRTUAL_TERMINAL_INPUT | kept);
        SetConsoleCP(CP_UTF8);
    }
    if (out.found) {
        SetConsoleMode(out.handle, out.mode | ENABLE_PROCESSED_OUTPUT |
                                       ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                       DISABLE_NEWLINE_AUTO_RETURN);
        SetConsoleOutputCP(CP_UTF8);
        if (!system_->title.empty()) SetConsoleTitleW(system_->title.c_str());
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
