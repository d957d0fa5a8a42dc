#include "pc/door/drop_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace pc::door {
namespace {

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

constexpr int kTelnet = 2;

// Lines 1, 2 and 10: communication type, handle, emulation.
std::optional<DropFile> ParseDoor32(const std::vector<std::string_view>& lines) {
    if (lines.size() < 2) return std::nullopt;
    const auto type = Number(lines[0]);
    if (!type) return std::nullopt;
    DropFile drop;
    if (*type == kTelnet) {
        const auto handle = Number(lines[1]);
        if (!handle || *handle < 0) return std::nullopt;
        drop.socket = *handle;
    }
    if (lines.size() >= 10)
        if (const auto emulation = Number(lines[9])) drop.ansi = *emulation != 0;
    return drop;
}

// Line 20: graphics ("GR" for ANSI, "NG" for none, "7E" for 7-bit text).
std::optional<DropFile> ParseDoorSys(const std::vector<std::string_view>& lines) {
    if (lines.size() < 4) return std::nullopt;
    DropFile drop;
    if (lines.size() >= 20) drop.ansi = Upper(lines[19]) == "GR";
    return drop;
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

std::optional<DropFile> ParseDropFile(std::string_view text, bool door32) {
    const auto lines = Lines(text);
    return door32 ? ParseDoor32(lines) : ParseDoorSys(lines);
}

std::optional<DropFile> ReadDropFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseDropFile(text.str(), Upper(BaseName(path)) == "DOOR32.SYS");
}

}  // namespace pc::door
