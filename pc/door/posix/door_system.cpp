#include "pc/door/door_system.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/door/drop_file.h"

namespace pc::door {

std::string CallerSocketProblem(int fd) {
    const std::string handle = " in line 2 (" + std::to_string(fd) + ")";
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return "names no open socket" + handle;
    // A listening socket, a datagram socket or one never connected is a descriptor of the
    // board's own, not a caller: reading it would fail or wait for good.
    int type = 0, listening = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM)
        return "names a socket that is no stream" + handle;
    size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 0)
        return "names a listening socket, not a caller's" + handle;
    sockaddr_storage peer{};
    size = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return "names a socket with no caller on it" + handle;
    return {};
}

namespace system {

const char* const kPathSeparators = "/";

std::string ReadStart(const std::string& path, std::size_t most, std::string& problem) {
    // Not blocking: a FIFO named as the drop file must not hold the door at its open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return {};
    }
    struct stat st {};
    std::string text;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    } else {
        std::string buffer(most, '\0');
        ssize_t n;
        while (text.size() < most && (n = read(fd, buffer.data(), most - text.size())) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            text.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return text;
}

int KeepCallerSocket(int handle) {
    // A board may hand the caller's socket on as standard error, which is then moved off
    // descriptor 2 before that is silenced.
    return handle == STDERR_FILENO ? fcntl(handle, F_DUPFD_CLOEXEC, 3) : handle;
}

void SilenceStandardError() {
    struct stat st {};
    if (fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode)) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
}

ScreenLine ScreenLineOf(int fd, bool) {
    struct stat st {};
    const unsigned type = fstat(fd, &st) == 0 ? st.st_mode & S_IFMT : 0;
    return type == S_IFSOCK  ? ScreenLine::kSocket
           : type == S_IFIFO ? ScreenLine::kPipe
                             : ScreenLine::kTerminal;
}

std::size_t Unsent(int fd, ScreenLine line) {
    // A socket's or a terminal's output queue; a pipe says how much waits in it to be read.
    int n = 0;
    const unsigned long request = line == ScreenLine::kSocket ? SIOCOUTQ
                                  : line == ScreenLine::kPipe ? FIONREAD
                                                              : TIOCOUTQ;
    if (ioctl(fd, request, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

}  // namespace system
}  // namespace pc::door
