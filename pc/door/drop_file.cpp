#include "pc/door/drop_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace pc::door {
namespace {

// More than any board writes (a DOOR.SYS of 52 lines is under 1 KB).
constexpr std::size_t kMostRead = 8192;

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Boards pad some fields with spaces.
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

DropFileReading Problem(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

constexpr int kLocal = 0, kTelnet = 2;

// Lines 1, 2, 9 and 10: communication type (0 local, 1 serial, 2 telnet), handle, the caller's
// minutes left, emulation. A board that runs its doors on standard input and output writes
// type 2 with handle -1.
DropFileReading ParseDoor32(const std::vector<std::string_view>& lines) {
    const auto type = Number(lines[0]);
    if (!type || *type < kLocal || *type > kTelnet)
        return Problem("has no communication type (0, 1 or 2) in line 1");
    DropFile drop;
    if (*type == kTelnet) {
        const auto handle = lines.size() >= 2 ? Number(lines[1]) : std::nullopt;
        if (!handle || *handle < -1)
            return Problem("has no socket handle (-1 or a descriptor) in line 2");
        drop.socket = *handle;
    }
    // A board that writes no usable time left here still runs the door, without that limit.
    if (lines.size() >= 9)
        if (const auto minutes = Number(lines[8]); minutes && *minutes > 0)
            drop.minutes_left = *minutes;
    if (lines.size() >= 10) {
        const auto emulation = Number(lines[9]);
        if (!emulation || *emulation < 0) return Problem("has no emulation (0 or more) in line 10");
        drop.ansi = *emulation != 0;
    }
    return {drop, {}};
}

// Line 1, the port ("COM0:" for a local or network caller), and line 20, the graphics ("GR"
// for ANSI, "NG" for none, "7E" for 7-bit text).
DropFileReading ParseDoorSys(const std::vector<std::string_view>& lines) {
    const std::string port = Upper(lines[0]);
    const bool com = port.size() >= 5 && port.starts_with("COM") && port.back() == ':' &&
                     Number(std::string_view(port).substr(3, port.size() - 4)).value_or(-1) >= 0;
    if (!com) return Problem("has no port (COM0: or another) in line 1");
    DropFile drop;
    if (lines.size() >= 20) drop.ansi = Upper(lines[19]) == "GR";
    return {drop, {}};
}

}  // namespace

bool IsDropFileName(std::string_view argument) {
    const std::string name = Upper(BaseName(argument));
    return name == "DOOR32.SYS" || name == "DOOR.SYS";
}

std::optional<std::string> DropFileArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (IsDropFileName(argument)) return argument;
    return std::nullopt;
}

DropFileReading ParseDropFile(std::string_view text, bool door32) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Problem("is empty");
    const auto lines = Lines(text);
    return door32 ? ParseDoor32(lines) : ParseDoorSys(lines);
}

DropFileReading ReadDropFile(const std::string& path) {
    // Not blocking: a FIFO named as the drop file must not hold the door at its open.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Problem(std::string("cannot be read (") + std::strerror(errno) + ")");
    struct stat st {};
    std::string text;
    std::string problem;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    } else {
        char buffer[kMostRead];
        ssize_t n;
        while (text.size() < kMostRead && (n = read(fd, buffer, kMostRead - text.size())) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    if (!problem.empty()) return Problem(problem);
    return ParseDropFile(text, Upper(BaseName(path)) == "DOOR32.SYS");
}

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

}  // namespace pc::door
