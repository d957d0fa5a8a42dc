/*
 * Runs the tmux client as a child with its output on a pipe, waits a bounded time for the text and
 * turns it into a row count. Where the pipe or the child cannot be made the result is 0 rows.
 */
#include "pc/terminal/tmux_status.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace pc::terminal {

int StatusRowsFromAnswer(const char* answer) {
    // Only two characters are compared, so a line end after "on" does not matter; "2" followed by
    // a line end gives 2.
    if (std::strncmp(answer, "on", 2) == 0) return 1;
    const int rows = std::atoi(answer);  // "off" and anything else unknown: none
    return rows > 0 && rows <= 5 ? rows : 0;
}

int TmuxStatusRows() {
    if (!std::getenv("TMUX")) return 0;
    int answer[2];
    if (pipe2(answer, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, answer[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* const argv[] = {const_cast<char*>("tmux"), const_cast<char*>("display-message"),
                          const_cast<char*>("-p"), const_cast<char*>("#{status}"), nullptr};
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, "tmux", &files, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    // While this end stayed open the pipe could not reach its end, and the loop below would sit
    // out its timeout after the answer.
    close(answer[1]);
    char text[16] = {};
    std::size_t length = 0;
    if (started) {
        pollfd ready{answer[0], POLLIN, 0};
        // The last byte stays zero, so the text is always terminated.
        while (length + 1 < sizeof text && poll(&ready, 1, 500) == 1) {
            const ssize_t n = read(answer[0], text + length, sizeof text - 1 - length);
            if (n <= 0) break;
            length += static_cast<std::size_t>(n);
        }
        kill(pid, SIGKILL);  // gone by now where it answered; stopped where it hung
        waitpid(pid, nullptr, 0);
    }
    close(answer[0]);
    return StatusRowsFromAnswer(text);
}

}  // namespace pc::terminal
