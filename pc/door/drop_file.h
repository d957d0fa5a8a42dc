#pragma once
// The drop file a board writes for its door: how the caller is connected and whether the
// caller takes ANSI. DOOR32.SYS says both; DOOR.SYS has no connection handle (its door speaks
// on standard input and output). The node number is of no use here: runs on several nodes keep
// apart by their form files' locks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::door {

struct DropFile {
    // An inherited socket the door speaks telnet on, or -1 for standard input and output.
    int socket = -1;
    bool ansi = true;
};

// True for an argument naming DOOR32.SYS or DOOR.SYS (any folder, any letter case).
bool IsDropFileName(std::string_view argument);
// The first argument that names a drop file.
std::optional<std::string> DropFileArgument(const std::vector<std::string>& arguments);

// Reads the file's lines (CR LF or LF); nothing when it cannot be read or says nothing usable.
std::optional<DropFile> ReadDropFile(const std::string& path);
// The same from the file's text; `door32`: the DOOR32.SYS layout, else DOOR.SYS.
std::optional<DropFile> ParseDropFile(std::string_view text, bool door32);

}  // namespace pc::door
