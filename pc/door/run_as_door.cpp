// Taking the caller's line over for a run: the drop file, raw mode on a terminal line, output
// that never blocks, standard error kept off the line, the signal handlers.
#include "pc/door/run_as_door.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "pc/door/door_host.h"
#include "pc/door/door_limits.h"
#include "pc/door/door_system.h"
#include "pc/door/drop_file.h"
#include "pc/line/line_output.h"
#include "pc/line/line_session.h"
#include "pc/line/signals.h"
#include "pc/process/standard_descriptors.h"
#include "pc/shared_folder.h"

namespace pc::door {
namespace {

constexpr std::string_view kNoAnsi =
    "Sorry, this door needs ANSI graphics: please turn them on and come back.\r\n";

int Refuse(const std::string& path, const std::string& problem) {
    process::WriteAll(STDOUT_FILENO, "The drop file " + path + " " + problem + ".\r\n");
    return 1;
}

// A terminal that hangs up says so twice, by the end of its input and by SIGHUP, in no fixed
// order: the signal, where it follows at once, names the hang-up.
int HangUpExitCode(bool terminal) {
    const std::int64_t until = SteadyNanos() + Millis(200);
    while (terminal && SteadyNanos() < until) {
        if (const int sig = line::EndingSignal()) return 128 + sig;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return kBreakExitCode;
}

}  // namespace

bool DoorRequested(const std::vector<std::string>& arguments) {
    const char* term = std::getenv("TERM");
    return DropFileArgument(arguments) || (term && std::string_view(term) == "ansi-bbs");
}

int Run(Machine& machine, const std::vector<std::string>& arguments,
        const std::function<int()>& program, const std::function<std::string()>& after) {
    // The board's other nodes run in the same folder, each for a caller of its own.
    pc::SetFolderShared(true);
    DoorLine caller{STDIN_FILENO, STDOUT_FILENO, false};
    const IdleLimitArgument idle = IdleLimitFrom(arguments);
    if (!idle.problem.empty()) {
        process::WriteAll(STDOUT_FILENO, idle.problem + "\r\n");
        return 1;
    }
    Time time_left = -1;
    if (const auto path = DropFileArgument(arguments)) {
        // A drop file that says nothing usable is the board's mistake: the door does not guess
        // the caller's line, it says what is wrong where the board shows or logs its doors.
        const DropFileReading reading = ReadDropFile(*path);
        if (!reading.drop) return Refuse(*path, reading.problem);
        const DropFile& drop = *reading.drop;
        if (drop.socket >= 0) {
            // The handle must be a connection the board passed on, not any descriptor.
            if (const std::string problem = CallerSocketProblem(drop.socket); !problem.empty())
                return Refuse(*path, problem);
            const int socket = system::KeepCallerSocket(drop.socket);
            if (socket < 0) return Refuse(*path, "names a socket the door cannot keep open");
            caller = {socket, socket, true};
        }
        if (!drop.ansi) {
            line::LineOutput refusal({caller.out_fd, caller.telnet});
            refusal.queue() = kNoAnsi;
            refusal.Drain(Millis(1000));
            return 1;
        }
        // Held to a few decades, within the steady clock's range.
        if (drop.seconds_left > 0)
            time_left = Millis(std::min<std::int64_t>(drop.seconds_left, 1'000'000'000) * 1000);
    }
    system::SilenceStandardError();
    line::LineSession session({.in_fd = caller.in_fd,
                               .out_fd = caller.out_fd,
                               .socket = caller.telnet,
                               .crash_leave = BbsWriter::LeaveSequence()});
    DoorOptions options;
    options.line = caller;
    options.line.out_fd = session.out_fd();
    options.signals = true;
    options.idle_limit = idle.limit;
    options.time_left = time_left;
    DoorHost host(machine, options);
    bool hold = false;
    const auto door_program = [&] {
        int code = 0;
        try {
            code = program();
        } catch (const RunEnd& end) {
            code = end.exit_code;
        }
        // A run whose caller hung up ends as such, even where the keys read before the hang-up
        // took it to its own end. A run that ended by itself leaves its last picture up a
        // while; one that the board ended does not.
        if (host.LineGone() && code < 128) code = kBreakExitCode;
        if (code == kBreakExitCode && !host.ended_by_limit()) code = HangUpExitCode(session.raw());
        hold = code < 128;
        return code;
    };
    return line::RunOnLine(session, door_program, [&](bool failed) {
        host.Finish(failed ? std::string() : after(), hold && !failed);
    });
}

}  // namespace pc::door
