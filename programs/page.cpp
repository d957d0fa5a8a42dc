// RAVIVOZU in a browser page: what the page's script calls. Each call answers with data of its
// own, kept until the same call is made again, so the page may make them in any order.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/startup.h"
#include "files/file_ops.h"
#include "music/music.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/web/run_in_page.h"
#include "pc/web/web_host.h"

namespace {

std::optional<pc::Machine> machine;

// Bytes handed to the page with their size, in wasm32's layout: a pointer, then an int.
struct Bytes {
    const char* data = nullptr;
    std::int32_t size = 0;
};

const char* Keep(std::string& kept, std::string text) {
    kept = std::move(text);
    return kept.c_str();
}

}  // namespace

extern "C" {

// The machine as it is switched on, with one line of the page's own in the middle.
EMSCRIPTEN_KEEPALIVE void ravivozu_show_start_screen(const char* line) {
    pc::Machine screen;
    const std::string text = pc::Utf8ToCp437(line).substr(0, pc::kColumns);
    const int column = (pc::kColumns - static_cast<int>(text.size())) / 2 + 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        screen.page[pc::CellOffset(column + static_cast<int>(i), pc::kRows / 2 + 1)] =
            static_cast<std::uint8_t>(text[i]);
    screen.bios.SetWord(pc::BiosData::kCursorShape, 0x2000);
    pc::web::PresentFrame(pc::VideoStateOf(screen), 0);
}

// The text page as it is now, 25 rows of UTF-8: the screen for whoever reads it as text (the
// page's tests pace their typing on it, as a person does on what the screen shows).
EMSCRIPTEN_KEEPALIVE const char* ravivozu_screen_text() {
    static std::string kept;
    std::string rows;
    if (!machine) return Keep(kept, rows);
    for (int row = 1; row <= pc::kRows; ++row) {
        std::string bytes;
        for (int column = 1; column <= pc::kColumns; ++column)
            bytes += static_cast<char>(machine->page[pc::CellOffset(column, row)]);
        rows += pc::Cp437ToUtf8(bytes) + "\n";
    }
    return Keep(kept, rows);
}

// The text page as it is now, 25 rows of 80 (character, attribute) pairs in code page 437, then
// the cursor's column and row (from 0): what the page's account of the screen for a screen
// reader is made from (which item is highlighted, where the answer is typed).
EMSCRIPTEN_KEEPALIVE const Bytes* ravivozu_screen_cells() {
    static std::string kept;
    static Bytes bytes;
    kept.assign(pc::kPageBytes + 2, '\0');
    if (machine) {
        std::copy(machine->page.begin(), machine->page.end(), kept.begin());
        kept[pc::kPageBytes] = static_cast<char>(machine->bios.CursorColumn());
        kept[pc::kPageBytes + 1] = static_cast<char>(machine->bios.CursorRow());
    }
    bytes = {kept.data(), static_cast<std::int32_t>(kept.size())};
    return &bytes;
}

// One whole run with the options given as words; returns the exit code once the run ends.
EMSCRIPTEN_KEEPALIVE int ravivozu_run(const char* options) {
    std::vector<std::string> args;
    std::istringstream words(options);
    for (std::string word; words >> word;) args.push_back(word);
    machine.emplace();
    pc::SetCurrent(&*machine);
    return pc::web::Run(*machine, music::MusicTimerTick, [&] { return app::RunProgram(args); });
}

// The name of the form the last run kept in the current folder, empty when it kept none.
EMSCRIPTEN_KEEPALIVE const char* ravivozu_kept_form() {
    static std::string kept;
    return Keep(kept, app::FormKept ? files::FileSystemName(app::KeptFormName()) : "");
}

// Why the last run's form could not be written, empty when it was.
EMSCRIPTEN_KEEPALIVE const char* ravivozu_unsaved_reason() {
    static std::string kept;
    return Keep(kept, app::FormWriteFailed() ? pc::Cp437ToUtf8(app::FormFailureLine()) : "");
}

// The last run's form from memory, for a form that could not be written: its bytes and their
// number.
EMSCRIPTEN_KEEPALIVE const Bytes* ravivozu_unsaved_form() {
    static std::string kept;
    static Bytes bytes;
    kept = app::FormBytes();
    bytes = {kept.data(), static_cast<std::int32_t>(kept.size())};
    return &bytes;
}

// A key pressed on the page (KeyboardEvent.key); 1 when the program took it.
EMSCRIPTEN_KEEPALIVE int ravivozu_key(const char* key, int shift, int ctrl, int alt) {
    return pc::web::PageKey(key, {shift != 0, ctrl != 0, alt != 0}) ? 1 : 0;
}

// Text typed, composed or pasted on the page (UTF-8); the number of keys it became.
EMSCRIPTEN_KEEPALIVE int ravivozu_text(const char* utf8) {
    return pc::web::PageText(utf8);
}

// The frame waiting for the canvas: the pointer to its pixels, then the x, y, width and height
// of the dots drawn again, five ints; null when there is nothing to draw now.
EMSCRIPTEN_KEEPALIVE const pc::web::CanvasFrame* ravivozu_frame(double page_ms) {
    return pc::web::TakeCanvasFrame(page_ms);
}

}  // extern "C"
