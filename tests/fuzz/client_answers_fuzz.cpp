// What a door learns from its caller's client, over any bytes a client (or one that lies) may
// send: the cursor positions it reports and what it says of itself as CTerm. However the bytes
// are cut into reads, the door hears the same: the same keys, the same positions, each within
// what a report can say, no report ever a key; CTerm found only once the door asked its font
// state, in a slot a font can be loaded into, and never changed by anything sent after.
//
// The input: a byte for where the door asks CTerm's font state (once the client has said it is
// CTerm), a byte for where the reads are cut, then the bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/door/cterm.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::door::CtermDetector;
using pc::line::InputDecoder;
using pc::line::KeyEvent;

// A finding names the check's line.
void Check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "%s: check at line %d failed\n", __FILE__, line);
    std::abort();
}

// The largest number a report's field is read up to.
constexpr int kMostField = 99999;

struct Heard {
    std::vector<KeyEvent> keys;
    std::vector<InputDecoder::Position> positions;
    bool asked = false, found = false;
    int slot = 0;
};

// Feeds the reads to a decoder and a CTerm detector as the door does. The door asks CTerm's
// font state once, after the reads before `ask`, where the detector wants it asked by then.
Heard Hear(std::string_view bytes, std::size_t ask, std::size_t every) {
    InputDecoder decoder(true, true);
    CtermDetector cterm;
    Heard heard;
    const auto feed = [&](std::string_view part) {
        for (std::size_t at = 0; at < part.size(); at += every) {
            const std::string_view read = part.substr(at, every);
            decoder.Feed(read, heard.keys);
            cterm.Feed(read);
            for (const auto& p : decoder.TakePositionReports()) heard.positions.push_back(p);
            if (heard.found) Check(cterm.found() && cterm.font_slot() == heard.slot);
            heard.found = cterm.found();
            heard.slot = cterm.font_slot();
        }
    };
    feed(bytes.substr(0, ask));
    heard.asked = cterm.TakeFontStateQuestion();
    Check(!cterm.TakeFontStateQuestion());
    // What the client says of itself after that is asked no more here: its answers would then
    // depend on where the reads are cut.
    feed(bytes.substr(ask));
    decoder.TimedOut(heard.keys);
    Check(!decoder.Pending());
    heard.found = cterm.found();
    heard.slot = cterm.font_slot();
    return heard;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t ask_from = data[0], every = data[1] % 16 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

    const std::size_t ask = std::min(ask_from, bytes.size());
    const Heard whole = Hear(bytes, ask, bytes.size() + 1);
    for (const std::size_t n : {std::size_t{1}, every}) {
        const Heard cut = Hear(bytes, ask, n);
        Check(cut.keys == whole.keys && cut.positions == whole.positions);
        Check(cut.asked == whole.asked && cut.found == whole.found && cut.slot == whole.slot);
    }

    for (const auto& p : whole.positions)
        Check(p.row >= 1 && p.column >= 1 && p.row <= kMostField && p.column <= kMostField);
    // A report is ESC [ and at least three bytes more: no more reports than that allows.
    Check(whole.positions.size() * 5 <= bytes.size());
    Check(!whole.found || whole.asked);
    Check(whole.slot >= 1 && whole.slot <= 255);

    // After whatever came, a report the client sends is heard as that report and no key.
    const int row = data[0] % 60 + 1, column = data[1] + 1;
    InputDecoder decoder(true, true);
    std::vector<KeyEvent> keys;
    decoder.Feed(bytes, keys);
    decoder.TimedOut(keys);
    const std::size_t before = keys.size();
    decoder.TakePositionReports();
    decoder.Feed("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R", keys);
    Check(keys.size() == before && !decoder.Pending());
    const auto reports = decoder.TakePositionReports();
    Check(reports.size() == 1 && reports[0].row == row && reports[0].column == column);
    return 0;
}
