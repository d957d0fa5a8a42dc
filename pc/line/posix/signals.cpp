/*
 * Turns signals into notes for the host: handlers store the ending signal or raise a counter, then
 * write a byte to a pipe that wakes the wait. The host reads the notes afterwards through
 * EndingSignal and the Take functions. Crash signals instead undo the line inside the handler,
 * from copies made at installation. Removal comes last, as it closes the pipe and forgets the
 * ending signal.
 */
#include "pc/line/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace pc::line {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kOtherSignals[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE};

volatile sig_atomic_t ending_signal = 0;
// Signals counted by their handlers, and how many of each the host has taken.
struct Counted {
    volatile sig_atomic_t came = 0;
    sig_atomic_t taken = 0;
    // Several arrivals between calls give one true: with came 3 and taken 1, taken becomes 3 and
    // the next call gives false.
    bool Take() {
        const sig_atomic_t now = came;
        const bool any = now != taken;
        taken = now;
        return any;
    }
};
Counted interrupts, resizes, stops, continues;
int wake_pipe[2] = {-1, -1};

// The crash's copy of what to undo: fixed storage, read from the handler.
CrashRestore crash;
char leave_copy[128];
std::size_t leave_length = 0;
std::atomic<bool> crash_armed{false};

struct sigaction previous[NSIG];
bool installed = false;

// Runs inside handlers, so errno is kept for the code they interrupted. A full pipe loses the byte
// harmlessly, because those already there wake the wait.
void Wake() {
    if (wake_pipe[1] < 0) return;
    const int saved = errno;
    const char c = 0;
    [[maybe_unused]] auto n = write(wake_pipe[1], &c, 1);
    errno = saved;
}

void OnEnd(int sig) {
    if (ending_signal == 0) ending_signal = sig;
    Wake();
}

template <Counted& counted>
void OnCounted(int) {
    counted.came = counted.came + 1;
    Wake();
}

void OnCrash(int sig) {
    // The exchange lets the undo run once; a second crash during it goes straight to the default
    // action.
    if (crash_armed.exchange(false)) {
        GiveBackWithoutStopping();
        if (crash.out.fd >= 0 && leave_length > 0) {
            [[maybe_unused]] auto n = write(crash.out.fd, leave_copy, leave_length);
        }
        if (crash.undo_line) crash.undo_line();
        if (crash.stderr_copy >= 0) dup2(crash.stderr_copy, STDERR_FILENO);
    }
    // Ends the process as the signal would have, once the handler returns.
    signal(sig, SIG_DFL);
    // The signal is blocked during its own handler, so this one stays pending until the return.
    raise(sig);
}

void Handle(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal also cuts a poll short
    sigaction(sig, &action, &previous[sig]);
}

}  // namespace

void InstallSignalHandlers(const CrashRestore& restore) {
    // Otherwise previous would be overwritten with our own handlers.
    if (installed) RemoveSignalHandlers();
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    crash = restore;
    leave_length = std::min(restore.leave_sequence.size(), sizeof leave_copy);
    if (leave_length > 0) std::memcpy(leave_copy, restore.leave_sequence.data(), leave_length);
    crash.leave_sequence = {};
    crash_armed = true;
    ending_signal = 0;
    // Drops arrivals left over from an earlier installation.
    for (Counted* c : {&interrupts, &resizes, &stops, &continues}) c->taken = c->came;
    for (int sig : kEndSignals) Handle(sig, OnEnd);
    for (int sig : kCrashSignals) Handle(sig, OnCrash);
    Handle(SIGINT, OnCounted<interrupts>);
    Handle(SIGWINCH, OnCounted<resizes>);
    Handle(SIGTSTP, OnCounted<stops>);
    Handle(SIGCONT, OnCounted<continues>);
    Handle(SIGPIPE, SIG_IGN);
    installed = true;
}

// Must precede closing the output descriptor, which the crash handler writes to.
void DisarmCrashRestore() {
    crash_armed = false;
}

void RemoveSignalHandlers() {
    if (!installed) return;
    crash_armed = false;
    for (int sig : kEndSignals) sigaction(sig, &previous[sig], nullptr);
    for (int sig : kCrashSignals) sigaction(sig, &previous[sig], nullptr);
    for (int sig : kOtherSignals) sigaction(sig, &previous[sig], nullptr);
    // Closed after the handlers are out, so that Wake cannot write to a closed descriptor.
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ending_signal = 0;
    installed = false;
}

std::intptr_t SignalWake() {
    return wake_pipe[0];
}

void DrainSignalWake() {
    if (wake_pipe[0] < 0) return;
    char buffer[64];
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
}

int EndingSignal() {
    return ending_signal;
}

bool TakeInterrupt() {
    return interrupts.Take();
}
bool TakeResize() {
    return resizes.Take();
}
bool TakeStop() {
    return stops.Take();
}
bool TakeContinue() {
    return continues.Take();
}

bool UnderJobControl() {
    // A job in group 612 of session 500 gives true; a session leader, 500 in both, gives false.
    return getpgrp() != getsid(0);
}

void StopForShell() {
    // The stop signal's own action, for this one signal; it is ours again once the run goes on.
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    // Process id 0 means the caller's whole group, so a pipeline stops together.
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

void StopAsAsked() {
    raise(SIGSTOP);
}

void GiveBackWithoutStopping() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

}  // namespace pc::line
