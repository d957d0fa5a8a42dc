#include "pc/door/drop_file.h"

#include <charconv>

#include "pc/door/door_system.h"

namespace pc::door {
namespace {

// More than any board writes (a DOOR.SYS of 52 lines is under 1 KB).
constexpr std::size_t kMostRead = 8192;

// Changes ASCII letters only, so names and fields compare the same in any locale.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of(system::kPathSeparators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The views point into `text`, which must outlive them. A blank line stays as an empty entry to
// keep later line numbers right, while a line end at the very end of the text adds no entry:
// "0\r\n\r\n5\n" gives "0", "" and "5".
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

// The whole text must be a number that fits an int: "12x", "+5", an empty field and an overflowing
// value all give nullopt.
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
            drop.seconds_left = std::int64_t{*minutes} * 60;
    if (lines.size() >= 10) {
        const auto emulation = Number(lines[9]);
        if (!emulation || *emulation < 0) return Problem("has no emulation (0 or more) in line 10");
        drop.ansi = *emulation != 0;
    }
    return {drop, {}};
}

// Line 1, the port ("COM0:" for a local or network caller), lines 18 and 19, the caller's time
// left in seconds and in minutes, and line 20, the graphics ("GR" for ANSI, "NG" for none, "7E"
// for 7-bit text). A time left of 0 is what boards write for a caller without a limit.
DropFileReading ParseDoorSys(const std::vector<std::string_view>& lines) {
    const std::string port = Upper(lines[0]);
    const bool com = port.size() >= 5 && port.starts_with("COM") && port.back() == ':' &&
                     Number(std::string_view(port).substr(3, port.size() - 4)).value_or(-1) >= 0;
    if (!com) return Problem("has no port (COM0: or another) in line 1");
    DropFile drop;
    // The seconds are the finer count; the minutes stand where a board writes only those.
    const auto left = [&](std::size_t line) {
        return lines.size() >= line ? Number(lines[line - 1]) : std::optional<int>(0);
    };
    const auto seconds = left(18), minutes = left(19);
    if (!seconds || *seconds < 0) return Problem("has no time left (seconds) in line 18");
    if (!minutes || *minutes < 0) return Problem("has no time left (minutes) in line 19");
    if (*seconds > 0)
        drop.seconds_left = *seconds;
    else if (*minutes > 0)
        drop.seconds_left = std::int64_t{*minutes} * 60;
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
    std::string problem;
    const std::string text = system::ReadStart(path, kMostRead, problem);
    if (!problem.empty()) return Problem(problem);
    return ParseDropFile(text, Upper(BaseName(path)) == "DOOR32.SYS");
}

}  // namespace pc::door
