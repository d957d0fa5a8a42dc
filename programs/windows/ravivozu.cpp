// `ravivozu.exe`: in the console it was started from (Windows Terminal, the classic console, or
// the one Windows opens for it), or as a door for the caller of a bulletin board.
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>

#include <cstdio>

#include "pc/audio/audio_output.h"
#include "pc/door/run_as_door.h"
#include "pc/host.h"
#include "pc/terminal/run_in_terminal.h"
#include "programs/entry.h"

namespace entry {
namespace {

// A console that is the program's alone (Windows opened it for a double-click, or a terminal's
// tab runs nothing else) closes with the program, and with it the page left at the end: the
// reminder of the form to send, a form that could not be saved, why the console cannot show
// the program. It stays until a key is pressed, unless the candidate broke the run off.
void KeepConsoleForReading(int code) {
    DWORD processes[2];
    if (code == pc::kBreakExitCode || GetConsoleProcessList(processes, 2) != 1) return;
    std::fputs("Press a key to close this window.", stdout);
    std::fflush(stdout);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    FlushConsoleInputBuffer(in);
    for (;;) {
        INPUT_RECORD record;
        DWORD n = 0;
        if (!ReadConsoleInputW(in, &record, 1, &n) || n == 0) break;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        const bool modifier = key.wVirtualKeyCode == VK_SHIFT ||
                              key.wVirtualKeyCode == VK_CONTROL || key.wVirtualKeyCode == VK_MENU;
        if (record.EventType == KEY_EVENT && key.bKeyDown && !modifier) break;
    }
    std::fputs("\r\n", stdout);
}

}  // namespace

const std::string_view kProgram = "ravivozu";

int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>& args,
                    const std::function<int()>& with_sound) {
    // A board names its drop file, sets TERM=ansi-bbs, or hands its door pipes for the caller's
    // line (Synchronet's stdio doors).
    if (pc::door::DoorRequested(args) || !_isatty(0) || !_isatty(1))
        return RunAsDoor(machine, args);
    const int code = pc::terminal::Run(machine, with_sound, pc::audio::AudioOutput::Hold);
    PrintUnsavedForm();
    KeepConsoleForReading(code);
    return code;
}

}  // namespace entry
