#pragma once
// The program's spine: the run switches, the options, and the one run from start to exit.
#include <string>
#include <vector>

namespace app {

// The run switches.
extern bool VgaEnabled;
extern bool SoundEnabled;
extern bool MusicActive;

// The options a command line gives: both on unless NOVGA or NOSOUND is among its words.
struct Options {
    bool vga = true, sound = true;
};
Options OptionsOf(const std::vector<std::string>& args);

// The command line the program was started with, without the program's own name.
void SetCommandLine(std::vector<std::string> args);
// The run switches from the command line.
void ParseOptions();

// Every piece of process-wide state as at the program's start, which each run starts from: both
// options on, no music playing, no command line, no form, no palette saved, the input field's
// spinner at its first character.
void ResetProgramState();
// Runs the program once on the current machine and returns its exit code.
int RunProgram(std::vector<std::string> args);

}  // namespace app
