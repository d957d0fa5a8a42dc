#pragma once
// The signals a run on a line (a terminal, a door's caller) must answer, and on Windows the
// console's control events in their place. Handlers only note what came and wake the host's wait;
// the host acts on them in its next wait. A crash gives the line back from inside the handler,
// with async-signal-safe calls only, and then ends the process as it would have. posix/ or
// windows/, chosen by the build.
#include <cstdint>
#include <string_view>

#include "pc/line/line_channel.h"

namespace pc::line {

// What a crash must undo; copied by InstallSignalHandlers, so it must stay valid only that long.
struct CrashRestore {
    LineEnd out;  // where the leave sequence goes
    std::string_view leave_sequence;
    // The line's modes and flags put back, by the session's side for the system; called from
    // the crash handler, so async-signal-safe.
    void (*undo_line)() = nullptr;
    int stderr_copy = -1;  // the real standard error, while fd 2 is captured
};

// Takes over SIGTERM, SIGHUP, SIGQUIT (end the run), SIGINT (a break), SIGWINCH (resize),
// SIGTSTP and SIGCONT (the terminal given back while stopped), SIGPIPE (ignored: a failed write
// says it) and the crash signals.
void InstallSignalHandlers(const CrashRestore& restore);
// From here on a crash leaves the terminal alone: it is being given back already.
void DisarmCrashRestore();
// Gives every signal its former disposition.
void RemoveSignalHandlers();

// What a wait watches for a signal: the read end of the wake-up pipe (POSIX), an event's handle
// (Windows); -1 while no handlers are in.
std::intptr_t SignalWake();
// Empties the wake-up pipe.
void DrainSignalWake();

// The first ending signal that came, or 0; kept until the handlers are removed.
int EndingSignal();
// True once for each SIGINT / SIGWINCH / SIGTSTP / SIGCONT that came since the last call (on
// Windows: Ctrl+C or Ctrl+Break, and a console's size event; a console has no job control).
bool TakeInterrupt();
bool TakeResize();
bool TakeStop();
bool TakeContinue();

// A shell with job control started the run in a process group of its own, and will go on with
// it (fg) once it stops. Without one (a script, a login straight into the program) nobody would.
bool UnderJobControl();
// Stops the run's process group as the terminal's suspend key would have, and returns once it
// goes on.
void StopForShell();
// Stops this process at once, as the stop that came from outside (TakeStop) asked, and returns
// once it goes on.
void StopAsAsked();
// From here to the process's end, mode changes and output on the terminal go through even while
// the run is in the background of its terminal: a job told to end there (the shell's `kill %1`
// sends SIGTERM and SIGCONT) must give the terminal back and end, not stop again for good at its
// first mode change or write (SIGTTOU). Async-signal-safe.
void GiveBackWithoutStopping();

}  // namespace pc::line
