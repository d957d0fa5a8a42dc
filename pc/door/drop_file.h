#pragma once
// The drop file a board writes for its door: how the caller is connected, whether the caller
// takes ANSI and the caller's time left on the board. DOOR32.SYS says all three; DOOR.SYS has
// no connection handle (its door speaks on standard input and output). The node number is of
// no use here: runs on several nodes keep apart by their form files' locks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::door {

struct DropFile {
    // An inherited socket the door speaks telnet on, or -1 for standard input and output.
    int socket = -1;
    bool ansi = true;
    // The caller's time left on the board in seconds (DOOR32.SYS line 9 in minutes, DOOR.SYS
    // lines 18 and 19), -1 where the drop file gives none.
    std::int64_t seconds_left = -1;
};

// What a drop file says, or what is wrong with it.
struct DropFileReading {
    std::optional<DropFile> drop;
    std::string problem;  // one line, when `drop` is empty
};

// True for an argument naming DOOR32.SYS or DOOR.SYS (any folder, any letter case).
bool IsDropFileName(std::string_view argument);
// The first argument that names a drop file.
std::optional<std::string> DropFileArgument(const std::vector<std::string>& arguments);

// Reads the file's lines (CR LF or LF). Only its first few kilobytes are read, which hold any
// drop file whole, and only a regular file is read at all.
DropFileReading ReadDropFile(const std::string& path);
// The same from the file's text; `door32`: the DOOR32.SYS layout, else DOOR.SYS.
DropFileReading ParseDropFile(std::string_view text, bool door32);

// What is wrong with the descriptor a DOOR32.SYS names as the caller's socket, in the words of
// a drop file's problem; empty for a connected stream socket, the one kind a caller comes on.
std::string CallerSocketProblem(int fd);

}  // namespace pc::door
