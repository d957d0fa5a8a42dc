// The drop-file parser over any text a board, or anyone who can write the board's node folder,
// may leave: it says what the file gives or, in one line of plain text for the board's log and
// the caller's screen, what is wrong; never both, never neither. Line ends do not matter (a
// board writing LF alone is read as one writing CR LF), nor do the spaces boards pad with.
//
// The input: a byte whose lowest bit picks DOOR32.SYS or DOOR.SYS, then the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/door/drop_file.h"

namespace {

using pc::door::DropFileReading;
using pc::door::ParseDropFile;

// A finding names the check's line.
void Check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "%s: check at line %d failed\n", __FILE__, line);
    std::abort();
}

bool Same(const DropFileReading& a, const DropFileReading& b) {
    if (a.drop.has_value() != b.drop.has_value() || a.problem != b.problem) return false;
    return !a.drop || (a.drop->socket == b.drop->socket && a.drop->ansi == b.drop->ansi);
}

// Every line end as CR LF, and each line padded with a space at both ends.
std::string Rewritten(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out += ' ';
        out += line;
        out += ' ';
        if (end == std::string_view::npos) break;
        out += "\r\n";
        text.remove_prefix(end + 1);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool door32 = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const DropFileReading reading = ParseDropFile(text, door32);
    Check(reading.drop.has_value() == reading.problem.empty());
    for (const char c : reading.problem) Check(c >= 0x20 && c < 0x7F);
    if (reading.drop) {
        Check(reading.drop->socket >= -1);
        if (!door32) Check(reading.drop->socket == -1);
    }
    Check(Same(ParseDropFile(Rewritten(text), door32), reading));
    return 0;
}
