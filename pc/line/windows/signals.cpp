// Windows has no signals for a console program to answer but the console's control events,
// which come on a thread of their own: Ctrl+C and Ctrl+Break are the break, as the interrupt is
// on POSIX; closing the console, logging off and shutting down end the run. A console's size
// changes come among its input events and are passed on here, as SIGWINCH is on POSIX. A crash
// (an unhandled exception) gives the line back before the process ends.
#include "pc/line/signals.h"

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

#include "pc/line/windows/console_events.h"

namespace pc::line {
namespace {

// How long a console being closed waits for the run to give the line back; the system ends the
// process after five seconds whatever it does.
constexpr DWORD kMostWaitAtClose = 4000;

std::atomic<int> ending_signal{0};
struct Counted {
    std::atomic<int> came{0};
    int taken = 0;
    bool Take() {
        const int now = came;
        const bool any = now != taken;
        taken = now;
        return any;
    }
};
Counted interrupts, resizes;
HANDLE wake = nullptr;        // auto reset: set when an event has come
HANDLE given_back = nullptr;  // manual reset: set once the handlers are removed

CrashRestore crash;
char leave_copy[128];
std::size_t leave_length = 0;
std::atomic<bool> crash_armed{false};
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
bool installed = false;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            ++interrupts.came;
            SetEvent(wake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            int none = 0;
            ending_signal.compare_exchange_strong(none, SIGTERM);
            SetEvent(wake);
            // The process ends once this returns: the run gives the line back first.
            WaitForSingleObject(given_back, kMostWaitAtClose);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    if (crash_armed.exchange(false)) {
        if (crash.out.fd >= 0 && leave_length > 0) {
            if (crash.out.socket)
                send(static_cast<SOCKET>(static_cast<unsigned>(crash.out.fd)), leave_copy,
                     static_cast<int>(leave_length), 0);
            else
                _write(crash.out.fd, leave_copy, static_cast<unsigned>(leave_length));
        }
        if (crash.undo_line) crash.undo_line();
        if (crash.stderr_copy >= 0) _dup2(crash.stderr_copy, 2);
    }
    return previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallSignalHandlers(const CrashRestore& restore) {
    if (installed) RemoveSignalHandlers();
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    given_back = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    crash = restore;
    leave_length = std::min(restore.leave_sequence.size(), sizeof leave_copy);
    if (leave_length > 0) std::memcpy(leave_copy, restore.leave_sequence.data(), leave_length);
    crash.leave_sequence = {};
    crash_armed = true;
    ending_signal = 0;
    interrupts.taken = interrupts.came;
    resizes.taken = resizes.came;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    previous_filter = SetUnhandledExceptionFilter(OnCrash);
    installed = true;
}

void DisarmCrashRestore() {
    crash_armed = false;
}

void RemoveSignalHandlers() {
    if (!installed) return;
    crash_armed = false;
    SetUnhandledExceptionFilter(previous_filter);
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    SetEvent(given_back);
    // A handler still waiting for the line to be given back has the event until it returns;
    // the handles go with the process.
    wake = nullptr;
    given_back = nullptr;
    ending_signal = 0;
    installed = false;
}

std::intptr_t SignalWake() {
    return wake ? reinterpret_cast<std::intptr_t>(wake) : -1;
}

void DrainSignalWake() {
    if (wake) ResetEvent(wake);
}

int EndingSignal() {
    return ending_signal;
}

bool TakeInterrupt() {
    return interrupts.Take();
}

void NoteConsoleResize() {
    ++resizes.came;
    if (wake) SetEvent(wake);
}
bool TakeResize() {
    return resizes.Take();
}

// A console has no job control.
bool TakeStop() {
    return false;
}
bool TakeContinue() {
    return false;
}

bool UnderJobControl() {
    return false;
}

void StopForShell() {}

void StopAsAsked() {}

void GiveBackWithoutStopping() {}

}  // namespace pc::line
