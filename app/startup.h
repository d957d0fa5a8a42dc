#pragma once
// The program's spine: the run switches, the options, and the one run from start to exit.
#include <string>
#include <vector>

namespace app {

// The run switches.
extern bool VgaEnabled;
extern bool SoundEnabled;
extern bool MusicActive;

// The command line the program was started with, without the program's own name.
void SetCommandLine(std::vector<std::string> args);
void ParseOptions();

// Runs the program once on the current machine and returns its exit code.
int RunProgram(std::vector<std::string> args);

}  // namespace app
