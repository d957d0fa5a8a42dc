// RAVIVOZU: the membership application of Quorbel.
//
// One program, two ways to start it: `ravivozu` runs in the terminal it was started from, in
// a window of its own when it has none (started from a desktop), or as a door for the caller of
// a bulletin board; `ravivozu-vga` always opens the window. (The browser page starts the same
// run from page.cpp.)

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/about.h"
#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/machine.h"
#include "pc/process/standard_descriptors.h"
#include "pc/process/system.h"
#include "pc/window/run_in_window.h"
#include "programs/entry.h"

namespace {

// `--help` or `--version` is answered on standard output before anything of a run is made:
// no terminal taken over, no window, no sound device. A text that could not be written all
// (a closed or full output) fails the command, so a script that reads it can tell.
int Answer(app::AboutRequest request) {
    const std::string text = request == app::AboutRequest::kHelp
                                 ? app::HelpText(entry::kProgram)
                                 : app::VersionText(entry::kProgram);
    if (pc::process::WriteAll(STDOUT_FILENO, text)) return 0;
    const std::string problem =
        std::string(entry::kProgram) + ": cannot write to standard output\n";
    pc::process::WriteAll(STDERR_FILENO, problem);
    return 1;
}

// The desktop entry passes --desktop: a desktop's menu starts programs in whatever folder it
// has, and the form belongs in the home folder.
bool StartedFromDesktop(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--desktop") != args.end();
}

}  // namespace

namespace entry {

int RunInWindow(pc::Machine& machine, const std::function<int()>& with_sound) {
    // The form file goes to the current folder. Desktops start programs in the home folder; one
    // started where nobody may write writes its form in the home folder instead.
    pc::process::system::LeaveSystemFolder();
    const int code = pc::window::Run(machine, with_sound);
    PrintUnsavedForm();
    return code;
}

void PrintUnsavedForm() {
    if (!app::FormWriteFailed()) return;
    pc::process::WriteAll(STDOUT_FILENO, app::FormText());
}

}  // namespace entry

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::process::system::StandardStreamsAsBytes();
    // Before the descriptors are filled in, so that a closed standard output is not taken for
    // /dev/null and `--version >&-` fails as it should.
    if (const app::AboutRequest request = app::AboutRequested(args);
        request != app::AboutRequest::kNone) {
        pc::process::system::WriteToStartingConsole();
        return Answer(request);
    }
    pc::process::OccupyStandardDescriptors();
    // A file-size limit (a full disk by quota, `ulimit -f`) must fail the write that reaches it,
    // which the form file reports, rather than kill the run with the terminal left raw.
    pc::process::system::FailWritesOverTheSizeLimit();
    pc::Machine machine;
    pc::SetCurrent(&machine);
    const auto program = [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen;
        // not at all for a run that plays no music, which then has no card, as without a device.
        std::optional<pc::audio::AudioOutput> audio;
        if (app::OptionsOf(args).sound) audio.emplace(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    };
    if (StartedFromDesktop(args)) pc::process::system::EnterHomeFolder();
    return entry::RunOnChosenHost(machine, args, program);
}
