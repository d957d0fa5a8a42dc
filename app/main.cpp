// RAVIVOZU: the membership application of Quorbel.
//
// One program, two ways to start it: `ravivozu` runs in the terminal it was started from, in
// a window of its own when it has none (started from a desktop), or as a door for the caller of
// a bulletin board; `ravivozu-vga` always opens the window. Built for a browser page, the same
// run is a module the page loads and calls.

#ifdef __EMSCRIPTEN__
// The page calls the functions below; the run itself is the same as in a terminal or a window.

#include <emscripten.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/web/web_host.h"
#include "ui/file_ops.h"

namespace {

std::optional<pc::Machine> machine;

// What the page reads back is kept here until its next call.
std::string answer;

const char* Answer(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

// The form as far as it was written, in code page 437 with CR LF line ends, as it would be on
// disk.
std::string UnsavedFormBytes() {
    std::string out;
    std::istringstream lines(app::FormText());
    for (std::string line; std::getline(lines, line);)
        out += pc::Utf8ToCp437(line) + std::string(app::kLineEnd);
    return out;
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
    std::string rows;
    if (!machine) return Answer(rows);
    for (int row = 1; row <= pc::kRows; ++row) {
        std::string bytes;
        for (int column = 1; column <= pc::kColumns; ++column)
            bytes += static_cast<char>(machine->page[pc::CellOffset(column, row)]);
        rows += pc::Cp437ToUtf8(bytes) + "\n";
    }
    return Answer(rows);
}

// The text page as it is now: 25 rows of 80 (character, attribute) pairs in code page 437, then
// the cursor's column and row (from 0): what the page's account of the screen for a screen
// reader is made from (which item is highlighted, where the answer is typed).
EMSCRIPTEN_KEEPALIVE const char* ravivozu_screen_cells() {
    std::string cells(pc::kPageBytes + 2, '\0');
    if (!machine) return Answer(cells);
    std::copy(machine->page.begin(), machine->page.end(), cells.begin());
    cells[pc::kPageBytes] = static_cast<char>(machine->bios.CursorColumn());
    cells[pc::kPageBytes + 1] = static_cast<char>(machine->bios.CursorRow());
    return Answer(cells);
}

// One whole run with the options given as words; returns the exit code once the run ends.
EMSCRIPTEN_KEEPALIVE int ravivozu_run(const char* options) {
    std::vector<std::string> args;
    std::istringstream words(options);
    for (std::string word; words >> word;) args.push_back(word);
    machine.emplace();
    pc::SetCurrent(&*machine);
    return pc::web::RunInPage(*machine, music::MusicTimerTick,
                              [&] { return app::RunProgram(args); });
}

// The name of the form the last run kept in the current folder, empty when it kept none.
EMSCRIPTEN_KEEPALIVE const char* ravivozu_kept_form() {
    return Answer(app::FormKept ? ui::FileSystemName(app::KeptFormName()) : "");
}

// Why the last run's form could not be written, empty when it was.
EMSCRIPTEN_KEEPALIVE const char* ravivozu_unsaved_reason() {
    return Answer(app::FormWriteFailed() ? pc::Cp437ToUtf8(app::FormFailureLine()) : "");
}

// The last run's form from memory, for a form that could not be written.
EMSCRIPTEN_KEEPALIVE const char* ravivozu_unsaved_form() {
    return Answer(UnsavedFormBytes());
}
EMSCRIPTEN_KEEPALIVE int ravivozu_unsaved_form_size() {
    return static_cast<int>(answer.size());
}

// Code-page-437 bytes as UTF-8: a form's text as a person reads it (an e-mail's body).
EMSCRIPTEN_KEEPALIVE const char* ravivozu_decode(const char* bytes, int size) {
    return Answer(pc::Cp437ToUtf8(std::string_view(bytes, static_cast<std::size_t>(size))));
}

}  // extern "C"

#else  // a program of its own

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/door/run_as_door.h"
#include "pc/machine.h"
#include "pc/standard_descriptors.h"
#include "pc/terminal/terminal_host.h"
#include "pc/window/window_host.h"

namespace {

#ifdef RAVIVOZU_ALWAYS_WINDOW
constexpr std::string_view kProgram = "ravivozu-vga";
#else
constexpr std::string_view kProgram = "ravivozu";
#endif

// `--help` or `--version` is answered on standard output before anything of a run is made:
// no terminal taken over, no window, no sound device. A text that could not be written all
// (a closed or full output) fails the command, so a script that reads it can tell.
int Answer(app::AboutRequest request) {
    const std::string text =
        request == app::AboutRequest::kHelp ? app::HelpText(kProgram) : app::VersionText(kProgram);
    if (pc::WriteAll(STDOUT_FILENO, text)) return 0;
    const std::string problem = std::string(kProgram) + ": cannot write to standard output\n";
    pc::WriteAll(STDERR_FILENO, problem);
    return 1;
}

enum class HostChoice { kTerminal, kWindow, kDoor };

// A board names its drop file or sets TERM=ansi-bbs for its doors, and a DISPLAY it passes on
// is the server's, not the caller's. Started without a terminal, the program opens its window,
// as from a desktop; with no display either (a door on a serial line or a socket) it is a door.
HostChoice ChooseHost([[maybe_unused]] const std::vector<std::string>& args) {
#ifdef RAVIVOZU_ALWAYS_WINDOW
    return HostChoice::kWindow;
#else
    if (pc::door::DoorRequested(args)) return HostChoice::kDoor;
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return HostChoice::kTerminal;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER"))
        return HostChoice::kWindow;
    return HostChoice::kDoor;
#endif
}

// The form file goes to the current folder. Desktops start programs in the home folder; one
// started at the root, where nobody may write, writes its form in the home folder instead.
void LeaveRootFolder() {
    char cwd[2];
    if (!getcwd(cwd, sizeof cwd) || std::string_view(cwd) != "/") return;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        if (chdir(user->pw_dir) != 0) return;
}

// A form that could not be saved is printed once the screen is the shell's again, so that the
// candidate's answers are not lost.
void PrintUnsavedForm() {
    if (!app::FormWriteFailed()) return;
    pc::WriteAll(STDOUT_FILENO, app::FormText());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Before the descriptors are filled in, so that a closed standard output is not taken for
    // /dev/null and `--version >&-` fails as it should.
    if (const app::AboutRequest request = app::AboutRequested(args);
        request != app::AboutRequest::kNone)
        return Answer(request);
    pc::OccupyStandardDescriptors();
    // A file-size limit (a full disk by quota, `ulimit -f`) must fail the write that reaches it,
    // which the form file reports, rather than kill the run with the terminal left raw.
    signal(SIGXFSZ, SIG_IGN);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const auto program = [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen.
        const pc::audio::AudioOutput audio(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    };
    int code;
    switch (ChooseHost(args)) {
        case HostChoice::kDoor:
            // The server's sound card is not the caller's: a door has no card to find. A form
            // that could not be saved goes to the caller after the run.
            return pc::door::RunAsDoor(
                machine, args, [&] { return app::RunProgram(args); },
                [] { return std::string(app::FormWriteFailed() ? app::FormBytes() : ""); });
        case HostChoice::kWindow:
            LeaveRootFolder();
            code = pc::RunInWindow(machine, program);
            break;
        case HostChoice::kTerminal:
            code = pc::RunInTerminal(machine, program, pc::audio::AudioOutput::Hold);
            break;
    }
    PrintUnsavedForm();
    return code;
}

#endif
